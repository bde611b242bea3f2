// The lines of a document's text that contain the query's words, best lines first,
// each cut to a window around its first match with the ranges to highlight.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/query.h"

namespace Corvan::Search {

struct HighlightRange {
  uint64_t start, end;  // units into the snippet, end exclusive
  bool operator==(const HighlightRange&) const = default;
};

struct MatchLine {
  std::u16string snippet;
  std::vector<HighlightRange> ranges;  // ascending start
};

// At most `maxLines` lines of at most `width` units (plus an ellipsis at each cut end).
// `remaining`, when given, receives the number of matching lines not looked at.
std::vector<MatchLine> MatchingLines(std::u16string_view text, const ParsedQuery& query, uint64_t maxLines,
                                     uint64_t width, uint64_t* remaining = nullptr);
std::vector<MatchLine> MatchingLines(std::u16string_view text, std::u16string_view queryLine, uint64_t maxLines,
                                     uint64_t width, uint64_t* remaining = nullptr);

}  // namespace Corvan::Search
