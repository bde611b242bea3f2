// What a search is asked and what it answers: shared by the document search, the
// name search and the search window. Hits are the rows of index/document.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/document.h"  // Hit, kNoDocument

namespace Corvan::Search {

enum class SortKey : uint8_t { BestMatch = 0, Name = 1, Folder = 2, Modified = 3, Size = 4, Type = 5 };

struct SearchRequest {
  uint64_t maxResults = 1000;
  DocKind kind = DocKind::None;            // None: every document; else the family to keep
  std::vector<std::u16string> extensions;  // without the dot; empty: any
  SortKey sortKey = SortKey::BestMatch;
  bool ascending = false;
  uint64_t modifiedFrom = 0;           // [from, to) on lastWrite;
  uint64_t modifiedTo = ~uint64_t(0);  // 0 and all ones mean any time
  std::u16string folder;               // empty: anywhere
};

struct SearchResult {
  std::vector<Hit> hits;
  uint64_t candidates = 0;  // passed the index and the filters, before verification and the cap
  bool complete = true;     // false when the cap stopped the walk
};

}  // namespace Corvan::Search
