#include "testing/doc_writer.h"

#include "testing/cfb_writer.h"

namespace Corvan::Testing {
namespace {

// A Word 97 FIB: 14 16-bit values, 22 32-bit values, 93 offset/size pairs.
constexpr uint16_t kCsw = 14;
constexpr uint16_t kCslw = 22;
constexpr uint16_t kCbRgFcLcb = 93;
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
      fcs.push_back(uint32_t(offset * 2) | 0x40000000);
    } else {
      for (char16_t u : piece.text) PutU16(w, u);
      fcs.push_back(uint32_t(offset));
    }
    cps.push_back(cps.back() + uint32_t(piece.text.size()));
  }

  std::vector<uint8_t>& t = s.table;
  t.assign(64, 0xEE);  // other table data before the Clx
  size_t fcClx = t.size();
  t.insert(t.end(), doc.clxPrefix.begin(), doc.clxPrefix.end());
  s.pcdtOffset = t.size();
  t.push_back(2);
  PutU32(t, uint32_t(4 * cps.size() + 8 * fcs.size()));
  for (uint32_t cp : cps) PutU32(t, cp);
  for (uint32_t fc : fcs) {
    PutU16(t, 0);
    PutU32(t, fc);
    PutU16(t, 0);
  }
  StoreU32(w.data() + s.fcClxOffset, uint32_t(fcClx));
  StoreU32(w.data() + s.fcClxOffset + 4, uint32_t(t.size() - fcClx));
  return s;
}

std::vector<uint8_t> PackDoc(const DocStreams& streams, std::u16string_view tableName) {
  CfbWriter cfb;
  cfb.AddStream(u"WordDocument", streams.wordDocument);
  cfb.AddStream(tableName, streams.table);
  return cfb.Finish();
}

std::vector<uint8_t> WriteDoc(const DocDocument& doc) {
  return PackDoc(BuildDocStreams(doc), doc.flags & 0x0200 ? u"1Table" : u"0Table");
}

}  // namespace Corvan::Testing
