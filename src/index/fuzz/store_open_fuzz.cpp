// Fuzz target: an index folder with arbitrary contents. The input is cut at the
// four-byte marker "||||" into manifest.dat, docs.dat, paths.dat, text.dat, seg-1.dat
// and docs.log (the table of an index of the older form). Open must always succeed (a
// damaged index is replaced), and the opened store must serve lookups, texts, adds, a
// flush and a reopen; so must a read-only open where it succeeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/bitmap.h"
#include "index/index_store.h"
#include "platform/mem_env.h"

using namespace Corvan;
using namespace Corvan::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  Platform::MemEnv env(Platform::PathStyle::Posix);
  env.CreateFolder(u"/index");
  for (const char16_t* name : {u"/index/manifest.dat", u"/index/docs.dat", u"/index/paths.dat", u"/index/text.dat",
                               u"/index/seg-1.dat", u"/index/docs.log"}) {
    const size_t cut = rest.find("||||");
    env.PutFile(name, rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 4);
  }
  auto readAll = [](IndexStore& store) {
    std::vector<std::u16string> paths;
    {
      IndexStore::View view(store);
      const uint32_t count = std::min<uint32_t>(view.DocumentCount(), 200);
      for (uint32_t id = 0; id < count; ++id) {
        view.Text(id);
        paths.push_back(view.MakeHit(id).path);
      }
      Bitmap found(view.DocumentCount());
      view.LookupTerm("a", true, found.Words(), found.BitCount());
    }
    for (const auto& path : paths) store.LookupPath(path);
    store.ForEachDocument([](const Hit&) {});
  };
  {
    IndexStore reader(&env, Platform::PathStyle::Posix);
    if (reader.OpenReadOnly(u"/index")) readAll(reader);
  }
  IndexStore store(&env, Platform::PathStyle::Posix);
  if (!store.Open(u"/index")) abort();
  readAll(store);
  if (store.AddDocument({u"/x/new.txt", 1, 2, DocKind::Text, ExtractOutcome::Read}, u"fresh words") == kNoDocument) {
    abort();
  }
  store.Flush();
  store.Close();
  if (!store.Open(u"/index") || !store.LookupPath(u"/x/new.txt")) abort();
  return 0;
}
