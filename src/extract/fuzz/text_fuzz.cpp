// Plain-text decoding: the binary test, the UTF-16 guess and every decoder.
#include <string>

#include "extract/text_decode.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvan::Search;
  Corvan::Bytes bytes(data, size);
  // The result is not used; the call is made only to run the check on every input.
  LooksBinary(bytes);
  ExtractLimits limits;
  limits.maxTextUnits = 1 << 20;
  std::u16string text;
  TextSink sink(text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  DecodeText(bytes, context);
  // The code pages are UTF-8, Windows Western, Korean and Japanese.
  for (uint32_t codePage : {65001u, 1252u, 949u, 932u}) {
    std::u16string converted;
    TextSink codePageSink(converted, 1 << 20);
    DecodeMultiByte(codePage, bytes, codePageSink);
  }
  std::u16string wide;
  TextSink wideSink(wide, 1 << 20);
  // The input's parity picks the second argument, so both values are reached.
  DecodeUtf16(bytes, size % 2, wideSink);
  return 0;
}
