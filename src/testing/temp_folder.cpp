/*
 * Gives each test a new, empty folder under the system temporary folder and removes it with its
 * contents on destruction. The name joins a value from the current time with a counter shared by
 * all instances in the process, and creation retries with the next counter value until it makes a
 * folder that did not exist.
 */
#include "testing/temp_folder.h"

#include <atomic>

#include "platform/path.h"

namespace Corvan::Testing {

using Platform::Env;
using Platform::kHostPathStyle;

namespace {

// Takes the first non-empty one of TMPDIR, TEMP and TMP, else a fixed folder chosen by the host's
// path style.
std::u16string SystemTempFolder(Env& env) {
  for (const char16_t* name : {u"TMPDIR", u"TEMP", u"TMP"}) {
    if (auto v = env.GetEnv(name); v && !v->empty()) return *v;
  }
  return kHostPathStyle == Platform::PathStyle::Windows ? u"C:\\windows\\temp" : u"/tmp";
}

std::u16string Number(uint64_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

TempFolder::TempFolder() {
  Env& env = *Env::Default();
  // The counter is atomic and static, so folders made at once on several threads still get
  // different names.
  static std::atomic<uint64_t> counter{0};
  std::u16string base = SystemTempFolder(env);
  for (;;) {
    path_ =
        Platform::JoinPath(base, u"corvan-test-" + Number(env.NowFileTime() % 1000000007) + u"-" + Number(++counter),
                           kHostPathStyle);
    Platform::FileInfo info;
    // A name is taken only when nothing exists there and creating the folder succeeds; otherwise
    // the loop tries the next counter value.
    if (env.GetFileInfo(path_, &info) == Platform::IoStatus::NotFound &&
        env.CreateFolder(path_) == Platform::IoStatus::Ok) {
      return;
    }
  }
}

TempFolder::~TempFolder() { Platform::RemoveTree(*Env::Default(), path_); }

std::u16string TempFolder::Join(std::u16string_view name) const {
  return Platform::JoinPath(path_, name, kHostPathStyle);
}

}  // namespace Corvan::Testing
