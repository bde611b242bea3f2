/*
 * Reads one ZIP part into the caller's reused buffer, scans its paragraph text into the context's
 * sink, then ends the line so the next part starts on its own line.
 */
#include "extract/paragraph_entry.h"

namespace Corvan::Search {

ZipReadResult ReadParagraphPart(const ZipArchive& archive, const ZipEntry& entry, const ElementTable& table,
                                ExtractContext& context, std::vector<uint8_t>& buffer) {
  ZipReadResult result = archive.ReadEntry(entry, context.limits.maxPartBytes, buffer);
  if (result != ZipReadResult::Ok) return result;
  ScanParagraphText(buffer, table, context.sink);
  context.sink.EndLine();
  return result;
}

}  // namespace Corvan::Search
