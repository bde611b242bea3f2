// HWP section streams: the first byte is the document's property byte (compressed,
// password, distribution), the rest one section's records (deflated when flagged).
#include <algorithm>

#include "extract/fuzz/binary_fuzz.h"
#include "extract/hwp_reader.h"
#include "testing/cfb_writer.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> header(256, 0);
  std::copy_n("HWP Document File", 17, header.begin());
  header[36] = data[0];
  Testing::CfbWriter writer;
  writer.AddStream(u"FileHeader", header);
  writer.AddStream(u"BodyText/Section0", Bytes(data + 1, size - 1));
  writer.AddStream(u"PrvText", Bytes(data + 1, size - 1));
  std::vector<uint8_t> bytes = writer.Finish();
  if (auto file = CompoundFile::Open(bytes)) Fuzz::RunReader(*file, ReadHwp);
  return 0;
}
