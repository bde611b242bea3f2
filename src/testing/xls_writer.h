// Test-side writer of Excel 97 binary workbooks: BIFF8 records, strings, the shared
// string table split over CONTINUE records, cell records, and a "Workbook" stream
// with globals and sheets inside a compound file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Testing {

namespace XlsType {
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kShrFmla = 0x04BC;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kBoolErr = 0x0205;
}  // namespace XlsType

void PutBiffRecord(std::vector<uint8_t>& out, uint16_t type, Bytes payload);
// Count (16 or 8 bits), option byte, characters: 8-bit when every unit is below 256.
std::vector<uint8_t> XlString(std::u16string_view text, bool wideCount = true);
std::vector<uint8_t> BofPayload(uint16_t version = 0x0600, uint16_t substreamType = 0x0005);

// The SST record and as many CONTINUE records as needed, no payload above
// `maxPayload` bytes. A string's characters that cross a record boundary go on after
// an option byte chosen for the characters that follow (8-bit when they allow it).
void PutSst(std::vector<uint8_t>& out, const std::vector<std::u16string>& strings, size_t maxPayload = 8224);

// Cell records.
void PutLabelSst(std::vector<uint8_t>& out, uint16_t row, uint16_t col, uint32_t isst, uint16_t ixfe = 0);
void PutLabel(std::vector<uint8_t>& out, uint16_t row, uint16_t col, std::u16string_view text, uint16_t ixfe = 0);
void PutNumber(std::vector<uint8_t>& out, uint16_t row, uint16_t col, double value, uint16_t ixfe = 0);
void PutRk(std::vector<uint8_t>& out, uint16_t row, uint16_t col, uint32_t rk, uint16_t ixfe = 0);
void PutMulRk(std::vector<uint8_t>& out, uint16_t row, uint16_t firstCol,
              const std::vector<std::pair<uint16_t, uint32_t>>& ixfeAndRk);
void PutFormula(std::vector<uint8_t>& out, uint16_t row, uint16_t col, double cachedValue, uint16_t ixfe = 0);

struct XlsSheet {
  std::u16string name;
  std::vector<uint8_t> cells;  // cell records between the sheet's BOF and EOF
};

struct XlsWorkbook {
  std::vector<std::pair<uint16_t, std::u16string>> formats;  // FORMAT records: id, code
  std::vector<uint16_t> cellFormats;                         // XF records: format id of each
  std::vector<std::u16string> sharedStrings;
  std::vector<XlsSheet> sheets;
  bool filePass = false;
  size_t sstMaxPayload = 8224;
};

std::vector<uint8_t> BuildWorkbookStream(const XlsWorkbook& book);
// A compound file with the stream under `streamName`.
std::vector<uint8_t> PackXls(Bytes workbookStream, std::u16string_view streamName = u"Workbook");
std::vector<uint8_t> WriteXls(const XlsWorkbook& book);

}  // namespace Corvan::Testing
