// XLS: the input is the "Workbook" stream of BIFF8 records.
#include <algorithm>

#include "extract/fuzz/binary_fuzz.h"
#include "extract/xls_reader.h"
#include "testing/cfb_writer.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Testing::CfbWriter writer;
  writer.AddStream(u"Workbook", Bytes(data, size));
  std::vector<uint8_t> bytes = writer.Finish();
  if (auto file = CompoundFile::Open(bytes)) Fuzz::RunReader(*file, ReadXls);
  return 0;
}
