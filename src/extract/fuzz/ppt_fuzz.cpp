// PPT: the input is the "PowerPoint Document" record stream.
#include <algorithm>

#include "extract/fuzz/binary_fuzz.h"
#include "extract/ppt_reader.h"
#include "testing/cfb_writer.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Testing::CfbWriter writer;
  writer.AddStream(u"PowerPoint Document", Bytes(data, size));
  std::vector<uint8_t> bytes = writer.Finish();
  if (auto file = CompoundFile::Open(bytes)) Fuzz::RunReader(*file, ReadPpt);
  return 0;
}
