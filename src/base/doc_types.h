// The two bytes every document record carries: what kind of document it is and how
// reading its text went. Extraction produces them and the index stores them, so they
// sit below both.
#pragma once

#include <cstdint>

namespace Corvan::Search {

// One byte, stored with every document. Families pair a binary form (odd) with its
// XML form (the next even number); Text and Pdf stand alone.
enum class DocKind : uint8_t {
  None = 0,
  Hwp = 1,
  Hwpx = 2,
  Doc = 3,
  Docx = 4,
  Xls = 5,
  Xlsx = 6,
  Ppt = 7,
  Pptx = 8,
  Text = 9,
  Pdf = 10,  // no family: it has one form
};

inline bool IsFamilyKind(DocKind k) { return k >= DocKind::Hwp && k <= DocKind::Pptx; }
// The binary and the XML form of the family `k` belongs to (k itself for None and Text).
inline DocKind BinaryForm(DocKind k) { return IsFamilyKind(k) ? DocKind((uint8_t(k) - 1) / 2 * 2 + 1) : k; }
inline DocKind XmlForm(DocKind k) { return IsFamilyKind(k) ? DocKind(uint8_t(BinaryForm(k)) + 1) : k; }

// One byte, stored with every document; explains why only the name is searched.
enum class ExtractOutcome : uint8_t {
  Read = 0,
  NotReadable = 1,
  Encrypted = 2,
  Damaged = 3,
  TooLarge = 4,
  OpenFailed = 5,
  CloudOnly = 6,  // set by the indexer only, without opening the file
};

}  // namespace Corvan::Search
