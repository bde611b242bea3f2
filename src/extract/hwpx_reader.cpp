/*
 * Reads HWPX ZIP packages: it first checks the manifest for an encryption marker, then feeds each
 * numbered Contents/section part to ReadParagraphPart with the HWPX element table. One buffer
 * serves the manifest and every section in turn. Section failures are only remembered, so a single
 * readable section makes the result Read.
 */
#include "extract/hwpx_reader.h"

#include <string_view>
#include <vector>

#include "extract/paragraph_entry.h"

namespace Corvan::Search {
namespace {

// This is a substring search, not an XML parse. A manifest that is missing, unreadable or too
// large counts as no encryption, and reading goes on.
bool ManifestDeclaresEncryption(const ZipArchive& archive, const ExtractContext& context,
                                std::vector<uint8_t>& buffer) {
  const ZipEntry* manifest = archive.Find("META-INF/manifest.xml");
  if (!manifest || archive.ReadEntry(*manifest, context.limits.maxPartBytes, buffer) != ZipReadResult::Ok) {
    return false;
  }
  std::string_view text(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  return text.find("encryption-data") != text.npos;
}

}  // namespace

ExtractOutcome ReadHwpx(const ZipArchive& archive, ExtractContext& context) {
  std::vector<uint8_t> buffer;
  if (ManifestDeclaresEncryption(archive, context, buffer)) return ExtractOutcome::Encrypted;
  std::vector<const ZipEntry*> sections = archive.ListNumbered("Contents/section", ".xml");
  if (sections.empty()) return ExtractOutcome::Damaged;
  bool anyRead = false;
  ExtractOutcome lastFailure = ExtractOutcome::Damaged;
  for (const ZipEntry* section : sections) {
    // Checked before each part, so no section is read once the sink is full.
    if (context.sink.IsFull()) break;
    ZipReadResult result = ReadParagraphPart(archive, *section, HwpxElements(), context, buffer);
    if (result == ZipReadResult::Ok) {
      anyRead = true;
    } else {
      // Later failures overwrite earlier ones, so the last failing section decides when none was
      // read.
      lastFailure = OutcomeOf(result);
    }
  }
  return anyRead ? ExtractOutcome::Read : lastFailure;
}

}  // namespace Corvan::Search
