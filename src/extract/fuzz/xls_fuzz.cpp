// XLS: the input is the "Workbook" stream of BIFF8 records.
#include "extract/fuzz/binary_fuzz.h"
#include "extract/xls_reader.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::RunReaderOnStreams({{u"Workbook", Bytes(data, size)}}, ReadXls);
  return 0;
}
