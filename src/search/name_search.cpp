#include "search/name_search.h"

#include <algorithm>
#include <optional>

#include "base/ascii.h"
#include "base/utf.h"
#include "platform/text.h"
#include "text/query.h"
#include "text/terms.h"

namespace Corvan::Search {
namespace {

constexpr size_t kMaxWords = 64;

struct Word {
  std::u16string squeezed;  // folded, then squeezed once for all the names it is tried on
  uint64_t signature;
};

struct Words {
  std::vector<Word> list;
  std::vector<uint64_t> groupMasks;
  uint64_t excludedMask = 0;

  // Adds a folded word; its bit, or 0 when the list is full or the word is empty.
  uint64_t Add(std::u16string text) {
    FoldText(text);
    if (text.empty() || list.size() >= kMaxWords) return 0;
    uint64_t signature = TextSignature(text);
    list.push_back({SqueezeForMatch(text), signature});
    return uint64_t(1) << (list.size() - 1);
  }

  // The words whose signature bits all lie in `signature`.
  uint64_t Candidates(uint64_t signature) const {
    uint64_t mask = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if ((list[i].signature & ~signature) == 0) mask |= uint64_t(1) << i;
    }
    return mask;
  }

  // Of `candidates`, the words FindLoose finds in the folded text.
  uint64_t Found(uint64_t candidates, std::u16string_view text) const {
    uint64_t found = 0;
    for (uint64_t bits = candidates; bits; bits &= bits - 1) {
      size_t i = size_t(__builtin_ctzll(bits));
      if (FindLooseSqueezed(text, list[i].squeezed)) found |= uint64_t(1) << i;
    }
    return found;
  }

  bool EveryGroup(uint64_t mask) const {
    return std::all_of(groupMasks.begin(), groupMasks.end(), [&](uint64_t g) { return (mask & g) != 0; });
  }
};

// Byte order with "A"-"Z" folded, without copying.
int CompareFolded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(AsciiLower(a[i])), y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The bytes after the last "." of a name; nothing when it has no ".".
std::optional<std::string_view> ExtensionOf(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return name.substr(dot + 1);
}

int Compare(uint64_t a, uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// What the best-match order needs is copied while the entry is in the cache: sorting
// a hundred thousand hits would otherwise miss the cache on every comparison.
struct Accepted {
  uint32_t slot;
  bool nameMatch;
  uint64_t lastWrite;
};

// The query's strings as words with one bit each; nothing when the query has no group
// or a group has no word that can match.
std::optional<Words> WordsOf(const ParsedQuery& query) {
  if (query.groups.empty()) return std::nullopt;
  Words words;
  for (const auto& group : query.groups) {
    uint64_t mask = 0;
    for (const auto& s : group) mask |= words.Add(s);
    if (mask == 0) return std::nullopt;
    words.groupMasks.push_back(mask);
  }
  for (const auto& s : query.excluded) words.excludedMask |= words.Add(s);
  return words;
}

// The wanted extensions in UTF-8, as names are stored; nothing when extensions were
// asked for and none of them can be a stored name's.
std::optional<std::vector<std::string>> Utf8Extensions(const SearchRequest& request) {
  std::vector<std::string> extensions;
  for (const auto& e : request.extensions) {
    std::string utf8;
    if (Utf16ToUtf8Strict(e, utf8)) extensions.push_back(std::move(utf8));
  }
  if (!request.extensions.empty() && extensions.empty()) return std::nullopt;
  return extensions;
}

// The words found in each folder's own name, tested once per folder.
std::vector<uint64_t> FolderMatches(const NameIndex::Reader& reader, const Words& words, std::u16string& scratch) {
  const auto& folders = reader.Folders();
  std::vector<uint64_t> folderMatch(folders.size(), 0);
  for (uint32_t f = 0; f < folders.size(); ++f) {
    if (folders[f].parent == NameIndex::kNone || folders[f].subtree <= 0) continue;
    uint64_t candidates = words.Candidates(folders[f].signature);
    if (candidates == 0) continue;
    scratch.assign(reader.FolderName(f));
    ComposeAndFold(scratch);
    folderMatch[f] = words.Found(candidates, scratch);
  }
  return folderMatch;
}

// Every live name that passes the filters and whose name and folders together hold a
// word of each group and no excluded word.
std::vector<Accepted> AcceptNames(const NameIndex::Reader& reader, const Words& words, const SearchRequest& request,
                                  const std::vector<std::string>& extensions, const std::vector<uint8_t>& inScope,
                                  const std::vector<uint64_t>& folderMatch, std::u16string& scratch) {
  const auto& names = reader.Names();
  const uint64_t from = request.modifiedFrom, to = request.modifiedTo;
  std::vector<Accepted> accepted;
  for (uint32_t slot = 0; slot < names.size(); ++slot) {
    const auto& entry = names[slot];
    if (entry.folder == NameIndex::kNone) continue;
    if (entry.lastWrite < from || entry.lastWrite >= to) continue;
    if (!inScope.empty() && !inScope[entry.folder]) continue;
    uint64_t inFolder = folderMatch[entry.folder];
    uint64_t candidates = words.Candidates(entry.signature);
    if (!words.EveryGroup(inFolder | candidates)) continue;
    std::string_view bytes = reader.NameBytes(entry);
    if (!extensions.empty()) {
      auto ext = ExtensionOf(bytes);
      if (!ext || std::none_of(extensions.begin(), extensions.end(),
                               [&](const std::string& e) { return CompareFolded(*ext, e) == 0; })) {
        continue;
      }
    }
    scratch.clear();
    AppendUtf16KeepingBytes(bytes, scratch);
    if (scratch.size() > 256) scratch.resize(256);
    ComposeAndFold(scratch);
    uint64_t inName = words.Found(candidates, scratch);
    uint64_t found = inFolder | inName;
    if (found & words.excludedMask) continue;
    if (!words.EveryGroup(found)) continue;
    accepted.push_back({slot, words.EveryGroup(inName), entry.lastWrite});
  }
  return accepted;
}

// Each folder's path, built once on first need.
class FolderPaths {
 public:
  explicit FolderPaths(const NameIndex::Reader& reader)
      : reader_(reader), paths_(reader.Folders().size()), have_(reader.Folders().size(), 0) {}
  const std::u16string& operator()(uint32_t f) {
    if (!have_[f]) {
      paths_[f] = reader_.FolderPath(f);
      have_[f] = 1;
    }
    return paths_[f];
  }

 private:
  const NameIndex::Reader& reader_;
  std::vector<std::u16string> paths_;
  std::vector<uint8_t> have_;
};

// Puts the first `k` of `accepted` in the request's order.
void OrderFirst(const NameIndex::Reader& reader, std::vector<Accepted>& accepted, size_t k,
                const SearchRequest& request, FolderPaths& folderPath) {
  const auto& names = reader.Names();
  auto nameOf = [&](uint32_t slot) { return reader.NameBytes(names[slot]); };
  const bool asc = request.ascending;
  // Ties under a column key: name ascending, then the lower slot, whatever the direction.
  auto tieBreak = [&](const Accepted& a, const Accepted& b) {
    int c = CompareFolded(nameOf(a.slot), nameOf(b.slot));
    return c != 0 ? c < 0 : a.slot < b.slot;
  };
  auto byKey = [&](auto key) {
    return [&, key](const Accepted& a, const Accepted& b) {
      int c = key(a.slot, b.slot);
      if (c != 0) return asc ? c < 0 : c > 0;
      return tieBreak(a, b);
    };
  };
  auto first = accepted.begin(), middle = accepted.begin() + ptrdiff_t(k), last = accepted.end();
  switch (request.sortKey) {
    case SortKey::BestMatch:
      std::partial_sort(first, middle, last, [&](const Accepted& a, const Accepted& b) {
        if (a.nameMatch != b.nameMatch) return a.nameMatch;
        return a.lastWrite != b.lastWrite ? a.lastWrite > b.lastWrite : a.slot < b.slot;
      });
      break;
    case SortKey::Name:
      std::partial_sort(first, middle, last, [&](const Accepted& a, const Accepted& b) {
        int c = CompareFolded(nameOf(a.slot), nameOf(b.slot));
        if (c != 0) return asc ? c < 0 : c > 0;
        return asc ? a.slot < b.slot : a.slot > b.slot;
      });
      break;
    case SortKey::Folder:
      std::partial_sort(first, middle, last, byKey([&](uint32_t x, uint32_t y) {
                          return Platform::CompareOrdinalIgnoreCase(folderPath(names[x].folder),
                                                                    folderPath(names[y].folder));
                        }));
      break;
    case SortKey::Modified:
      std::partial_sort(first, middle, last,
                        byKey([&](uint32_t x, uint32_t y) { return Compare(names[x].lastWrite, names[y].lastWrite); }));
      break;
    case SortKey::Size:
      std::partial_sort(first, middle, last,
                        byKey([&](uint32_t x, uint32_t y) { return Compare(names[x].size(), names[y].size()); }));
      break;
    case SortKey::Type:
      std::partial_sort(first, middle, last, byKey([&](uint32_t x, uint32_t y) {
                          return CompareFolded(ExtensionOf(nameOf(x)).value_or(""),
                                               ExtensionOf(nameOf(y)).value_or(""));
                        }));
      break;
  }
}

// The hits of the first `k` accepted names.
std::vector<Hit> HitsOf(const NameIndex::Reader& reader, const std::vector<Accepted>& accepted, size_t k,
                        FolderPaths& folderPath) {
  const auto& names = reader.Names();
  std::vector<Hit> hits;
  hits.reserve(k);
  char16_t sep = Platform::PathSeparator(reader.Style());
  for (size_t i = 0; i < k; ++i) {
    const auto& entry = names[accepted[i].slot];
    Hit hit;
    hit.path = folderPath(entry.folder);
    hit.path.push_back(sep);
    hit.path += Utf8ToUtf16KeepingBytes(reader.NameBytes(entry));
    hit.size = entry.size();
    hit.lastWrite = entry.lastWrite;
    hit.kind = DocKind::None;
    hit.outcome = ExtractOutcome::NotReadable;
    hits.push_back(std::move(hit));
  }
  return hits;
}

}  // namespace

SearchResult SearchNames(const NameIndex& index, const ParsedQuery& query, const SearchRequest& request) {
  SearchResult result;
  if (request.kind != DocKind::None || request.maxResults == 0) return result;
  std::optional<Words> words = WordsOf(query);
  if (!words) return result;
  std::optional<std::vector<std::string>> extensions = Utf8Extensions(request);
  if (!extensions) return result;

  NameIndex::Reader reader(index);
  std::vector<uint8_t> inScope;
  if (!request.folder.empty()) {
    auto scope = reader.ResolveFolder(request.folder);
    if (!scope || reader.Folders()[*scope].subtree == 0) return result;
    reader.MarkSubtree(*scope, inScope);
  }

  std::u16string scratch;  // reused for every name, so the walk does not allocate
  std::vector<uint64_t> folderMatch = FolderMatches(reader, *words, scratch);
  std::vector<Accepted> accepted = AcceptNames(reader, *words, request, *extensions, inScope, folderMatch, scratch);

  result.candidates = accepted.size();
  result.complete = request.maxResults >= result.candidates;
  size_t k = size_t(std::min<uint64_t>(result.candidates, request.maxResults));
  FolderPaths folderPath(reader);
  OrderFirst(reader, accepted, k, request, folderPath);
  result.hits = HitsOf(reader, accepted, k, folderPath);
  return result;
}

SearchResult SearchNames(const NameIndex& index, std::u16string_view queryLine, const SearchRequest& request) {
  return SearchNames(index, ParseQuery(queryLine), request);
}

}  // namespace Corvan::Search
