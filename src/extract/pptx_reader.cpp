/*
 * Lists the slide parts, then the notes-slide parts, and passes each in that order to the shared
 * paragraph reader. One byte buffer is reused for all of them.
 */
#include "extract/pptx_reader.h"

#include <vector>

#include "extract/paragraph_entry.h"

namespace Corvan::Search {

ExtractOutcome ReadPptx(const ZipArchive& archive, ExtractContext& context) {
  std::vector<const ZipEntry*> parts = archive.ListNumbered("ppt/slides/slide", ".xml");
  // A package with no slides still reads as empty text when its presentation part exists.
  if (parts.empty() && !archive.Find("ppt/presentation.xml")) return ExtractOutcome::Damaged;
  for (const ZipEntry* notes : archive.ListNumbered("ppt/notesSlides/notesSlide", ".xml")) parts.push_back(notes);
  std::vector<uint8_t> buffer;
  for (const ZipEntry* part : parts) {
    if (context.sink.IsFull()) break;
    ReadParagraphPart(archive, *part, PptxElements(), context, buffer);
  }
  return ExtractOutcome::Read;
}

}  // namespace Corvan::Search
