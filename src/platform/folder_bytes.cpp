/*
 * Sums the sizes of the files Env::ListFolder reports for a folder, and on request of every file
 * in the folders below it.
 */
#include "platform/folder_bytes.h"

#include "platform/path.h"

namespace Corvan::Platform {

uint64_t FolderBytes(Env& env, std::u16string_view folder, bool subfolders) {
  uint64_t total = 0;
  env.ListFolder(folder, [&](const DirEntry& entry) {
    if (entry.name == u"." || entry.name == u"..") return true;
    if (!entry.info.IsDirectory()) {
      total += entry.info.size;
    } else if (subfolders && !entry.info.IsLink()) {
      total += FolderBytes(env, JoinPath(folder, entry.name, kHostPathStyle), true);
    }
    return true;
  });
  return total;
}

}  // namespace Corvan::Platform
