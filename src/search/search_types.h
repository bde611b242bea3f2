// What a search is asked and what it answers: shared by the document search, the
// name search and the search window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "extract/extract_types.h"

namespace Corvan::Search {

constexpr uint32_t kNoDocument = 0xFFFFFFFF;

struct Hit {
  uint32_t id = kNoDocument;  // all ones for a name hit
  std::u16string path;
  uint64_t size = 0;
  uint64_t lastWrite = 0;  // FILETIME
  DocKind kind = DocKind::None;
  ExtractOutcome outcome = ExtractOutcome::Read;
  uint32_t textLength = 0;  // UTF-16 units of stored text
};

enum class SortKey : uint8_t { BestMatch = 0, Name = 1, Folder = 2, Modified = 3, Size = 4, Type = 5 };

struct SearchRequest {
  uint64_t maxResults = 1000;
  DocKind kind = DocKind::None;  // None: every document; else the family to keep
  std::vector<std::u16string> extensions;  // without the dot; empty: any
  SortKey sortKey = SortKey::BestMatch;
  bool ascending = false;
  uint64_t modifiedFrom = 0;            // [from, to) on lastWrite;
  uint64_t modifiedTo = ~uint64_t(0);   // 0 and all ones mean any time
  std::u16string folder;                // empty: anywhere
};

struct SearchResult {
  std::vector<Hit> hits;
  uint64_t candidates = 0;  // passed the index and the filters, before verification and the cap
  bool complete = true;     // false when the cap stopped the walk
};

}  // namespace Corvan::Search
