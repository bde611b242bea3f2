/*
 * Finds every loose occurrence of the query's highlight words in a folded copy of the text and
 * groups the occurrences by line. It ranks the lines by how many different words each holds and
 * cuts each chosen line into a snippet with highlight ranges. Match positions found in the folded
 * copy are applied unchanged to the original text. Lines that are equal once folded and trimmed
 * are shown once.
 */
#include "search/matching_lines.h"

#include <algorithm>

#include "text/query.h"
#include "text/terms.h"

namespace Corvan::Search {
namespace {

// The cap covers all words together; once it is reached, later words are not searched.
constexpr size_t kMaxMatches = 200000;
constexpr char16_t kEllipsis = 0x2026;

struct Match {
  size_t start, end;
  size_t word;
};

struct Line {
  size_t start, end;            // end: the line's "\n" or the text's end
  size_t firstMatch, endMatch;  // into the sorted matches
  // Each word sets bit word % 64, so words 0 and 64 count as one.
  int distinct;
};

// Each new search starts after the previous match, at least one unit on, so that an empty match
// cannot loop. The sort by start lets GroupIntoLines walk the lines in one pass.
std::vector<Match> FindMatches(std::u16string_view folded, const std::vector<std::u16string>& words) {
  std::vector<Match> matches;
  for (size_t w = 0; w < words.size() && matches.size() < kMaxMatches; ++w) {
    const std::u16string squeezed = SqueezeForMatch(words[w]);
    for (size_t from = 0; matches.size() < kMaxMatches;) {
      auto m = FindLooseSqueezed(folded, squeezed, from);
      if (!m) break;
      matches.push_back({m->position, m->position + m->length, w});
      from = m->position + std::max<size_t>(m->length, 1);
    }
  }
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.start < b.start; });
  return matches;
}

std::vector<Line> GroupIntoLines(std::u16string_view text, const std::vector<Match>& matches) {
  std::vector<Line> lines;
  for (size_t i = 0; i < matches.size();) {
    size_t s = matches[i].start;
    // The caller guarantees non-empty text, so size() - 1 cannot wrap.
    size_t lookFrom = std::min(s, text.size() - 1);
    size_t newline = text.rfind(u'\n', lookFrom);
    Line line{newline == std::u16string_view::npos ? 0 : newline + 1, text.find(u'\n', s), i, i, 0};
    if (line.end == std::u16string_view::npos) line.end = text.size();
    uint64_t seen = 0;
    while (i < matches.size() && matches[i].start < line.end) seen |= uint64_t(1) << (matches[i++].word % 64);
    line.endMatch = i;
    line.distinct = __builtin_popcountll(seen);
    lines.push_back(line);
  }
  // The sort is stable, so lines with equal counts keep their text order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.distinct > b.distinct; });
  return lines;
}

std::u16string_view TrimmedKey(std::u16string_view s) {
  auto blank = [](char16_t u) { return u == u' ' || u == u'\t' || u == u'\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The window starts a third of the width before the first match, or at the line start if that is
// nearer, and is widened to cover the whole first match. With width 160 and a match at 300, third
// = 53, so the window is [247, 407).
MatchLine Cut(std::u16string_view text, const Line& line, const std::vector<Match>& matches, uint64_t width) {
  const Match& first = matches[line.firstMatch];
  size_t third = size_t(width / 3);
  size_t e = first.start - line.start > third ? first.start - third : line.start;
  size_t w = line.end;
  if (w - e > width) w = std::min(line.end, std::max(e + size_t(width), first.end));

  MatchLine out;
  bool cutFront = e > line.start, cutBack = w < line.end;
  if (cutFront) out.snippet.push_back(kEllipsis);
  for (char16_t u : text.substr(e, w - e)) {
    // Each control character becomes exactly one space, so offsets stay valid.
    out.snippet.push_back(u == u'\t' || u == u'\v' || u == u'\f' || u == u'\r' ? u' ' : u);
  }
  if (cutBack) out.snippet.push_back(kEllipsis);
  // A leading ellipsis pushes every range one unit right.
  uint64_t shift = cutFront ? 1 : 0;
  for (size_t i = line.firstMatch; i < line.endMatch; ++i) {
    const Match& m = matches[i];
    // Matches that start outside the window are dropped, and ends are clipped to the window's end.
    if (m.start < e || m.start >= w) continue;
    out.ranges.push_back({m.start - e + shift, std::min(w, m.end) - e + shift});
  }
  return out;
}

}  // namespace

std::vector<MatchLine> MatchingLines(std::u16string_view text, const ParsedQuery& query, uint64_t maxLines,
                                     uint64_t width, uint64_t* remaining) {
  if (remaining) *remaining = 0;
  std::vector<MatchLine> out;
  std::vector<std::u16string> words = HighlightWords(query);
  if (words.empty() || text.empty()) return out;
  std::u16string folded(text);
  FoldText(folded);

  std::vector<Match> matches = FindMatches(folded, words);
  std::vector<Line> lines = GroupIntoLines(text, matches);

  std::vector<std::u16string_view> keys;
  size_t visited = 0;
  for (const Line& line : lines) {
    // `visited` also counts skipped duplicates. With 61 lines and maxLines 60, the 61st is never
    // visited, so remaining is 1.
    if (out.size() >= maxLines) break;
    ++visited;
    // The key is taken from the folded copy, so lines that differ only in case collapse into one.
    // The views stay valid because `folded` lives until the function returns.
    std::u16string_view key = TrimmedKey(std::u16string_view(folded).substr(line.start, line.end - line.start));
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    out.push_back(Cut(text, line, matches, width));
  }
  if (remaining && lines.size() > visited) *remaining = lines.size() - visited;
  return out;
}

std::vector<MatchLine> MatchingLines(std::u16string_view text, std::u16string_view queryLine, uint64_t maxLines,
                                     uint64_t width, uint64_t* remaining) {
  return MatchingLines(text, ParseQuery(queryLine), maxLines, width, remaining);
}

}  // namespace Corvan::Search
