// The query language of the search box: plain words (all must occur), "quoted
// phrases", OR between two items, and a leading minus for exclusion. Parsing never
// fails; any line gives a (possibly empty) ParsedQuery.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Corvan::Search {

struct ParsedQuery {
  // A document matches when every group has a matching string and no excluded
  // string matches. Strings are as typed, apart from Hangul composition.
  std::vector<std::vector<std::u16string>> groups;
  std::vector<std::u16string> excluded;
};

ParsedQuery ParseQuery(std::u16string_view line);

// Every group string, folded, in order of first appearance, without duplicates.
std::vector<std::u16string> HighlightWords(const ParsedQuery& query);
std::vector<std::u16string> HighlightWords(std::u16string_view line);

}  // namespace Corvan::Search
