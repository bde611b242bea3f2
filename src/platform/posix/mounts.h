// The Linux mount table (/proc/self/mountinfo) and the rule that decides which mounts
// are local fixed disks: the ones indexed when no folders are given, and the only
// mounts a walk enters below a root (any other mount point is reported as a link).
//
// A mount is a local fixed disk when its source is a block device that is not a loop
// device, its file system is not an optical or image format (or it is zfs, whose
// source names a pool), it is not mounted below /proc, /sys, /dev or /run, and the
// kernel does not call the device removable. Pure functions apart from the sysfs and
// procfs readers; thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvan::Platform {

struct MountEntry {
  uint32_t major = 0, minor = 0;
  std::string root;        // the folder of the file system mounted here
  std::string mountPoint;  // unescaped
  std::string fsType;
  std::string source;  // unescaped
};

// Entries in table order; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount rule without the removable test.
bool IsLocalDiskMount(const MountEntry& mount);

using RemovableTest = std::function<bool(uint32_t major, uint32_t minor)>;

// Mount points of the fixed disks in table order. A mount point mounted over again
// is decided by its last mount.
std::vector<std::string> FixedMountPoints(const std::vector<MountEntry>& table, const RemovableTest& removable);
// Whether `path` is the mount point of a fixed disk in `table` (by its last mount).
bool IsFixedMountPoint(const std::vector<MountEntry>& table, std::string_view path, const RemovableTest& removable);
// The entry whose mount point holds `path` (the longest one), or null.
const MountEntry* MountHolding(const std::vector<MountEntry>& table, std::string_view path);

// The live table of this process; empty when procfs is not there.
std::vector<MountEntry> ReadMountTable();
// sysfs: whether the block device (or the disk holding the partition) is removable,
// and whether it hangs off a USB bus.
bool IsRemovableDevice(uint32_t major, uint32_t minor);
bool IsUsbDevice(uint32_t major, uint32_t minor);

}  // namespace Corvan::Platform
