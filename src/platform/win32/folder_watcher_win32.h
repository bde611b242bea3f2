// The FolderWatcher of Windows: one overlapped, recursive ReadDirectoryChangesW per
// root on a 64 KiB buffer, at most 63 roots (with the interrupt event they fill one
// wait list). The system watches whole trees, so the subfolder filter is not needed.
#pragma once

#include <memory>

#include "platform/folder_watcher.h"

namespace Corvan::Platform {

// Null when the interrupt event cannot be created.
std::unique_ptr<FolderWatcher> NewWin32FolderWatcher();

}  // namespace Corvan::Platform
