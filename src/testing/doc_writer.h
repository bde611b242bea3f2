// Test-side writer of Word 97 binary documents: a "WordDocument" stream with a file
// information block and the text of each piece (8-bit or UTF-16), and a table stream
// holding the Clx with its piece table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Testing {

struct DocPiece {
  std::u16string text;     // for 8-bit pieces every unit must be below 256
  bool eightBit = false;   // stored "compressed": one byte per character
};

struct DocDocument {
  std::vector<DocPiece> pieces;
  uint16_t nFib = 193;
  uint16_t flags = 0x0200;  // bit 9: the table stream is "1Table"
  std::vector<uint8_t> clxPrefix = {1, 2, 0, 0x11, 0x22};  // property blocks before the piece table
};

struct DocStreams {
  std::vector<uint8_t> wordDocument;
  std::vector<uint8_t> table;
  size_t fcClxOffset = 0;  // where fcClx sits in wordDocument (lcbClx follows)
  size_t pcdtOffset = 0;   // where the piece table block begins in table
};

DocStreams BuildDocStreams(const DocDocument& doc);
// The compound file holding the streams; the table stream under `tableName`.
std::vector<uint8_t> PackDoc(const DocStreams& streams, std::u16string_view tableName = u"1Table");
std::vector<uint8_t> WriteDoc(const DocDocument& doc);

}  // namespace Corvan::Testing
