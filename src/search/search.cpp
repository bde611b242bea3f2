/*
 * Runs a parsed query against an index store in stages. Each query string becomes a candidate
 * bitmap from term lookups; the groups are intersected, a group matching when any of its strings
 * does; exact exclusions and deleted documents are removed. The survivors are filtered and
 * ordered. Where some string's bitmap is not exact, the survivors are also checked against the
 * folded document text, file name and parent folder name. WordMatch and Group carry the folded,
 * squeezed strings from the bitmap stage to verification and to the file-name test behind
 * best-match order. MergeHits reuses the same comparisons so document hits and name hits share one
 * order.
 */
#include "search/search.h"

#include <algorithm>

#include "base/bitmap.h"
#include "base/utf.h"
#include "platform/text.h"
#include "text/query.h"
#include "text/terms.h"

namespace Corvan::Search {

using Platform::PathStyle;

namespace {

// One query string, evaluated against the index.
struct WordMatch {
  std::u16string squeezed;  // folded and squeezed: what FindLoose looks for
  // Cleared only for a single token whose text is as long as the folded string, with no
  // alternative tokens: then the index lookup alone proves the match.
  bool needsVerify = true;
  // False when the string yields no tokens, e.g. only punctuation; such a word cannot narrow
  // candidates.
  bool hasTokens = false;
  // Documents holding the word; the caller drops it once it has been combined into the group.
  Bitmap bitmap;
};

// The documents holding every token of the list (all ones for no tokens).
Bitmap AllTokens(const IndexStore::View& view, const std::vector<QueryToken>& tokens, size_t n, Bitmap& scratch) {
  // Starts from all ones so an empty token list leaves every document, the identity for AND.
  Bitmap result(n);
  result.SetAll();
  for (const QueryToken& token : tokens) {
    // LookupTerm writes into scratch's words, so scratch is cleared before each token; it must
    // hold n bits.
    scratch.ClearAll();
    view.LookupTerm(token.text, token.prefix, scratch.Words(), n);
    result.And(scratch);
  }
  return result;
}

WordMatch EvaluateWord(const IndexStore::View& view, std::u16string_view typed, size_t n, Bitmap& scratch) {
  WordMatch match;
  std::u16string folded(typed);
  FoldText(folded);
  match.squeezed = SqueezeForMatch(folded);
  std::vector<QueryToken> tokens = QueryTokens(match.squeezed);
  // No tokens: the bitmap is all ones and hasTokens stays false, so callers can tell this apart
  // from a real match.
  if (tokens.empty()) {
    match.bitmap.Resize(n);
    match.bitmap.SetAll();
    return match;
  }
  match.hasTokens = true;
  match.bitmap = AllTokens(view, tokens, n, scratch);
  // A second tokenisation of the string as typed, before folding; its documents are added with OR,
  // and they force verification.
  std::vector<QueryToken> alt = IdentifierTokens(typed);
  if (!alt.empty()) match.bitmap.Or(AllTokens(view, alt, n, scratch));
  // Example: "서울" gives one token of two units, equal to the folded length, so the index answers;
  // "서울시청" gives more than one token and must be verified in the text.
  match.needsVerify = !alt.empty() || tokens.size() != 1 || Utf8ToUtf16(tokens[0].text).size() != folded.size();
  return match;
}

// One OR-group of the query; needsVerify is set when any of its words needs verification.
struct Group {
  std::vector<WordMatch> words;
  bool needsVerify = false;
};

// The form in which file names and folder names are compared with the squeezed strings.
std::u16string ComposedFolded(std::u16string_view s) {
  std::u16string out(s);
  ComposeAndFold(out);
  return out;
}

bool AnyFound(std::u16string_view text, const std::vector<WordMatch>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](const WordMatch& w) { return FindLooseSqueezed(text, w.squeezed).has_value(); });
}

// A query with no groups satisfies no text, so NameSatisfies on an empty query is false.
bool EveryGroupFound(std::u16string_view text, const std::vector<Group>& groups) {
  return !groups.empty() &&
         std::all_of(groups.begin(), groups.end(), [&](const Group& g) { return AnyFound(text, g.words); });
}

// Path pieces by the store's path style.
struct PathParts {
  PathStyle style;

  std::u16string_view FileName(std::u16string_view path) const { return Platform::FileNameOf(path, style); }
  std::u16string_view Folder(std::u16string_view path) const { return Platform::ParentOf(path, style); }
  // The last component of the folder: the parent folder's own name.
  std::u16string_view ParentName(std::u16string_view path) const { return FileName(Folder(path)); }
  // The extension after the file name's last "."; nothing when the name has none.
  std::optional<std::u16string_view> Extension(std::u16string_view path) const {
    std::u16string_view name = FileName(path);
    size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return std::nullopt;
    return name.substr(dot + 1);
  }
  // Case-insensitive ordinal comparison, used both to sort and to match extensions.
  int Compare(std::u16string_view a, std::u16string_view b) const { return Platform::CompareOrdinalIgnoreCase(a, b); }
  bool InFolder(std::u16string_view path, std::u16string_view folder) const {
    return Platform::IsBelowFolder(path, folder, style);
  }
};

// Kinds are compared by their BinaryForm, so a Docx filter also admits a Doc entry.
DocKind FamilyOf(DocKind k) { return BinaryForm(k); }

bool PassesFilters(const IndexStore::View& view, uint32_t id, const SearchRequest& request, const PathParts& parts) {
  const DocEntry& e = view.Entry(id);
  if (request.kind != DocKind::None && FamilyOf(request.kind) != FamilyOf(e.kind)) return false;
  // modifiedTo is exclusive, as in the half-open ranges PeriodRange gives.
  if (e.lastWrite < request.modifiedFrom || e.lastWrite >= request.modifiedTo) return false;
  std::u16string_view path = view.PathOf(id);
  if (!request.extensions.empty()) {
    // Only the text after the file name's last dot counts, compared case-insensitively; a name
    // without a dot fails any extension filter.
    auto ext = parts.Extension(path);
    if (!ext || std::none_of(request.extensions.begin(), request.extensions.end(),
                             [&](const std::u16string& x) { return parts.Compare(*ext, x) == 0; })) {
      return false;
    }
  }
  // An empty folder means no folder filter; otherwise the store's path style decides what lies
  // below it.
  return request.folder.empty() || parts.InFolder(path, request.folder);
}

// Puts at least the first `needed` ids in final order; beyond that partial_sort leaves the rest
// unordered. Every key breaks ties by newest lastWrite.
void Order(const IndexStore::View& view, std::vector<uint32_t>& ids, size_t needed, const SearchRequest& request,
           const std::vector<Group>& groups, const PathParts& parts) {
  auto newer = [&](uint32_t a, uint32_t b) { return view.Entry(a).lastWrite > view.Entry(b).lastWrite; };
  auto sortFirst = [&](auto less) {
    if (needed < ids.size()) {
      std::partial_sort(ids.begin(), ids.begin() + ptrdiff_t(needed), ids.end(), less);
    } else {
      std::sort(ids.begin(), ids.end(), less);
    }
  };
  if (request.sortKey == SortKey::BestMatch) {
    // Indexed by document id, so it is sized to the whole document count, not to ids.
    std::vector<uint8_t> nameMatch(view.DocumentCount(), 0);
    for (uint32_t id : ids) nameMatch[id] = EveryGroupFound(ComposedFolded(parts.FileName(view.PathOf(id))), groups);
    sortFirst([&](uint32_t a, uint32_t b) {
      // Name matches (1) before the rest (0), then newest first within each.
      return nameMatch[a] != nameMatch[b] ? nameMatch[a] > nameMatch[b] : newer(a, b);
    });
    return;
  }
  const bool asc = request.ascending;
  auto byKey = [&](auto compare) {
    // compare is captured by value because it is a temporary; asc and newer live in Order's frame
    // for the whole sort.
    return [&, compare](uint32_t a, uint32_t b) {
      int c = compare(a, b);
      // The direction flips only the key; ties stay newest first in both directions.
      if (c != 0) return asc ? c < 0 : c > 0;
      return newer(a, b);
    };
  };
  // Three-way comparison without subtraction, which could wrap on unsigned values.
  auto three = [](uint64_t x, uint64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  switch (request.sortKey) {
    case SortKey::Name:
      sortFirst(byKey([&](uint32_t a, uint32_t b) {
        return parts.Compare(parts.FileName(view.PathOf(a)), parts.FileName(view.PathOf(b)));
      }));
      break;
    case SortKey::Folder:
      sortFirst(byKey([&](uint32_t a, uint32_t b) {
        return parts.Compare(parts.Folder(view.PathOf(a)), parts.Folder(view.PathOf(b)));
      }));
      break;
    case SortKey::Modified:
      sortFirst(byKey([&](uint32_t a, uint32_t b) { return three(view.Entry(a).lastWrite, view.Entry(b).lastWrite); }));
      break;
    case SortKey::Size:
      sortFirst(byKey([&](uint32_t a, uint32_t b) { return three(view.Entry(a).size, view.Entry(b).size); }));
      break;
    case SortKey::Type:
      sortFirst(byKey([&](uint32_t a, uint32_t b) {
        return parts.Compare(parts.Extension(view.PathOf(a)).value_or(u""),
                             parts.Extension(view.PathOf(b)).value_or(u""));
      }));
      break;
    case SortKey::BestMatch: break;
  }
}

// The text, file name and folder name of a document, composed and folded once.
struct Haystacks {
  // One document's folded text, file name and parent folder name, built once per verified id.
  std::u16string text, name, folder;
  // A word found in any of the three counts, so a document whose text cannot be read can still
  // match through its names.
  bool Contains(const WordMatch& w) const {
    return FindLooseSqueezed(text, w.squeezed) || FindLooseSqueezed(name, w.squeezed) ||
           FindLooseSqueezed(folder, w.squeezed);
  }
};

bool Verified(const IndexStore::View& view, uint32_t id, const std::vector<Group>& groups,
              const std::vector<WordMatch>& verifyExcluded, const PathParts& parts) {
  Haystacks h;
  h.text = view.Text(id);
  FoldText(h.text);
  std::u16string_view path = view.PathOf(id);
  h.name = ComposedFolded(parts.FileName(path));
  h.folder = ComposedFolded(parts.ParentName(path));
  for (const Group& g : groups) {
    // Groups whose bitmaps are exact were already enforced by the candidate intersection.
    if (!g.needsVerify) continue;
    if (std::none_of(g.words.begin(), g.words.end(), [&](const WordMatch& w) { return h.Contains(w); })) return false;
  }
  // Exclusions whose lookup is not exact are enforced here: a document containing any of them is
  // dropped.
  return std::none_of(verifyExcluded.begin(), verifyExcluded.end(), [&](const WordMatch& w) { return h.Contains(w); });
}

// The query's groups as the name check looks for them: each string folded and squeezed.
std::vector<Group> NameGroups(const ParsedQuery& query) {
  std::vector<Group> groups;
  for (const auto& strings : query.groups) {
    Group g;
    for (const auto& s : strings) {
      // No bitmap is built: name checks need only the squeezed string.
      WordMatch w;
      std::u16string folded(s);
      FoldText(folded);
      w.squeezed = SqueezeForMatch(folded);
      g.words.push_back(std::move(w));
    }
    groups.push_back(std::move(g));
  }
  return groups;
}

}  // namespace

bool NameSatisfies(std::u16string_view text, const ParsedQuery& query) {
  return EveryGroupFound(ComposedFolded(text), NameGroups(query));
}

bool NameSatisfies(std::u16string_view text, std::u16string_view queryLine) {
  return NameSatisfies(text, ParseQuery(queryLine));
}

std::vector<Hit> MergeHits(std::vector<Hit> documents, std::vector<Hit> names, const ParsedQuery& query,
                           const SearchRequest& request, PathStyle style) {
  // Documents first, then names, so the stable sorts below keep documents ahead of names among
  // equal keys.
  std::vector<Hit> hits = std::move(documents);
  hits.insert(hits.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
  const PathParts parts{style};
  if (request.sortKey == SortKey::BestMatch) {
    const std::vector<Group> groups = NameGroups(query);
    std::vector<std::pair<bool, Hit>> scored;
    for (Hit& h : hits) {
      scored.emplace_back(EveryGroupFound(ComposedFolded(parts.FileName(h.path)), groups), std::move(h));
    }
    // Only the name-match flag is compared, so each class keeps its incoming order.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    hits.clear();
    for (auto& [match, h] : scored) hits.push_back(std::move(h));
    return hits;
  }
  auto three = [](uint64_t x, uint64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  auto compare = [&](const Hit& a, const Hit& b) {
    switch (request.sortKey) {
      case SortKey::Name: return parts.Compare(parts.FileName(a.path), parts.FileName(b.path));
      case SortKey::Folder: return parts.Compare(parts.Folder(a.path), parts.Folder(b.path));
      case SortKey::Modified: return three(a.lastWrite, b.lastWrite);
      case SortKey::Size: return three(a.size, b.size);
      case SortKey::Type:
        return parts.Compare(parts.Extension(a.path).value_or(u""), parts.Extension(b.path).value_or(u""));
      case SortKey::BestMatch: break;
    }
    // Reached only for BestMatch, which returned earlier.
    return 0;
  };
  std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
    const int c = compare(a, b);
    if (c != 0) return request.ascending ? c < 0 : c > 0;
    return a.lastWrite > b.lastWrite;
  });
  return hits;
}

std::vector<Hit> MergeHits(std::vector<Hit> documents, std::vector<Hit> names, std::u16string_view queryLine,
                           const SearchRequest& request, PathStyle style) {
  return MergeHits(std::move(documents), std::move(names), ParseQuery(queryLine), request, style);
}

SearchResult Search(const IndexStore& store, std::u16string_view queryLine, const SearchRequest& request) {
  return Search(store, ParseQuery(queryLine), request);
}

SearchResult Search(const IndexStore& store, const ParsedQuery& query, const SearchRequest& request) {
  SearchResult result;
  IndexStore::View view(store);
  const size_t n = view.DocumentCount();
  // No groups (e.g. a query of only exclusions) or no documents: the default result is returned.
  if (query.groups.empty() || n == 0) return result;

  const PathParts parts{store.Style()};
  // One scratch bitmap is shared by every lookup of this search.
  Bitmap scratch(n);
  Bitmap candidates(n);
  candidates.SetAll();
  bool verify = false, constrained = false;
  std::vector<Group> groups;
  for (const auto& strings : query.groups) {
    Group g;
    Bitmap any(n);
    // A group holding a token-less string could match anything, so it must not narrow the
    // candidates.
    bool allHaveTokens = true;
    for (const auto& s : strings) {
      WordMatch w = EvaluateWord(view, s, n, scratch);
      any.Or(w.bitmap);
      g.needsVerify = g.needsVerify || w.needsVerify;
      allHaveTokens = allHaveTokens && w.hasTokens;
      w.bitmap = Bitmap();  // only its text is needed from here on
      g.words.push_back(std::move(w));
    }
    verify = verify || g.needsVerify;
    if (allHaveTokens) {
      candidates.And(any);
      constrained = true;
    }
    groups.push_back(std::move(g));
  }
  // When no group narrowed the candidates, nothing is returned rather than every document; the
  // query "!!!" finds nothing.
  if (!constrained) return result;

  std::vector<WordMatch> verifyExcluded;
  for (const auto& s : query.excluded) {
    WordMatch w = EvaluateWord(view, s, n, scratch);
    // An exclusion without tokens is ignored.
    if (!w.hasTokens) continue;
    if (w.needsVerify) {
      w.bitmap = Bitmap();
      verifyExcluded.push_back(std::move(w));
      verify = true;
    } else {
      // An exact exclusion is removed straight from the bitmap.
      candidates.AndNot(w.bitmap);
    }
  }
  std::span<const uint64_t> deleted = view.DeletedWords();
  // Clipped to the candidates' word count so the deleted set never reaches past the n documents
  // this view counted.
  AndNotWords(candidates.Words(), deleted.subspan(0, std::min(deleted.size(), candidates.WordCount())));

  std::vector<uint32_t> ids;
  // Returning true keeps the iteration going over every set bit.
  candidates.ForEach([&](size_t id) {
    if (PassesFilters(view, uint32_t(id), request, parts)) ids.push_back(uint32_t(id));
    return true;
  });
  // Counted after the filters but before verification and the maxResults cap.
  result.candidates = ids.size();

  // Without verification only the hits returned need an order.
  size_t needed = verify ? ids.size() : size_t(std::min<uint64_t>(ids.size(), request.maxResults));
  // Example: 2500 ids with a cap of 1000 and no verification sort only the first 1000; with
  // verification some may be dropped, so every id is ordered.
  Order(view, ids, needed, request, groups, parts);

  for (uint32_t id : ids) {
    // Hitting the cap with ids left marks the result incomplete, even if the remaining ids would
    // fail verification.
    if (result.hits.size() >= request.maxResults) {
      result.complete = false;
      break;
    }
    if (verify && !Verified(view, id, groups, verifyExcluded, parts)) continue;
    result.hits.push_back(view.MakeHit(id));
  }
  return result;
}

}  // namespace Corvan::Search
