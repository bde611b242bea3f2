// DOC streams: the first two bytes give the length of the "WordDocument" stream, the
// rest of the input after it is the table stream ("0Table" and "1Table").
#include <algorithm>

#include "extract/doc_reader.h"
#include "extract/fuzz/binary_fuzz.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = std::min<size_t>(LoadU16(data), size - 2);
  Bytes word(data + 2, split), table(data + 2 + split, size - 2 - split);
  Fuzz::RunReaderOnStreams({{u"WordDocument", word}, {u"0Table", table}, {u"1Table", table}}, ReadDoc);
  return 0;
}
