// Excel workbooks in their XML form: the sheet names, then every sheet's rows, one
// line per row with a TAB between non-empty cells. Numbers are written as stored,
// as dates, or through a digit pattern, by the cell's number format.
#pragma once

#include "extract/extract_types.h"
#include "extract/zip_archive.h"

namespace Corvan::Search {

// Damaged only when there is neither a sheet nor a workbook part; every other
// failing part just gives no text.
ExtractOutcome ReadXlsx(const ZipArchive& archive, ExtractContext& context);

}  // namespace Corvan::Search
