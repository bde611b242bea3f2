// PDF documents: qpdf reads the file structure (repairing a damaged cross-reference
// table, opening object streams, decoding filters, decrypting documents whose user
// password is empty); the text of each page, its annotations and its form fields
// comes from our own text layer (pdf_content.h). Stateless; callable from any thread.
#pragma once

#include "base/bytes.h"
#include "extract/extract_types.h"

namespace Corvan::Search {

// True when "%PDF-" occurs within the first 1,024 bytes.
bool HasPdfSignature(Bytes bytes);

// Reads the text of the PDF in `bytes` into the context's sink. NotReadable without
// the signature, Encrypted when a user password is needed, Damaged when the file
// cannot be repaired into a page tree, TooLarge when a stream decodes past the part
// limit; otherwise Read (with no text for pages that are only images).
ExtractOutcome ReadPdf(Bytes bytes, ExtractContext& context);

}  // namespace Corvan::Search
