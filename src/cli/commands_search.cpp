// corvan search and corvan lines: the query language of the search window.
#include <algorithm>
#include <charconv>

#include "base/utf.h"
#include "cli/command.h"
#include "cli/format.h"
#include "cli/index_folder.h"
#include "platform/path.h"
#include "search/matching_lines.h"
#include "search/name_search.h"
#include "search/period.h"
#include "search/search.h"
#include "text/query.h"

namespace Corvan::Cli {

using Search::DocKind;
using Search::Hit;
using Search::SearchRequest;
using Search::SearchResult;
using Search::SortKey;

// Each option row gives the long name, the short letter (0 for none), the value placeholder and
// the help. ReadSettings looks each option up by its long name, so renaming a row means renaming
// its lookup there.
const CommandInfo kSearchCommand =
    {"search",
     "[OPTIONS] QUERY...",
     "find documents by their words, and other files by name",
     "The query is the search box's language: every word must occur (a prefix of a word counts),\n"
     "\"quoted phrases\" must occur as written, OR between two words accepts either, and -word\n"
     "excludes documents with that word. Korean, Japanese and Chinese words match inside longer\n"
     "words. Each hit shows its path, date, size and its best matching line. Options go before\n"
     "the query: after its first word, a word with one dash is a query word ('report -r'\n"
     "excludes r); long options such as --sort count anywhere.",
     {
         {"kind", 'k', "KIND", "hwp, word, excel, powerpoint, text or pdf (a format family)"},
         {"ext", 'e', "EXT,...", "only files with these extensions, e.g. pdf,zip"},
         {"since", 0, "DATE", "modified on or after DATE (YYYY-MM-DD)"},
         {"period", 'p', "PERIOD", "today, week, month, last-month, year or last-year"},
         {"folder", 'f', "DIR", "only below this folder"},
         {"sort", 's', "KEY", "best (default), name, folder, date, size or type"},
         {"reverse", 'r', "", "reverse the sort order"},
         {"limit", 'n', "N", "show at most N hits (default 100; at most 1000)"},
         {"no-names", 0, "", "documents only, not other files by name"},
         {"interactive", 'i', "", "ask for queries one after another until an empty line"},
     },
     true};

// The 60 lines and 160 characters in this help are the MatchingLines limit in RunLines and
// kLineWidth. Keep them in step.
const CommandInfo kLinesCommand =
    {"lines",
     "[OPTIONS] FILE-OR-ID QUERY...",
     "the lines of one indexed document that contain the words",
     "Shows up to 60 lines of the document's stored text, best lines first (those with the most\n"
     "different words), each cut to 160 characters around its first match. After the file, a\n"
     "word with one dash is a query word.",
     {},
     true};

namespace {

// ReadSettings clamps any larger --limit to this value instead of rejecting it, so --limit 5000
// shows at most 1000 hits.
constexpr uint64_t kMaxLimit = 1000;
// This width is passed to MatchingLines both for the best line of each search hit and for every
// line printed by lines.
constexpr uint64_t kLineWidth = 160;

// The positional words are joined with single spaces, so the query text reaches ParseQuery as one
// string. An empty list gives "", which RunSearch treats as no query.
std::string JoinQuery(const std::vector<std::string>& words) {
  std::string query;
  for (const auto& w : words) {
    if (!query.empty()) query.push_back(' ');
    query += w;
  }
  return query;
}

// The ranges in ascending order, overlapping and touching ones joined into one.
std::vector<Search::HighlightRange> JoinedRanges(std::vector<Search::HighlightRange> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  std::vector<Search::HighlightRange> joined;
  for (const auto& r : ranges) {
    if (!joined.empty() && r.start <= joined.back().end) {
      joined.back().end = std::max(joined.back().end, r.end);
    } else {
      joined.push_back(r);
    }
  }
  return joined;
}

// The snippet with its highlight ranges painted.
std::string Highlighted(const Context& c, const Search::MatchLine& line) {
  const std::u16string_view snippet = line.snippet;
  std::string out;
  // The value of at is the end of the last painted range. Everything from there up to the next
  // range start is copied unpainted.
  uint64_t at = 0;
  for (const auto& r : JoinedRanges(line.ranges)) {
    // Ranges are in UTF-16 units of the snippet and are clipped to its size. A range that starts
    // at or past its clipped end is dropped. Because joined ranges are sorted and disjoint,
    // r.start is never below at.
    const uint64_t end = std::min<uint64_t>(r.end, snippet.size());
    if (r.start >= end) continue;
    out += Utf16ToUtf8(snippet.substr(at, r.start - at));
    out += c.console.Paint(Utf16ToUtf8(snippet.substr(r.start, end - r.start)), Style::Match);
    at = end;
  }
  // The rest of the snippet after the last range, or the whole snippet when there are no ranges,
  // is appended plain.
  return out + Utf16ToUtf8(snippet.substr(at));
}

// Unlike Highlighted, the ranges are written as given: not joined, not clipped, and each as a
// [start,end] pair in UTF-16 units of the snippet.
std::string RangesJson(const Search::MatchLine& line) {
  std::string out = "[";
  for (const auto& r : line.ranges) {
    if (out.size() > 1) out += ",";
    out += "[" + std::to_string(r.start) + "," + std::to_string(r.end) + "]";
  }
  return out + "]";
}

// The match is exact and case-sensitive. Several names map to one family, so "hancom", "hwp" and
// "hwpx" all give DocKind::Hwp. "all" gives DocKind::None, and anything else gives nothing.
std::optional<DocKind> ParseKind(std::string_view s) {
  struct Name {
    std::string_view name;
    DocKind kind;
  } names[] = {{"hwp", DocKind::Hwp},   {"hancom", DocKind::Hwp},     {"hwpx", DocKind::Hwp},  {"word", DocKind::Doc},
               {"doc", DocKind::Doc},   {"docx", DocKind::Doc},       {"excel", DocKind::Xls}, {"xls", DocKind::Xls},
               {"xlsx", DocKind::Xls},  {"powerpoint", DocKind::Ppt}, {"ppt", DocKind::Ppt},   {"pptx", DocKind::Ppt},
               {"text", DocKind::Text}, {"txt", DocKind::Text},       {"pdf", DocKind::Pdf},   {"all", DocKind::None}};
  for (const auto& n : names) {
    if (n.name == s) return n.kind;
  }
  return std::nullopt;
}

// Only the exact YYYY-MM-DD shape gets past the first check. After that, the only checks are month
// 1-12 and day 1-31, and the date is turned into that day's local midnight.
std::optional<uint64_t> ParseDate(std::string_view s) {
  int y = 0, m = 0, d = 0;
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  auto num = [&](size_t at, size_t n, int& v) {
    return std::from_chars(s.data() + at, s.data() + at + n, v).ec == std::errc();
  };
  if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  return Search::LocalMidnight(y, m, d);
}

// The defaults are 100 hits and searching names as well as documents. ReadSettings may turn names
// off later.
struct SearchSettings {
  SearchRequest request;
  uint64_t limit = 100;
  bool names = true;
};

// Builds the request from the options; on a bad value prints why and returns nothing.
std::optional<SearchSettings> ReadSettings(const Context& c) {
  SearchSettings s;
  const Arguments& a = c.args;
  if (auto v = a.Value("kind")) {
    auto kind = ParseKind(*v);
    if (!kind)
      return c.Fail("--kind takes hwp, word, excel, powerpoint, text, pdf or all, not '" + *v + "'"), std::nullopt;
    s.request.kind = *kind;
  }
  if (auto v = a.Value("ext")) {
    // The condition p <= size makes the piece after the last comma get read. For example,
    // "pdf,.zip,," yields "pdf" and "zip": one leading dot is stripped, and empty pieces are
    // skipped.
    for (size_t p = 0; p <= v->size();) {
      size_t comma = std::min(v->find(',', p), v->size());
      std::string e = v->substr(p, comma - p);
      if (!e.empty() && e[0] == '.') e.erase(0, 1);
      if (!e.empty()) s.request.extensions.push_back(Utf8ToUtf16(e));
      p = comma + 1;
    }
  }
  if (auto v = a.Value("period")) {
    struct P {
      std::string_view name;
      Search::Period period;
    } periods[] = {{"today", Search::Period::Today},     {"week", Search::Period::ThisWeek},
                   {"month", Search::Period::ThisMonth}, {"last-month", Search::Period::LastMonth},
                   {"year", Search::Period::ThisYear},   {"last-year", Search::Period::LastYear},
                   {"any", Search::Period::AnyTime}};
    auto it = std::find_if(std::begin(periods), std::end(periods), [&](const P& p) { return p.name == *v; });
    if (it == std::end(periods)) {
      return c.Fail("--period takes today, week, month, last-month, year, last-year or any, not '" + *v + "'"),
             std::nullopt;
    }
    // The period is resolved against the current file time from Env, which gives both a start and
    // an end.
    Search::TimeRange r = Search::PeriodRange(it->period, c.env.NowFileTime());
    s.request.modifiedFrom = r.from;
    s.request.modifiedTo = r.to;
  }
  if (auto v = a.Value("since")) {
    auto from = ParseDate(*v);
    if (!from) return c.Fail("--since takes a date as YYYY-MM-DD, not '" + *v + "'"), std::nullopt;
    // With both --period and --since, taking the max keeps the later start, so a hit must meet
    // both. The end still comes from the period.
    s.request.modifiedFrom = std::max(s.request.modifiedFrom, *from);
  }
  if (auto v = a.Value("folder")) {
    std::string error;
    // A folder that ExistingFolder cannot resolve is still used as typed, through
    // PathFromArgument. Its error text is not shown.
    auto folder = ExistingFolder(c, *v, error);
    s.request.folder = folder ? *folder : PathFromArgument(*v);
  }
  if (auto v = a.Value("sort")) {
    struct K {
      std::string_view name;
      SortKey key;
      bool ascending;
    } keys[] = {{"best", SortKey::BestMatch, false}, {"name", SortKey::Name, true},  {"folder", SortKey::Folder, true},
                {"date", SortKey::Modified, false},  {"size", SortKey::Size, false}, {"type", SortKey::Type, true}};
    auto it = std::find_if(std::begin(keys), std::end(keys), [&](const K& k) { return k.name == *v; });
    if (it == std::end(keys)) {
      return c.Fail("--sort takes best, name, folder, date, size or type, not '" + *v + "'"), std::nullopt;
    }
    s.request.sortKey = it->key;
    s.request.ascending = it->ascending;
  }
  // --reverse flips whichever direction is in effect, including the default one when --sort is not
  // given.
  if (a.Has("reverse")) s.request.ascending = !s.request.ascending;
  if (auto v = a.Value("limit")) {
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // The whole value must be digits, so "10x" fails, and 0 is rejected. Values above kMaxLimit
    // are clamped on the next line.
    if (ec != std::errc() || end != v->data() + v->size() || n == 0) {
      return c.Fail("--limit takes a number from 1 to 1000, not '" + *v + "'"), std::nullopt;
    }
    s.limit = std::min(n, kMaxLimit);
  }
  s.request.maxResults = s.limit;
  // Names are searched only when no --kind filter is in effect or an --ext list is given. --kind
  // pdf alone turns names off, while --kind pdf --ext zip keeps them on.
  s.names = !a.Has("no-names") && (s.request.kind == DocKind::None || !s.request.extensions.empty());
  return s;
}

// candidates adds up the counts reported by each search. complete turns false when either search
// says so or when Ask cuts hits to the limit.
struct Answer {
  std::vector<Hit> hits;
  uint64_t candidates = 0;
  bool complete = true;
};

// Documents and, like the search window, other files by name, merged into one order.
Answer Ask(Search::IndexStore& store, const Search::NameIndex* names, const Search::ParsedQuery& query,
           const SearchSettings& s) {
  // Both searches receive maxResults equal to the limit. Merged, they can hold up to twice the
  // limit, so the cut happens after the merge.
  SearchResult docs = Search::Search(store, query, s.request);
  Answer a{std::move(docs.hits), docs.candidates, docs.complete};
  if (names) {
    SearchResult byName = Search::SearchNames(*names, query, s.request);
    a.candidates += byName.candidates;
    a.complete = a.complete && byName.complete;
    // MergeHits produces one order from both lists, using the query, the request and the store's
    // Style.
    a.hits = Search::MergeHits(std::move(a.hits), std::move(byName.hits), query, s.request, store.Style());
  }
  if (a.hits.size() > s.limit) {
    a.hits.resize(size_t(s.limit));
    a.complete = false;
  }
  return a;
}

std::optional<Search::MatchLine> BestLine(Search::IndexStore& store, const Hit& hit, const Search::ParsedQuery& query) {
  // A name-index hit has kNoDocument as its id, and a document with zero text length has no lines.
  // Both are skipped without fetching any text.
  if (hit.id == Search::kNoDocument || hit.textLength == 0) return std::nullopt;
  // Only one line is requested, the first that MatchingLines returns.
  auto lines = Search::MatchingLines(store.GetText(hit.id), query, 1, kLineWidth);
  if (lines.empty()) return std::nullopt;
  return std::move(lines[0]);
}

void PrintText(const Context& c, Search::IndexStore& store, const Search::ParsedQuery& query, const Answer& a) {
  std::string out;
  for (const Hit& h : a.hits) {
    out += c.console.Paint(PathText(h.path), Style::Path) + "  " +
           c.console.Paint(FormatDate(h.lastWrite) + "  " + FormatSize(h.size), Style::Dim) + "\n";
    if (auto line = BestLine(store, h, query)) {
      out += "    " + Highlighted(c, *line) + "\n";
    } else if (h.id != Search::kNoDocument && h.outcome != Search::ExtractOutcome::Read) {
      out += "    " +
             c.console.Paint("(" + std::string(OutcomeName(h.outcome)) + ": only the name is searched)", Style::Dim) +
             "\n";
    }
  }
  c.console.Out(out);
  // The stderr trailer reports no match, a cut list with its candidate count, or, only when stdout
  // is a terminal, the number of files found.
  if (a.hits.empty()) {
    c.console.Err("No documents or files match.\n");
  } else if (!a.complete) {
    c.console.Err(FormatCount(a.hits.size()) + " shown of " + FormatCount(a.candidates) +
                  " candidates; add words to narrow the search, or raise --limit.\n");
  } else if (c.console.StdoutIsTerminal()) {
    c.console.Err(FormatCount(a.hits.size()) + (a.hits.size() == 1 ? " file found\n" : " files found\n"));
  }
}

void PrintJson(const Context& c, Search::IndexStore& store, std::u16string_view line, const Search::ParsedQuery& query,
               const Answer& a) {
  // Here "query" is the typed text. Within each hit, "id" is null for name-only files, and "line"
  // and "ranges" appear only when BestLine finds a line.
  std::string out = "{\"query\":" + JsonString(Utf16ToUtf8(line)) + ",\"candidates\":" + std::to_string(a.candidates) +
                    ",\"complete\":" + (a.complete ? "true" : "false") + ",\"hits\":[";
  for (size_t i = 0; i < a.hits.size(); ++i) {
    const Hit& h = a.hits[i];
    if (i) out += ",";
    out += "\n{\"path\":" + JsonPath(h.path) +
           ",\"id\":" + (h.id == Search::kNoDocument ? std::string("null") : std::to_string(h.id)) +
           ",\"size\":" + std::to_string(h.size) + ",\"modified\":" + JsonString(FormatIsoDate(h.lastWrite)) +
           ",\"kind\":" + JsonString(KindName(h.kind)) + ",\"outcome\":" + JsonString(OutcomeName(h.outcome));
    if (auto line = BestLine(store, h, query)) {
      out += ",\"line\":" + JsonString(Utf16ToUtf8(line->snippet)) + ",\"ranges\":" + RangesJson(*line);
    }
    out += "}";
  }
  c.console.Out(out + "]}\n");
}

// Settings are read once and apply to every query typed. Input ends at end of input or at an
// empty, "quit" or "exit" line, and the result is always kExitOk.
int Interactive(const Context& c, Search::IndexStore& store, const Search::NameIndex* names, const SearchSettings& s) {
  c.console.Err("Type a query and press Enter; an empty line or Ctrl+D ends.\n");
  std::string line;
  for (;;) {
    c.console.Out(c.console.Paint("search> ", Style::Heading));
    if (!c.console.ReadLine(line) || line.empty() || line == "quit" || line == "exit") break;
    std::u16string typed = Utf8ToUtf16(line);
    // Unlike RunSearch, a query with no words is not rejected here. It goes straight to Ask.
    const Search::ParsedQuery query = Search::ParseQuery(typed);
    Answer a = Ask(store, names, query, s);
    // In JSON mode, each query prints its own object, one after another.
    c.json ? PrintJson(c, store, typed, query, a) : PrintText(c, store, query, a);
  }
  return kExitOk;
}

}  // namespace

// --interactive allows an empty query. Settings are parsed before the index is opened, so a bad
// option fails without touching it.
int RunSearch(Context& c) {
  std::string query8 = JoinQuery(c.args.positional);
  bool interactive = c.args.Has("interactive");
  if (query8.empty() && !interactive) return c.Fail("no query given; run 'corvan search --help'");
  auto settings = ReadSettings(c);
  if (!settings) return kExitError;
  Search::IndexStore store;
  if (!OpenIndexForReading(c, store)) return kExitError;
  std::unique_ptr<Search::NameIndex> names;
  if (settings->names) {
    names = std::make_unique<Search::NameIndex>();
    // The name index is built only when names are wanted. Otherwise names stays null, and Ask
    // searches documents alone.
    LoadNames(c.env, c.indexFolder, *names);
  }
  if (interactive) return Interactive(c, store, names.get(), *settings);
  std::u16string typed = Utf8ToUtf16(query8);
  const Search::ParsedQuery query = Search::ParseQuery(typed);
  // A query made only of exclusions, such as "-draft", parses to no groups and is refused.
  if (query.groups.empty()) return c.Fail("the query has no words to look for (only exclusions?)");
  Answer a = Ask(store, names.get(), query, *settings);
  c.json ? PrintJson(c, store, typed, query, a) : PrintText(c, store, query, a);
  return a.hits.empty() ? kExitNothing : kExitOk;
}

// The first positional argument is either a document id or a path. Everything after it is the
// query.
int RunLines(Context& c) {
  const auto& p = c.args.positional;
  if (p.size() < 2) return c.Fail("give a file (or document id) and a query; run 'corvan lines --help'");
  Search::IndexStore store;
  if (!OpenIndexForReading(c, store)) return kExitError;
  std::optional<Hit> hit;
  uint64_t id = 0;
  auto [end, ec] = std::from_chars(p[0].data(), p[0].data() + p[0].size(), id);
  // A first argument that is entirely decimal digits is taken as an id. So a file in the current
  // folder named "123" is looked up as document 123, not by its path.
  if (ec == std::errc() && end == p[0].data() + p[0].size()) {
    Search::IndexStore::View view(store);
    // An id at or beyond DocumentCount leaves hit empty, which leads to the "not in the index"
    // failure below.
    if (id < view.DocumentCount()) hit = view.MakeHit(uint32_t(id));
  } else {
    hit = store.LookupPath(PathFromArgument(p[0]));
  }
  if (!hit) return c.Fail("'" + p[0] + "' is not in the index");
  // The joined query text goes to MatchingLines as raw UTF-16, not as the ParsedQuery that search
  // uses.
  std::u16string query = Utf8ToUtf16(JoinQuery({p.begin() + 1, p.end()}));
  uint64_t remaining = 0;
  // At most 60 lines come back. remaining receives how many further lines also contain the words.
  auto lines = Search::MatchingLines(store.GetText(hit->id), query, 60, kLineWidth, &remaining);
  if (c.json) {
    std::string out = "{\"path\":" + JsonPath(hit->path) + ",\"outcome\":" + JsonString(OutcomeName(hit->outcome)) +
                      ",\"remaining\":" + std::to_string(remaining) + ",\"lines\":[";
    for (size_t i = 0; i < lines.size(); ++i) {
      out += std::string(i ? "," : "") + "\n{\"text\":" + JsonString(Utf16ToUtf8(lines[i].snippet)) +
             ",\"ranges\":" + RangesJson(lines[i]) + "}";
    }
    c.console.Out(out + "]}\n");
    return lines.empty() ? kExitNothing : kExitOk;
  }
  std::string out = c.console.Paint(PathText(hit->path), Style::Path) + "\n";
  for (const auto& line : lines) out += "  " + Highlighted(c, line) + "\n";
  c.console.Out(out);
  // A document whose text was not Read gets its outcome explained. A read one with no lines gets
  // told whether no text was stored at all or no line matched.
  if (hit->outcome != Search::ExtractOutcome::Read) {
    c.console.Err(std::string(OutcomeExplanation(hit->outcome)) + "\n");
  } else if (lines.empty()) {
    c.console.Err(hit->textLength == 0 ? "No text was read from this document.\n"
                                       : "No line of this document contains the words.\n");
  }
  if (remaining > 0) {
    c.console.Err("Only the first " + FormatCount(lines.size()) + " lines are shown. " + FormatCount(remaining) +
                  " more lines contain the words.\n");
  }
  return lines.empty() ? kExitNothing : kExitOk;
}

}  // namespace Corvan::Cli
