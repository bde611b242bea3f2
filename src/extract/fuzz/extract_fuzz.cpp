// The dispatcher on whole files: the first byte chooses the kind the name would
// give, the rest is the file (seeded with real documents).
#include "extract/extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvan::Search;
  if (size == 0) return 0;
  DocKind kind = DocKind(data[0] % (uint8_t(DocKind::Pdf) + 1));
  ExtractLimits limits;
  limits.maxTextUnits = 1 << 20;
  std::u16string text;
  TextSink sink(text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  ExtractFromBytes({data + 1, size - 1}, &kind, context);
  return 0;
}
