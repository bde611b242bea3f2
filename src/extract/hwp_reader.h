// Text of Hancom HWP documents (version 5 binary format): the paragraph text records
// of the "BodyText" sections, one paragraph per line, or the stored preview text of a
// distribution document, whose body is encrypted.
#pragma once

#include "extract/compound_file.h"
#include "extract/extract_types.h"

namespace Corvan::Search {

// Writes the document's text into ctx.sink. Damaged when the file header or every
// section is unusable, Encrypted for password-protected documents and for
// distribution documents without a usable preview, TooLarge when every section
// inflates past the part limit. Sections that fail while others read are left out.
ExtractOutcome ReadHwp(const CompoundFile& file, ExtractContext& ctx);

}  // namespace Corvan::Search
