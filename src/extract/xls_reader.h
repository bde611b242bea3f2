// Text of Excel 97 and later binary workbooks: the sheet names, then every sheet's
// cells, one line per row with TABs between cells. Numbers are written as the
// workbook's cell formats say, with the same rules as the XML form: dates as
// ISO-style dates, digit patterns applied, other numbers in shortest exact form.
#pragma once

#include <string>

#include "extract/compound_file.h"
#include "extract/extract_types.h"
#include "extract/number_format.h"

namespace Corvan::Search {

// Writes the workbook's text into ctx.sink. NotReadable for workbooks older than
// BIFF8 (Excel 5/95); Encrypted for password-protected ones; Damaged when the
// "Workbook" stream is missing or does not begin with a BOF record; TooLarge when it
// exceeds the part limit. Truncated records and bad strings end or skip reading.
ExtractOutcome ReadXls(const CompoundFile& file, ExtractContext& ctx);

// The text of a number in a cell whose cell format (XF) index is `ixfe`.
std::u16string FormatXlsNumber(double value, size_t ixfe, const CellFormats& formats);

}  // namespace Corvan::Search
