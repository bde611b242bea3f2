// The records of the document table: what the indexer stores with a text, how the
// table keeps each stored version, and the row a lookup or a search hands out.
#pragma once

#include <cstdint>
#include <string>

#include "base/doc_types.h"

namespace Corvan::Search {

// The id of no document.
constexpr uint32_t kNoDocument = 0xFFFFFFFF;
// Stored paths are cut to this many UTF-16 units.
constexpr size_t kMaxStoredPathUnits = 65535;

// What the indexer passes when it stores a document.
struct DocRecord {
  std::u16string path;
  uint64_t size = 0;
  uint64_t lastWrite = 0;  // FILETIME
  DocKind kind = DocKind::None;
  ExtractOutcome outcome = ExtractOutcome::Read;
};

// One stored document version, addressed by its id (the index in the table).
struct DocEntry {
  uint64_t size = 0;
  uint64_t lastWrite = 0;
  uint64_t textOffset = 0;        // of the compressed text in text.dat
  uint32_t compressedLength = 0;  // 0 when no text is stored
  uint32_t textLength = 0;        // UTF-16 units; 0 when no text is stored
  uint32_t pathOffset = 0;        // in the path pool, in units
  uint16_t pathLength = 0;
  DocKind kind = DocKind::None;
  ExtractOutcome outcome = ExtractOutcome::Read;
};

// One document as lookups, enumeration and the search report it.
struct Hit {
  uint32_t id = kNoDocument;
  std::u16string path;
  uint64_t size = 0;
  uint64_t lastWrite = 0;
  DocKind kind = DocKind::None;
  ExtractOutcome outcome = ExtractOutcome::Read;
  uint32_t textLength = 0;
  bool operator==(const Hit&) const = default;
};

}  // namespace Corvan::Search
