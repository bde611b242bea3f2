// Text of PowerPoint 97 and later binary presentations: every text atom of the
// record tree in the "PowerPoint Document" stream, in stored order (slides, notes and
// the placeholder texts of masters alike), each as its own lines.
#pragma once

#include "extract/compound_file.h"
#include "extract/extract_types.h"

namespace Corvan::Search {

// Writes the presentation's text into ctx.sink. Encrypted when the file has an
// "EncryptedSummary" entry or a cryptographic session record within 32 levels;
// Damaged when the document stream is missing; TooLarge when it exceeds the part
// limit.
ExtractOutcome ReadPpt(const CompoundFile& file, ExtractContext& ctx);

}  // namespace Corvan::Search
