// Writes starting inputs for the fuzz targets: well-formed segments, logs and index
// folders, so that fuzzing begins from the formats rather than from nothing.
//   make_seeds <segment dir> <log dir> <store dir>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "index/document_log.h"
#include "index/index_store.h"
#include "index/index_test_support.h"
#include "index/manifest.h"
#include "index/segment_writer.h"
#include "platform/mem_env.h"

using namespace Corvan;
using namespace Corvan::Search;

namespace {

void Save(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Contents(Platform::MemEnv& env, std::u16string_view path) {
  std::string bytes;
  env.GetFileContents(path, &bytes);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_seeds <segment dir> <log dir> <store dir>\n");
    return 2;
  }
  Platform::MemEnv env(Platform::PathStyle::Posix);
  IndexStore store(&env, Platform::PathStyle::Posix);
  store.Open(u"/index");
  std::u16string text;
  for (uint32_t n = 0; n < 300; ++n) {
    text = u"report " + std::u16string(1, char16_t(u'a' + n % 26)) + u" \uD55C\uAE00 2024";
    std::u16string path = u"/docs/f" + std::u16string(1, char16_t(u'a' + n % 7)) + u"/n" +
                          std::u16string(1, char16_t(u'a' + n % 26)) + std::u16string(1, char16_t(u'a' + n / 26));
    store.AddDocument({path, n, n, DocKind::Text, ExtractOutcome::Read}, text);
    if (n % 50 == 49) store.Flush();
    if (n % 9 == 0) store.RemovePath(path);
  }
  store.Close();
  Save(std::string(argv[1]) + "/segment", Contents(env, u"/index/seg-1.dat"));
  Save(std::string(argv[2]) + "/manifest", Contents(env, u"/index/manifest.dat"));
  Testing::RewriteAsLegacyIndex(env, u"/index", Platform::PathStyle::Posix);
  Save(std::string(argv[2]) + "/log", Contents(env, u"/index/docs.log"));
  Save(std::string(argv[2]) + "/legacy-manifest", Contents(env, u"/index/manifest.dat"));

  // A small folder: manifest, table, text and one segment cut by the marker; and the
  // same folder in the older form, its table in docs.log.
  Platform::MemEnv small(Platform::PathStyle::Posix);
  {
    IndexStore s(&small, Platform::PathStyle::Posix);
    s.Open(u"/index");
    s.AddDocument({u"/a/b.txt", 1, 2, DocKind::Text, ExtractOutcome::Read}, u"alpha beta alpha");
    s.AddDocument({u"/a/c.txt", 1, 2, DocKind::Docx, ExtractOutcome::Read}, u"gamma");
    s.RemovePath(u"/a/c.txt");
  }
  auto folder = [&] {
    std::string bytes;
    for (const char16_t* name : {u"/index/manifest.dat", u"/index/docs.dat", u"/index/paths.dat", u"/index/text.dat",
                                 u"/index/seg-1.dat", u"/index/docs.log"}) {
      if (!bytes.empty()) bytes += "||||";
      bytes += Contents(small, name);
    }
    return bytes;
  };
  Save(std::string(argv[3]) + "/folder", folder());
  Testing::RewriteAsLegacyIndex(small, u"/index", Platform::PathStyle::Posix);
  Save(std::string(argv[3]) + "/legacy-folder", folder());
  return 0;
}
