/*
 * Writes HWP records and whole compound-file HWP documents for tests. Each record gets a packed
 * header of tag, level and size. The paragraph and table helpers emit record runs whose levels
 * nest controls under paragraphs. WriteHwp adds the header, DocInfo, section and preview streams
 * to a version 3 CfbWriter, deflating DocInfo and sections when property bit 0 is set.
 */
#include "testing/hwp_writer.h"

#include <libdeflate.h>

#include "testing/cfb_writer.h"

namespace Corvan::Testing {
namespace {

// Writes the units as UTF-16LE with no terminator.
std::vector<uint8_t> Utf16Le(std::u16string_view units) {
  std::vector<uint8_t> out;
  for (char16_t u : units) PutU16(out, u);
  return out;
}

}  // namespace

void PutHwpRecord(std::vector<uint8_t>& out, uint16_t tag, uint16_t level, Bytes payload, bool extended) {
  // The tag takes the low 10 bits, the level the next 10 and the size the top 12; tag 67 at level
  // 1 with 10 bytes gives 67 | 1<<10 | 10<<20.
  uint32_t header = uint32_t(tag & 0x3FF) | (uint32_t(level & 0x3FF) << 10);
  // A size field of 0xFFF means a 32-bit size follows, so a payload of exactly 0xFFF bytes must
  // also use this form.
  if (extended || payload.size() >= 0xFFF) {
    PutU32(out, header | (0xFFFu << 20));
    PutU32(out, uint32_t(payload.size()));
  } else {
    PutU32(out, header | (uint32_t(payload.size()) << 20));
  }
  out.insert(out.end(), payload.begin(), payload.end());
}

std::u16string HwpControl(char16_t code, const char (&id)[5]) {
  // The control id: its four letters, the first in the high byte, as a little-endian u32.
  uint32_t v =
      uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 | uint8_t(id[3]);
  // Eight units: the code, the low and high halves of the id, four zeros, and the code again.
  return {code, char16_t(v & 0xFFFF), char16_t(v >> 16), 0, 0, 0, 0, code};
}

std::u16string HwpTab() { return {9, 0x0FA0, 0, 0x0101, 0x2020, 0x2020, 0x2020, 9}; }

void PutHwpParagraph(std::vector<uint8_t>& out, uint16_t level, std::u16string_view units) {
  std::vector<uint8_t> header(22, 0);
  // Only the unit count is set; the other 18 bytes stay zero.
  StoreU32(header.data(), uint32_t(units.size()));
  PutHwpRecord(out, HwpTag::kParaHeader, level, header);
  // The text and shape records nest one level below the header.
  PutHwpRecord(out, HwpTag::kParaText, level + 1, Utf16Le(units));
  std::vector<uint8_t> shape(8, 0);
  PutHwpRecord(out, HwpTag::kParaCharShape, level + 1, shape);
}

void PutHwpTable(std::vector<uint8_t>& out, uint16_t level, std::u16string_view before,
                 const std::vector<std::u16string>& cells) {
  std::u16string units(before);
  units += HwpControl(11, "tbl ");
  units += u'\r';
  PutHwpParagraph(out, level, units);
  // The same four letters as in HwpControl, stored little-endian, so the bytes appear reversed.
  std::vector<uint8_t> ctrl = {' ', 'l', 'b', 't', 0, 0, 0, 0};
  PutHwpRecord(out, HwpTag::kCtrlHeader, level + 1, ctrl);
  std::vector<uint8_t> table(30, 0);
  PutHwpRecord(out, HwpTag::kTable, level + 2, table);
  // Each cell gets a list header and a paragraph two levels below the table paragraph, with a
  // carriage return appended.
  for (const std::u16string& cell : cells) {
    std::vector<uint8_t> list(34, 0);
    list[0] = 1;
    PutHwpRecord(out, HwpTag::kListHeader, level + 2, list);
    PutHwpParagraph(out, level + 2, cell + u'\r');
  }
}

std::vector<uint8_t> RawDeflate(Bytes data) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
  // Shrinks the buffer to the compressed length libdeflate reports.
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

std::vector<uint8_t> WriteHwp(const HwpDocument& doc) {
  CfbWriter w(3);
  std::vector<uint8_t> header(256, 0);
  const char signature[] = "HWP Document File";
  // Copies the 17 signature characters without a terminator; the rest of the header stays zero.
  std::copy(signature, signature + 17, header.begin());
  StoreU32(header.data() + 32, 0x05000300);  // version 5.0.3.0
  header[36] = doc.properties;
  w.AddStream(u"FileHeader", header);
  std::vector<uint8_t> docInfo;
  PutHwpRecord(docInfo, 16, 0, std::vector<uint8_t>(26, 0));
  w.AddStream(u"DocInfo", doc.properties & 1 ? RawDeflate(docInfo) : docInfo);
  // Section paths still create the "BodyText" storage through CfbWriter, so false omits it only
  // when there are no sections.
  if (doc.bodyText) w.AddStorage(u"BodyText");
  for (const auto& [name, records] : doc.sections) {
    w.AddStream(u"BodyText/" + name, doc.properties & 1 ? RawDeflate(records) : records);
  }
  // The preview text is stored uncompressed whatever the properties are.
  if (doc.previewText) w.AddStream(u"PrvText", Utf16Le(*doc.previewText));
  return w.Finish();
}

}  // namespace Corvan::Testing
