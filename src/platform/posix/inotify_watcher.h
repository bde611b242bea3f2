// The FolderWatcher of Linux: one inotify instance with a watch on every folder below
// each root that the filter admits. Watches are added as folders appear (also when a
// folder tree is moved in) and dropped as they go. The kernel's queue overflowing, a
// root vanishing and running out of watches for a new folder are reported as Lost
// (running out of watches once per watcher: later folders simply stay unwatched).
#pragma once

#include <memory>

#include "platform/folder_watcher.h"

namespace Corvan::Platform {

// Null when the system refuses an inotify instance.
std::unique_ptr<FolderWatcher> NewInotifyWatcher(WatchFilter filter);

}  // namespace Corvan::Platform
