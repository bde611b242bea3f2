// PowerPoint presentations in their XML form: the slides in slide-number order,
// then the speaker notes.
#pragma once

#include "extract/extract_types.h"
#include "extract/zip_archive.h"

namespace Corvan::Search {

// Damaged only when there is neither a slide nor a presentation part; slides and
// notes that fail to read are skipped.
ExtractOutcome ReadPptx(const ZipArchive& archive, ExtractContext& context);

}  // namespace Corvan::Search
