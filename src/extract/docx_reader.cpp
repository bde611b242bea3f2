/*
 * Reads a Word XML package into one sink, sharing one scratch buffer across parts. The main
 * document part must exist and read cleanly. Numbered headers, then numbered footers, then
 * footnotes, endnotes and comments follow in that order, and reading stops as soon as the sink is
 * full.
 */
#include "extract/docx_reader.h"

#include <vector>

#include "extract/paragraph_entry.h"

namespace Corvan::Search {

ExtractOutcome ReadDocx(const ZipArchive& archive, ExtractContext& context) {
  const ElementTable& table = DocxElements();
  std::vector<uint8_t> buffer;
  const ZipEntry* main = archive.Find("word/document.xml");
  if (!main) return ExtractOutcome::Damaged;
  if (ZipReadResult r = ReadParagraphPart(archive, *main, table, context, buffer); r != ZipReadResult::Ok) {
    return OutcomeOf(r);
  }
  std::vector<const ZipEntry*> parts = archive.ListNumbered("word/header", ".xml");
  for (const ZipEntry* footer : archive.ListNumbered("word/footer", ".xml")) parts.push_back(footer);
  for (const char* name : {"word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"}) {
    if (const ZipEntry* part = archive.Find(name)) parts.push_back(part);
  }
  for (const ZipEntry* part : parts) {
    if (context.sink.IsFull()) break;
    // The result is ignored, so a failing secondary part leaves the outcome Read.
    ReadParagraphPart(archive, *part, table, context, buffer);
  }
  return ExtractOutcome::Read;
}

}  // namespace Corvan::Search
