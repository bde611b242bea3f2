// Text of Word 97 and later binary documents: the pieces of the piece table in the
// table stream, in character-position order, with field instructions removed, field
// results kept, paragraph marks as line ends and table cell marks as TABs.
#pragma once

#include "extract/compound_file.h"
#include "extract/extract_types.h"

namespace Corvan::Search {

// Writes the document's text into ctx.sink. Damaged for a missing or malformed file
// information block, table stream or piece table; NotReadable for documents older
// than Word 97; Encrypted for encrypted or obfuscated ones; TooLarge when a required
// stream exceeds the part limit.
ExtractOutcome ReadDoc(const CompoundFile& file, ExtractContext& ctx);

}  // namespace Corvan::Search
