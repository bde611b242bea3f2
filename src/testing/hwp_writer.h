// Test-side writer of HWP documents: section record streams (paragraphs, tables and
// other controls, the extended size form), raw DEFLATE, and the compound file around
// them with its "FileHeader", "BodyText" storage and optional "PrvText".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Testing {

namespace HwpTag {
constexpr uint16_t kParaHeader = 66;
constexpr uint16_t kParaText = 67;
constexpr uint16_t kParaCharShape = 68;
constexpr uint16_t kCtrlHeader = 71;
constexpr uint16_t kListHeader = 72;
constexpr uint16_t kTable = 77;
}  // namespace HwpTag

// Appends one record; sizes of 4,095 bytes and more (or any size when `extended`)
// use the 8-byte header whose size field is 0xFFF.
void PutHwpRecord(std::vector<uint8_t>& out, uint16_t tag, uint16_t level, Bytes payload, bool extended = false);

// Paragraph text units: an 8-unit control (code, a four-letter id, padding, code)
// such as a table (11, "tbl ") or a field start (3, "%hlk"); a tab (9 with its data).
std::u16string HwpControl(char16_t code, const char (&id)[5]);
std::u16string HwpTab();

// Stream-order records of one paragraph at `level`: header, text (UTF-16LE of
// `units`, which should end with unit 13) and a character shape record.
void PutHwpParagraph(std::vector<uint8_t>& out, uint16_t level, std::u16string_view units);

// A table control inside a paragraph at `level`: the paragraph's own text holds the
// control, then a cell list header and one paragraph per cell follow.
void PutHwpTable(std::vector<uint8_t>& out, uint16_t level, std::u16string_view before,
                 const std::vector<std::u16string>& cells);

std::vector<uint8_t> RawDeflate(Bytes data);

struct HwpDocument {
  uint8_t properties = 0x01;  // bit 0 compressed, bit 1 password, bit 2 distribution
  std::vector<std::pair<std::u16string, std::vector<uint8_t>>> sections;  // name, records
  std::optional<std::u16string> previewText;
  bool bodyText = true;  // write the "BodyText" storage
};

// The whole file; sections are deflated when bit 0 of `properties` is set.
std::vector<uint8_t> WriteHwp(const HwpDocument& doc);

}  // namespace Corvan::Testing
