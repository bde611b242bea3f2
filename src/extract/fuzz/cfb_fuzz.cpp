// Whole files: the compound file reader, then every binary reader on what opened.
#include "extract/doc_reader.h"
#include "extract/fuzz/binary_fuzz.h"
#include "extract/hwp_reader.h"
#include "extract/ppt_reader.h"
#include "extract/xls_reader.h"

using namespace Corvan::Search;

// Walks every directory entry, listing its children and reading its stream up to 1 MiB into one
// reused buffer, then runs all four binary readers on the same opened file. Inputs that do not
// open are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = CompoundFile::Open({data, size});
  if (!file) return 0;
  std::vector<uint8_t> stream;
  for (uint32_t i = 0; i < file->Entries().size(); ++i) {
    file->Children(i);
    file->ReadStream(i, 1u << 20, stream);
  }
  file->Find(u"BodyText/Section0");
  Fuzz::RunReader(*file, ReadHwp);
  Fuzz::RunReader(*file, ReadDoc);
  Fuzz::RunReader(*file, ReadXls);
  Fuzz::RunReader(*file, ReadPpt);
  return 0;
}
