// DOC streams: the first two bytes give the length of the "WordDocument" stream, the
// rest of the input after it is the table stream ("0Table" and "1Table").
#include <algorithm>

#include "extract/doc_reader.h"
#include "extract/fuzz/binary_fuzz.h"
#include "testing/cfb_writer.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = std::min<size_t>(LoadU16(data), size - 2);
  Bytes word(data + 2, split), table(data + 2 + split, size - 2 - split);
  Testing::CfbWriter writer;
  writer.AddStream(u"WordDocument", word);
  writer.AddStream(u"0Table", table);
  writer.AddStream(u"1Table", table);
  std::vector<uint8_t> bytes = writer.Finish();
  if (auto file = CompoundFile::Open(bytes)) Fuzz::RunReader(*file, ReadDoc);
  return 0;
}
