// Fuzz target: replaying arbitrary bytes as docs.log, and decoding them as a manifest.
// A replay that succeeds must leave a table whose lookups agree with its contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "index/document_log.h"
#include "index/document_table.h"
#include "index/manifest.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes bytes(data, size);
  if (auto manifest = DecodeManifest(bytes); manifest && !manifest->legacy) {
    if (DecodeManifest(EncodeManifest(*manifest)) != manifest) abort();
  }
  for (auto style : {Platform::PathStyle::Posix, Platform::PathStyle::Windows}) {
    DocumentTable table(style);
    if (!ReplayLog(bytes, table)) continue;
    int64_t live = 0;
    for (uint32_t id = 0; id < table.size(); ++id) {
      if (table.IsDeleted(id)) continue;
      ++live;
      std::optional<uint32_t> found = table.FindLive(table.PathOf(id));
      // Another live entry may share the path only if the log added it twice
      // without a delete; the table then finds one of them.
      if (!found || table.IsDeleted(*found) || !Platform::PathsEqual(table.PathOf(*found), table.PathOf(id), style)) {
        abort();
      }
    }
    if (live != table.LiveCount()) abort();
    std::vector<uint8_t> again;
    for (uint32_t id = 0; id < table.size(); ++id) AppendAddRecord(again, id, table.Entry(id), table.PathOf(id));
    DocumentTable copy(style);
    if (!ReplayLog(again, copy) || copy.size() != table.size()) abort();
  }
  return 0;
}
