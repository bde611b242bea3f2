/*
 * Turns a stat record into the engine's FileInfo, mapping symbolic links and foreign mounts to
 * reparse tags and deriving the directory, hidden, read-only and system flags from mode and name.
 * IsForeignMount reads the mount table and checks whether the path is a fixed disk's mount point.
 */
#include "platform/posix/stat_info.h"

#include "platform/posix/mounts.h"

namespace Corvan::Platform {

FileInfo InfoFromStat(const struct stat& st, std::string_view name, bool targetIsDir, bool foreignMount) {
  FileInfo info;
  bool isLink = S_ISLNK(st.st_mode);
  info.lastWrite = UnixTimeToFileTime(st.st_mtim.tv_sec, uint32_t(st.st_mtim.tv_nsec));
  if (isLink) {
    info.attributes |= Attr::ReparsePoint;
    info.reparseTag = ReparseTag::Symlink;
  } else if (foreignMount) {
    info.attributes |= Attr::ReparsePoint;
    info.reparseTag = ReparseTag::MountPoint;
  }
  // Size is recorded only for entries that are neither folders nor links; a link's own st_size is
  // the length of its target path.
  if (S_ISDIR(st.st_mode) || targetIsDir) {
    info.attributes |= Attr::Directory;
  } else if (!isLink) {
    info.size = uint64_t(st.st_size);
  }
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") info.attributes |= Attr::Hidden;
  // ReadOnly when no write bit is set for owner, group or others (mask 0222).
  if ((st.st_mode & 0222) == 0) info.attributes |= Attr::ReadOnly;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode) && !isLink) info.attributes |= Attr::System;
  // An entry that earned no flag gets Normal, so attributes never comes back zero.
  if (info.attributes == 0) info.attributes = Attr::Normal;
  return info;
}

bool IsForeignMount(const std::string& path) { return !IsFixedMountPoint(ReadMountTable(), path, IsRemovableDevice); }

}  // namespace Corvan::Platform
