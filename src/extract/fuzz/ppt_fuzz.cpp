// PPT: the input is the "PowerPoint Document" record stream.
#include "extract/fuzz/binary_fuzz.h"
#include "extract/ppt_reader.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::RunReaderOnStreams({{u"PowerPoint Document", Bytes(data, size)}}, ReadPpt);
  return 0;
}
