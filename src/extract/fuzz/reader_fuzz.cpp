// One format reader on a package whose parts come from the input (see fuzz_parts.h).
// Built once per reader with CORVAN_FUZZ_READER set to its number below.
#include <optional>

#include "extract/docx_reader.h"
#include "extract/fuzz/fuzz_parts.h"
#include "extract/hwpx_reader.h"
#include "extract/pptx_reader.h"
#include "extract/xlsx_reader.h"

namespace {

using namespace Corvan::Search;

// Pairs a reader with the part names that the fuzz input is spread over.
struct Reader {
  ExtractOutcome (*read)(const ZipArchive&, ExtractContext&);
  std::vector<std::string> parts;
};

const Reader& TheReader() {
  // The array is static, so it is built once across fuzz iterations; CORVAN_FUZZ_READER indexes it
  // as 0 DOCX, 1 PPTX, 2 XLSX and 3 HWPX.
  static const Reader readers[] = {
      {ReadDocx,
       {"word/document.xml", "word/header1.xml", "word/footer1.xml", "word/footnotes.xml", "word/comments.xml"}},
      {ReadPptx, {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml", "ppt/notesSlides/notesSlide1.xml"}},
      {ReadXlsx,
       {"xl/styles.xml", "xl/sharedStrings.xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml",
        "xl/worksheets/sheet2.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet.xml"}},
      {ReadHwpx, {"Contents/section0.xml", "META-INF/manifest.xml", "Contents/section1.xml"}},
  };
  return readers[CORVAN_FUZZ_READER];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Reader& reader = TheReader();
  std::vector<uint8_t> package = Corvan::Search::Fuzz::PackageOfParts(data, size, reader.parts);
  std::optional<ZipArchive> zip = ZipArchive::Open(package);
  // Inputs that do not yield an openable package are ignored.
  if (!zip) return 0;
  ExtractLimits limits;
  // 1<<20 is 1,048,576 units, which bounds each run's text; the other limits keep their defaults.
  limits.maxTextUnits = 1 << 20;
  std::u16string text;
  TextSink sink(text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  reader.read(*zip, context);
  return 0;
}
