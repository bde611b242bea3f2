// ZipArchive on arbitrary bytes: open, look up, list and read every entry.
#include "extract/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvan::Search;
  auto zip = ZipArchive::Open({data, size});
  if (!zip) return 0;
  zip->Find("word/document.xml");
  zip->ListNumbered("ppt/slides/slide", ".xml");
  std::vector<uint8_t> out;
  for (const ZipEntry& entry : zip->Entries()) zip->ReadEntry(entry, 64u << 20, out);
  return 0;
}
