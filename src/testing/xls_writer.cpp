/*
 * Writes Excel 97 binary workbook streams. Every record goes through PutBiffRecord; XlString and
 * PutSst encode strings, choosing one byte per character when every unit fits; the cell helpers
 * build one record each from a shared row, column and format header. BuildWorkbookStream lays out
 * the globals then each sheet's cells from an XlsWorkbook, and PackXls stores the stream in a
 * compound file.
 */
#include "testing/xls_writer.h"

#include <algorithm>
#include <cstring>

#include "testing/cfb_writer.h"

namespace Corvan::Testing {
namespace {

// True when every unit is below 256, so the string can be stored one byte per character.
bool Narrow(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t u) { return u < 256; });
}

void PutChars(std::vector<uint8_t>& out, std::u16string_view s, bool wide) {
  for (char16_t u : s) wide ? PutU16(out, u) : PutU8(out, uint8_t(u));
}

// The row, column and format-index header every cell record here starts with.
std::vector<uint8_t> CellHeader(uint16_t row, uint16_t col, uint16_t ixfe) {
  std::vector<uint8_t> p;
  PutU16(p, row);
  PutU16(p, col);
  PutU16(p, ixfe);
  return p;
}

// Copies the double's bit pattern, which is what the record stores.
void PutDouble(std::vector<uint8_t>& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU64(out, bits);
}

}  // namespace

// The length field holds 16 bits, so the payload must stay under 65536 bytes.
void PutBiffRecord(std::vector<uint8_t>& out, uint16_t type, Bytes payload) {
  PutU16(out, type);
  PutU16(out, uint16_t(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}

// The count is in UTF-16 units, not bytes, and the option byte is 1 when 16-bit characters follow.
std::vector<uint8_t> XlString(std::u16string_view text, bool wideCount) {
  std::vector<uint8_t> out;
  wideCount ? PutU16(out, uint16_t(text.size())) : PutU8(out, uint8_t(text.size()));
  bool wide = !Narrow(text);
  PutU8(out, wide ? 1 : 0);
  PutChars(out, text, wide);
  return out;
}

std::vector<uint8_t> BofPayload(uint16_t version, uint16_t substreamType) {
  std::vector<uint8_t> p;
  PutU16(p, version);
  PutU16(p, substreamType);
  PutU16(p, 0x0DBB);  // build
  PutU16(p, 0x07CC);  // year
  PutU32(p, 0);
  PutU32(p, 0x06);
  return p;
}

// The SST payload opens with two 32-bit counts, both set to the number of strings given.
void PutSst(std::vector<uint8_t>& out, const std::vector<std::u16string>& strings, size_t maxPayload) {
  std::vector<std::vector<uint8_t>> records(1);
  PutU32(records[0], uint32_t(strings.size()));
  PutU32(records[0], uint32_t(strings.size()));
  auto room = [&] { return maxPayload - records.back().size(); };
  for (const std::u16string& s : strings) {
    // The 3 bytes are the 16-bit count and the option byte.
    if (room() < 3) records.emplace_back();  // a string's header is never split
    std::u16string_view rest = s;
    bool first = true;
    // The first piece carries the count; each piece after it starts a CONTINUE record with only
    // its own option byte.
    while (first || !rest.empty()) {
      if (!first) {
        records.emplace_back();
      }
      size_t space = room() - (first ? 3 : 1);
      // A piece is 8-bit if the next `space` units all fit a byte, else 16-bit with half as many
      // units; e.g. with maxPayload 20, 12 bytes left and 15 narrow units, 9 go here and 6 in a
      // CONTINUE.
      size_t narrow = std::min(rest.size(), space);
      bool wide = !Narrow(rest.substr(0, narrow));
      size_t take = wide ? std::min(rest.size(), space / 2) : narrow;
      std::vector<uint8_t>& r = records.back();
      if (first) PutU16(r, uint16_t(s.size()));
      PutU8(r, wide ? 1 : 0);
      PutChars(r, rest.substr(0, take), wide);
      rest.remove_prefix(take);
      first = false;
    }
  }
  // Only the first record is the SST; each later one is a CONTINUE.
  for (size_t i = 0; i < records.size(); ++i)
    PutBiffRecord(out, i == 0 ? XlsType::kSst : XlsType::kContinue, records[i]);
}

void PutLabelSst(std::vector<uint8_t>& out, uint16_t row, uint16_t col, uint32_t isst, uint16_t ixfe) {
  std::vector<uint8_t> p = CellHeader(row, col, ixfe);
  PutU32(p, isst);
  PutBiffRecord(out, XlsType::kLabelSst, p);
}

void PutLabel(std::vector<uint8_t>& out, uint16_t row, uint16_t col, std::u16string_view text, uint16_t ixfe) {
  std::vector<uint8_t> p = CellHeader(row, col, ixfe), s = XlString(text);
  p.insert(p.end(), s.begin(), s.end());
  PutBiffRecord(out, XlsType::kLabel, p);
}

void PutNumber(std::vector<uint8_t>& out, uint16_t row, uint16_t col, double value, uint16_t ixfe) {
  std::vector<uint8_t> p = CellHeader(row, col, ixfe);
  PutDouble(p, value);
  PutBiffRecord(out, XlsType::kNumber, p);
}

void PutRk(std::vector<uint8_t>& out, uint16_t row, uint16_t col, uint32_t rk, uint16_t ixfe) {
  std::vector<uint8_t> p = CellHeader(row, col, ixfe);
  PutU32(p, rk);
  PutBiffRecord(out, XlsType::kRk, p);
}

// After the (format, RK) pairs comes the last column, firstCol plus the count minus one; e.g.
// three cells from column 2 end at 4.
void PutMulRk(std::vector<uint8_t>& out, uint16_t row, uint16_t firstCol,
              const std::vector<std::pair<uint16_t, uint32_t>>& ixfeAndRk) {
  std::vector<uint8_t> p;
  PutU16(p, row);
  PutU16(p, firstCol);
  for (const auto& [ixfe, rk] : ixfeAndRk) {
    PutU16(p, ixfe);
    PutU32(p, rk);
  }
  PutU16(p, uint16_t(firstCol + ixfeAndRk.size() - 1));
  PutBiffRecord(out, XlsType::kMulRk, p);
}

// The cached value is stored before a fixed formula that does not depend on it.
void PutFormula(std::vector<uint8_t>& out, uint16_t row, uint16_t col, double cachedValue, uint16_t ixfe) {
  std::vector<uint8_t> p = CellHeader(row, col, ixfe);
  PutDouble(p, cachedValue);
  PutU16(p, 0);                                       // flags
  PutU32(p, 0);                                       // chn
  std::vector<uint8_t> formula = {3, 0, 0x1E, 1, 0};  // cce, then "1" as an integer token
  p.insert(p.end(), formula.begin(), formula.end());
  PutBiffRecord(out, XlsType::kFormula, p);
}

// Globals come first (BOF, FILEPASS when set, FORMAT, XF, BOUNDSHEET, SST when there are strings,
// EOF), then each sheet's BOF, cells and EOF in order.
std::vector<uint8_t> BuildWorkbookStream(const XlsWorkbook& book) {
  std::vector<uint8_t> out;
  PutBiffRecord(out, XlsType::kBof, BofPayload());
  // FILEPASS is 54 zero bytes, there only to mark the workbook as encrypted.
  if (book.filePass) PutBiffRecord(out, XlsType::kFilePass, std::vector<uint8_t>(54, 0));
  for (const auto& [id, code] : book.formats) {
    std::vector<uint8_t> p;
    PutU16(p, id);
    std::vector<uint8_t> s = XlString(code);
    p.insert(p.end(), s.begin(), s.end());
    PutBiffRecord(out, XlsType::kFormat, p);
  }
  for (uint16_t id : book.cellFormats) {
    // XF records are 20 zero bytes except the format id, low byte first at offset 2.
    std::vector<uint8_t> p(20, 0);
    p[2] = uint8_t(id);
    p[3] = uint8_t(id >> 8);
    PutBiffRecord(out, XlsType::kXf, p);
  }
  for (const XlsSheet& sheet : book.sheets) {
    // BOUNDSHEET has six zero bytes before the name, whose count is 8 bits.
    std::vector<uint8_t> p(6, 0);
    std::vector<uint8_t> s = XlString(sheet.name, false);
    p.insert(p.end(), s.begin(), s.end());
    PutBiffRecord(out, XlsType::kBoundSheet, p);
  }
  if (!book.sharedStrings.empty()) PutSst(out, book.sharedStrings, book.sstMaxPayload);
  PutBiffRecord(out, XlsType::kEof, {});
  for (const XlsSheet& sheet : book.sheets) {
    PutBiffRecord(out, XlsType::kBof, BofPayload(0x0600, 0x0010));
    out.insert(out.end(), sheet.cells.begin(), sheet.cells.end());
    PutBiffRecord(out, XlsType::kEof, {});
  }
  return out;
}

std::vector<uint8_t> PackXls(Bytes workbookStream, std::u16string_view streamName) {
  CfbWriter cfb;
  cfb.AddStream(streamName, workbookStream);
  return cfb.Finish();
}

std::vector<uint8_t> WriteXls(const XlsWorkbook& book) { return PackXls(BuildWorkbookStream(book)); }

}  // namespace Corvan::Testing
