// Word documents in their XML form: the main document part, then headers, footers,
// footnotes, endnotes and comments.
#pragma once

#include "extract/extract_types.h"
#include "extract/zip_archive.h"

namespace Corvan::Search {

// The main part decides the outcome (missing: Damaged; unreadable: its read
// failure); the other parts are skipped when they fail.
ExtractOutcome ReadDocx(const ZipArchive& archive, ExtractContext& context);

}  // namespace Corvan::Search
