/*
 * Builds Word binary document streams for tests and packs them into compound files through
 * CfbWriter. BuildDocStreams writes a Word 97 FIB and each piece's bytes into the main stream. It
 * then builds a Clx in a separate table stream, whose piece table maps character positions to
 * those bytes, and patches the Clx offset and length back into the FIB. BuildWord6Stream does the
 * same inside one stream for the older format. The offsets returned in the stream structs let
 * tests damage the FIB or the piece table afterwards.
 */
#include "testing/doc_writer.h"

#include <algorithm>

#include "testing/cfb_writer.h"

namespace Corvan::Testing {
namespace {

// A Word 97 FIB: 14 16-bit values, 22 32-bit values, 93 offset/size pairs.
constexpr uint16_t kCsw = 14;
constexpr uint16_t kCslw = 22;
constexpr uint16_t kCbRgFcLcb = 93;
// Piece text starts after 1,024 zero-filled bytes that hold the FIB.
constexpr size_t kTextStart = 1024;

}  // namespace

DocStreams BuildDocStreams(const DocDocument& doc) {
  DocStreams s;
  std::vector<uint8_t>& w = s.wordDocument;
  w.assign(kTextStart, 0);
  w[0] = 0xEC;
  w[1] = 0xA5;
  w[2] = uint8_t(doc.nFib);
  w[3] = uint8_t(doc.nFib >> 8);
  w[10] = uint8_t(doc.flags);
  w[11] = uint8_t(doc.flags >> 8);
  w[32] = kCsw;
  // csw takes 2 bytes after the 32-byte base, so cslw sits at 34 + 28 = 62, cbRgFcLcb at 62 + 2 +
  // 88 = 152, and fcClx at 152 + 2 + 264 = 418, which is pair 33 counting from zero.
  size_t cslwAt = 34 + 2 * kCsw;
  w[cslwAt] = kCslw;
  size_t cbAt = cslwAt + 2 + 4 * kCslw;
  w[cbAt] = kCbRgFcLcb;
  s.fcClxOffset = cbAt + 2 + 264;

  std::vector<uint32_t> cps{0}, fcs;
  for (const DocPiece& piece : doc.pieces) {
    size_t offset = w.size();
    if (piece.eightBit) {
      for (char16_t u : piece.text) w.push_back(uint8_t(u));
      // An 8-bit piece stores its byte offset doubled with bit 30 set; offset 1,024 becomes 2,048
      // | 0x40000000.
      fcs.push_back(uint32_t(offset * 2) | 0x40000000);
    } else {
      for (char16_t u : piece.text) PutU16(w, u);
      fcs.push_back(uint32_t(offset));
    }
    // CPs are cumulative: pieces of 3 and 5 characters give {0, 3, 8}.
    cps.push_back(cps.back() + uint32_t(piece.text.size()));
  }

  std::vector<uint8_t>& t = s.table;
  // Filler bytes keep the Clx from starting at offset 0.
  t.assign(64, 0xEE);  // other table data before the Clx
  size_t fcClx = t.size();
  t.insert(t.end(), doc.clxPrefix.begin(), doc.clxPrefix.end());
  s.pcdtOffset = t.size();
  t.push_back(2);
  // The block length covers n+1 CPs and n 8-byte descriptors: 2 pieces give 12 + 16 = 28.
  PutU32(t, uint32_t(4 * cps.size() + 8 * fcs.size()));
  for (uint32_t cp : cps) PutU32(t, cp);
  for (uint32_t fc : fcs) {
    PutU16(t, 0);
    PutU32(t, fc);
    PutU16(t, 0);
  }
  StoreU32(w.data() + s.fcClxOffset, uint32_t(fcClx));
  // lcbClx covers the prefix blocks as well as the piece table.
  StoreU32(w.data() + s.fcClxOffset + 4, uint32_t(t.size() - fcClx));
  return s;
}

Word6Stream BuildWord6Stream(const Word6Document& doc) {
  constexpr size_t kFcMin = 0x18, kFcMac = 0x1C, kCcpText = 0x34, kFcClx = 0x160, kWord6TextStart = 0x300;
  Word6Stream s;
  std::vector<uint8_t>& w = s.wordDocument;
  w.assign(kWord6TextStart, 0);
  StoreU16(w.data(), 0xA5DC);
  StoreU16(w.data() + 2, 104);
  StoreU16(w.data() + 6, doc.lid);
  StoreU16(w.data() + 10, uint16_t(doc.flags | (doc.pieceTable ? 0x0004 : 0)));  // fComplex: the text is in pieces
  s.fcClxOffset = kFcClx;
  // The pieces lie in the stream last to first, so only the piece table puts them in order.
  std::vector<uint32_t> offsets(doc.pieces.size());
  // Writing the last piece first and recording each piece's offset means stream order differs from
  // text order; with pieces "ab" and "cd", "cd" lands at 0x300 and "ab" at 0x302.
  for (size_t i = doc.pieces.size(); i-- > 0;) {
    offsets[i] = uint32_t(w.size());
    w.insert(w.end(), doc.pieces[i].begin(), doc.pieces[i].end());
  }
  // fcMin to fcMac spans all piece bytes, which a reader without a Clx takes as the text.
  uint32_t textLength = uint32_t(w.size() - kWord6TextStart);
  StoreU32(w.data() + kFcMin, uint32_t(kWord6TextStart));
  StoreU32(w.data() + kFcMac, uint32_t(w.size()));
  StoreU32(w.data() + kCcpText, textLength);
  if (doc.pieceTable) {
    size_t fcClx = w.size();
    w.insert(w.end(), {1, 1, 0, 0x55});  // a property block before the piece table
    w.push_back(2);
    PutU32(w, uint32_t(4 * (doc.pieces.size() + 1) + 8 * doc.pieces.size()));
    uint32_t cp = 0;
    PutU32(w, cp);
    // Stores each piece's end CP after the leading 0, giving n+1 values.
    for (const std::string& piece : doc.pieces) PutU32(w, cp += uint32_t(piece.size()));
    for (uint32_t offset : offsets) {
      PutU16(w, 0);
      PutU32(w, offset);
      PutU16(w, 0);
    }
    StoreU32(w.data() + kFcClx, uint32_t(fcClx));
    StoreU32(w.data() + kFcClx + 4, uint32_t(w.size() - fcClx));
  }
  // Short streams are padded to at least 1,024 bytes.
  w.resize(std::max<size_t>(w.size(), 1024), 0);
  return s;
}

std::vector<uint8_t> WriteWord6Doc(const Word6Document& doc) {
  CfbWriter cfb;
  cfb.AddStream(u"WordDocument", BuildWord6Stream(doc).wordDocument);
  return cfb.Finish();
}

std::vector<uint8_t> PackDoc(const DocStreams& streams, std::u16string_view tableName) {
  CfbWriter cfb;
  cfb.AddStream(u"WordDocument", streams.wordDocument);
  cfb.AddStream(tableName, streams.table);
  return cfb.Finish();
}

std::vector<uint8_t> WriteDoc(const DocDocument& doc) {
  // Bit 9 of the flags picks the table stream's name, so the FIB and the stream always agree.
  return PackDoc(BuildDocStreams(doc), doc.flags & 0x0200 ? u"1Table" : u"0Table");
}

}  // namespace Corvan::Testing
