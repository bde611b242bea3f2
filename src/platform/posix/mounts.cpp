/*
 * Parses /proc/self/mountinfo into MountEntry records and decides which mounts count as local
 * fixed disks, asking a caller-supplied test whether a device is removable. ParseMountInfo splits
 * each line with SplitFields, reads the device numbers with ParseDevice and decodes path fields
 * with Unescape. FixedMountPoints and IsFixedMountPoint both judge a mount point by its last entry
 * through IsFixed, and MountHolding picks the longest mount point containing a path. Returned
 * pointers point into the caller's table and hold only while that table is unchanged.
 */
#include "platform/posix/mounts.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <map>

namespace Corvan::Platform {
namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash needs three octal digits after it inside the field; otherwise it is copied
    // unchanged.
    if (field[i] == '\\' && i + 3 < field.size()) {
      auto octal = [](char c) { return c >= '0' && c <= '7'; };
      if (octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
        // Example: "\040" gives (0<<6)|(4<<3)|0 = 32, a space, so "My\040Disk" becomes "My Disk".
        out.push_back(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// Splits on spaces only; runs of spaces collapse and no empty field is produced.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool ParseDevice(std::string_view field, uint32_t* major, uint32_t* minor) {
  size_t colon = field.find(':');
  // Both sides must be non-empty: "8:2" gives 8 and 2, while ":2" and "8:" are rejected.
  if (colon == field.npos || colon == 0 || colon + 1 == field.size()) return false;
  auto number = [](std::string_view s, uint32_t* out) {
    uint64_t v = 0;
    for (char c : s) {
      // Stopping once v passes 32 bits keeps v*10 far from overflowing 64 bits; the final check
      // rejects a value that passed 32 bits on its last digit.
      if (c < '0' || c > '9' || v > 0xFFFFFFFF) return false;
      v = v * 10 + uint64_t(c - '0');
    }
    *out = uint32_t(v);
    return v <= 0xFFFFFFFF;
  };
  return number(field.substr(0, colon), major) && number(field.substr(colon + 1), minor);
}

bool IsUnderFolder(std::string_view path, std::string_view folder) {
  // "/home" and "/home/x" are under "/home", but "/homework" is not; nothing but "/" itself is
  // under "/", which MountHolding handles separately.
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Reads until end of file in 4 KiB chunks, since files in procfs and sysfs do not report their
// size.
bool ReadSmallFile(const std::string& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  std::array<char, 4096> buffer;
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buffer.data(), size_t(n));
  }
  ::close(fd);
  return true;
}

// The device's folder in sysfs with links resolved, e.g. /sys/devices/.../block/sda/sda1.
std::string DeviceFolder(uint32_t major, uint32_t minor) {
  // This sysfs entry is a link to the device's folder; if it cannot be resolved, the result is
  // empty.
  std::string link = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  char resolved[PATH_MAX];
  if (!::realpath(link.c_str(), resolved)) return {};
  return resolved;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> table;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    // id parent major:minor root mountPoint options [optional...] - fsType source superOptions
    std::vector<std::string_view> fields = SplitFields(line);
    // Fields 0 to 5 are fixed; optional fields follow until the "-" separator, after which come
    // the file system type and the source.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    MountEntry entry;
    // A line without the fields after "-" or without a valid major:minor is skipped.
    if (dash + 2 >= fields.size() || !ParseDevice(fields[2], &entry.major, &entry.minor)) continue;
    entry.root = Unescape(fields[3]);
    entry.mountPoint = Unescape(fields[4]);
    entry.fsType = std::string(fields[dash + 1]);
    entry.source = Unescape(fields[dash + 2]);
    table.push_back(std::move(entry));
  }
  return table;
}

bool IsLocalDiskMount(const MountEntry& mount) {
  // Mounts under the pseudo file system folders are never fixed, whatever their source.
  for (std::string_view system : {"/proc", "/sys", "/dev", "/run"}) {
    if (IsUnderFolder(mount.mountPoint, system)) return false;
  }
  // zfs is decided before the source test because its source is a pool name such as "tank/data",
  // not a device path.
  if (mount.fsType == "zfs") return true;
  for (std::string_view image : {"iso9660", "udf", "squashfs", "erofs"}) {
    if (mount.fsType == image) return false;
  }
  std::string_view source = mount.source;
  return source.starts_with("/dev/") && !source.starts_with("/dev/loop") && !source.starts_with("/dev/ram") &&
         !source.starts_with("/dev/zram");
}

namespace {

// The last entry of every mount point, in the order the mount points first appear.
std::vector<const MountEntry*> VisibleMounts(const std::vector<MountEntry>& table) {
  std::vector<const MountEntry*> visible;
  std::map<std::string_view, size_t> slot;
  for (const MountEntry& entry : table) {
    // try_emplace keeps the first slot of a mount point, and a later entry replaces the pointer in
    // it. For example, /data mounted as tmpfs and then as xfs keeps its first position but holds
    // the xfs entry.
    auto [it, added] = slot.try_emplace(entry.mountPoint, visible.size());
    if (added) {
      visible.push_back(&entry);
    } else {
      visible[it->second] = &entry;
    }
  }
  return visible;
}

bool IsFixed(const MountEntry& mount, const RemovableTest& removable) {
  if (!IsLocalDiskMount(mount)) return false;
  // zfs bypasses the removable test; everything else also needs `removable` to return false.
  return mount.fsType == "zfs" || !removable(mount.major, mount.minor);
}

}  // namespace

std::vector<std::string> FixedMountPoints(const std::vector<MountEntry>& table, const RemovableTest& removable) {
  std::vector<std::string> points;
  for (const MountEntry* mount : VisibleMounts(table)) {
    if (IsFixed(*mount, removable)) points.push_back(mount->mountPoint);
  }
  return points;
}

bool IsFixedMountPoint(const std::vector<MountEntry>& table, std::string_view path, const RemovableTest& removable) {
  const MountEntry* last = nullptr;
  for (const MountEntry& entry : table) {
    // The last match wins, the same rule VisibleMounts applies.
    if (entry.mountPoint == path) last = &entry;
  }
  return last && IsFixed(*last, removable);
}

const MountEntry* MountHolding(const std::vector<MountEntry>& table, std::string_view path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& entry : table) {
    // "/" holds every path. With >=, a later entry at an equally long mount point replaces an
    // earlier one, so a mount point mounted over again resolves to its last mount.
    bool holds = entry.mountPoint == "/" || IsUnderFolder(path, entry.mountPoint);
    if (holds && (!best || entry.mountPoint.size() >= best->mountPoint.size())) best = &entry;
  }
  return best;
}

std::vector<MountEntry> ReadMountTable() {
  std::string text;
  if (!ReadSmallFile("/proc/self/mountinfo", &text)) return {};
  return ParseMountInfo(text);
}

bool IsRemovableDevice(uint32_t major, uint32_t minor) {
  std::string folder = DeviceFolder(major, minor);
  if (folder.empty()) return false;
  // A partition's folder has a "partition" file, and its disk is the parent folder, where
  // "removable" lives: .../block/sda/sda1 becomes .../block/sda.
  if (::access((folder + "/partition").c_str(), F_OK) == 0) folder = folder.substr(0, folder.rfind('/'));
  std::string value;
  // The file holds "1" for a removable disk; an unreadable file counts as not removable.
  return ReadSmallFile(folder + "/removable", &value) && value.starts_with('1');
}

bool IsUsbDevice(uint32_t major, uint32_t minor) {
  // A plain substring test on the resolved sysfs path of the device.
  return DeviceFolder(major, minor).find("/usb") != std::string::npos;
}

}  // namespace Corvan::Platform
