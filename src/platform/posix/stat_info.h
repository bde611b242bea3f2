// FileInfo from stat data, shared by the POSIX Env and the inotify watcher.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/env.h"

namespace Corvan::Platform {

// `st` is the entry itself (not followed). A symbolic link reports ReparsePoint with
// the Symlink tag (and Directory when it leads to a folder); a folder where a file
// system other than a fixed disk is mounted (`foreignMount`) reports ReparsePoint with
// the MountPoint tag. Names beginning with "." are Hidden; entries that are neither
// files, folders nor links (pipes, sockets, devices) are System.
FileInfo InfoFromStat(const struct stat& st, std::string_view name, bool targetIsDir, bool foreignMount);

// For a folder `path` on another device than its parent: true unless it is the mount
// point of a local fixed disk (posix/mounts.h).
bool IsForeignMount(const std::string& path);

}  // namespace Corvan::Platform
