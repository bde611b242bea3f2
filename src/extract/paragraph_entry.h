// The step the word-processing readers (HWPX, DOCX, PPTX) repeat for every part:
// read a ZIP entry, write its paragraph text, end the line.
#pragma once

#include <vector>

#include "extract/xml_scan.h"
#include "extract/zip_archive.h"

namespace Corvan::Search {

// Reads `entry` (at most maxPartBytes) into `buffer` and scans it with `table`.
// On failure nothing is written and the read result says why.
ZipReadResult ReadParagraphPart(const ZipArchive& archive, const ZipEntry& entry, const ElementTable& table,
                                ExtractContext& context, std::vector<uint8_t>& buffer);

}  // namespace Corvan::Search
