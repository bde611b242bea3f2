// The PDF reader on whole files (seeded with documents from the test-side writer and
// LibreOffice): qpdf's parsing and repair, then our text layer.
#include "extract/fuzz/binary_fuzz.h"
#include "extract/pdf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvan::Search;
  ExtractLimits limits = Fuzz::Limits();
  std::u16string text;
  TextSink sink(text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  ReadPdf({data, size}, context);
  return 0;
}
