// HWP section streams: the first byte is the document's property byte (compressed,
// password, distribution), the rest one section's records (deflated when flagged).
#include <algorithm>

#include "extract/fuzz/binary_fuzz.h"
#include "extract/hwp_reader.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> header(256, 0);
  std::copy_n("HWP Document File", 17, header.begin());
  header[36] = data[0];
  const Bytes section(data + 1, size - 1);
  Fuzz::RunReaderOnStreams({{u"FileHeader", header}, {u"BodyText/Section0", section}, {u"PrvText", section}}, ReadHwp);
  return 0;
}
