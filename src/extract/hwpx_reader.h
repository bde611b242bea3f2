// HWPX documents: the section parts of the ZIP package in numeric order.
#pragma once

#include "extract/extract_types.h"
#include "extract/zip_archive.h"

namespace Corvan::Search {

// Encrypted when the manifest declares encryption data; Damaged without sections;
// Read when at least one section was read, else the outcome of the last failure.
ExtractOutcome ReadHwpx(const ZipArchive& archive, ExtractContext& context);

}  // namespace Corvan::Search
