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
  std::u16string text;    // for 8-bit pieces every unit must be below 256
  bool eightBit = false;  // stored "compressed": one byte per character
};

struct DocDocument {
  std::vector<DocPiece> pieces;
  uint16_t nFib = 193;
  uint16_t flags = 0x0200;                                 // bit 9: the table stream is "1Table"
  std::vector<uint8_t> clxPrefix = {1, 2, 0, 0x11, 0x22};  // property blocks before the piece table
};

struct DocStreams {
  std::vector<uint8_t> wordDocument;
  std::vector<uint8_t> table;
  size_t fcClxOffset = 0;  // where fcClx sits in wordDocument (lcbClx follows)
  size_t pcdtOffset = 0;   // where the piece table block begins in table
};

// A Word 6.0 or Word 95 document: a "WordDocument" stream holding a FIB with the
// identifier A5DC, the 8-bit text of its pieces in the document's code page and,
// unless it is full-saved, the Clx with the piece table in the same stream.
struct Word6Document {
  std::vector<std::string> pieces;  // bytes in the code page of `lid`
  uint16_t lid = 0x0409;
  uint16_t flags = 0;
  bool pieceTable = true;  // false: no Clx, the text runs from fcMin to fcMac
};

// The stream and where its FIB keeps fcClx (lcbClx follows).
struct Word6Stream {
  std::vector<uint8_t> wordDocument;
  size_t fcClxOffset = 0;
};

DocStreams BuildDocStreams(const DocDocument& doc);
Word6Stream BuildWord6Stream(const Word6Document& doc);
std::vector<uint8_t> WriteWord6Doc(const Word6Document& doc);
// The compound file holding the streams; the table stream under `tableName`.
std::vector<uint8_t> PackDoc(const DocStreams& streams, std::u16string_view tableName = u"1Table");
std::vector<uint8_t> WriteDoc(const DocDocument& doc);

}  // namespace Corvan::Testing
