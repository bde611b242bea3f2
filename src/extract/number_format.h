// Spreadsheet number formatting shared by the XLSX and XLS readers: how a cell
// format's code is classified, dates from serial numbers, digit patterns such as
// postal codes, and the general rendering of a stored double.
//
// Pure functions, callable from any thread. CellFormats is per workbook and is used
// by one thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Corvan::Search {

// How a number in a cell with a given format is written as text.
enum class CellStyleKind : uint8_t {
  Plain = 0,         // as stored
  Date = 1,          // yyyy-mm-dd
  DateTime = 2,      // yyyy-mm-dd hh:mm
  DigitPattern = 3,  // whole numbers through the format's 0 placeholders
};

// Classifies a number format by its id (built-in date ids win) and its code.
CellStyleKind ClassifyNumberFormat(uint32_t formatId, std::u16string_view code);

// The date of a spreadsheet serial number (25569 is 1970-01-01), with hours and
// minutes when `withTime`. Empty when the serial is below 1, at or past 2958466
// (10000-01-01), or not a number.
std::u16string FormatSerialDate(double serial, bool withTime);

// Writes a string of decimal digits through the first section of a format code:
// each '0' takes a digit from the right (or '0' when they run out), other characters,
// quoted text and '\'-escaped characters are written as they are, [...] is dropped,
// and digits left over go in front. "000-0000" makes 1234567 into 123-4567.
std::u16string ApplyDigitPattern(std::u16string_view code, std::u16string_view digits);

// The general rendering of a double: nothing for infinities and NaN, all the decimal
// digits of a whole number up to 2^53 in magnitude, otherwise 15 significant digits
// without trailing zeros (scientific for very large or small magnitudes), as
// spreadsheets show their numbers (doc/extraction.md).
std::u16string FormatGeneralNumber(double value);

// The number formats of one workbook: format codes by id, and the cell formats in
// the order the workbook lists them (a cell refers to one by its index).
class CellFormats {
 public:
  // Defines (or redefines) the code of format `formatId`.
  void DefineFormat(uint32_t formatId, std::u16string code);
  // Appends a cell format using format `formatId`, classified once here.
  void AddCellFormat(uint32_t formatId);

  size_t size() const { return cells_.size(); }
  // Plain and an empty code for an index past the end.
  CellStyleKind KindAt(size_t index) const { return index < cells_.size() ? cells_[index].kind : CellStyleKind::Plain; }
  std::u16string_view CodeAt(size_t index) const {
    return index < cells_.size() ? std::u16string_view(codes_[cells_[index].code]) : std::u16string_view();
  }

 private:
  // Cell formats refer to their code by index and share its classification, so a
  // workbook with very many cell formats on a long code holds one copy of it and
  // classifies it once.
  struct Defined {
    uint32_t code = 0;
    bool classified = false;
    CellStyleKind kind = CellStyleKind::Plain;
  };
  struct Cell {
    CellStyleKind kind;
    uint32_t code;
  };
  std::vector<std::u16string> codes_{std::u16string()};  // index 0: no code
  std::map<uint32_t, Defined> byId_;
  std::vector<Cell> cells_;
};

}  // namespace Corvan::Search
