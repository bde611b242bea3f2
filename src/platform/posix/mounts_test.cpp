/*
 * Runs ParseMountInfo, the fixed-disk rule and MountHolding against a fixed mountinfo text that
 * ends in a malformed line, with RemovableSdc standing in for sysfs.
 */
#include "platform/posix/mounts.h"

#include <gtest/gtest.h>

namespace Corvan::Platform {
namespace {

// A desktop's table: the root and home disks, a USB stick, tmpfs, pseudo file
// systems, a network share, a snap image, a disk mounted over an empty folder twice.
constexpr std::string_view kTable =
    "22 28 0:21 / /proc rw,relatime shared:5 - proc proc rw\n"
    "23 28 0:22 / /sys rw - sysfs sysfs rw\n"
    "24 28 0:6 / /dev rw - devtmpfs udev rw\n"
    "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "29 28 8:3 / /home rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
    "30 28 0:30 / /tmp rw - tmpfs tmpfs rw\n"
    "31 28 7:1 / /snap/core/100 ro - squashfs /dev/loop1 ro\n"
    "32 28 0:40 / /mnt/share rw - cifs //server/share rw\n"
    "33 24 0:41 / /run/media/u/STICK rw - vfat /dev/sdc1 rw\n"
    "34 29 8:17 / /home/u/My\\040Disk rw - ntfs3 /dev/sdb1 rw\n"
    "35 28 0:50 / /srv/pool rw - zfs tank/data rw\n"
    "36 28 8:33 / /media/stick rw - vfat /dev/sdc1 rw\n"
    "37 28 0:30 / /data rw - tmpfs tmpfs rw\n"
    "38 28 8:49 / /data rw - xfs /dev/sdd1 rw\n"
    "malformed line\n";

// Only 8:33 (/media/stick) is removable. The other /dev/sdc1 mount, at 0:41, is excluded by its
// /run mount point, not by this test.
bool RemovableSdc(uint32_t major, uint32_t minor) { return major == 8 && minor == 33; }

TEST(Mounts, ParsesFieldsAndEscapes) {
  std::vector<MountEntry> table = ParseMountInfo(kTable);
  // Fifteen lines, minus the malformed one.
  ASSERT_EQ(table.size(), 14u);
  EXPECT_EQ(table[0].mountPoint, "/proc");
  EXPECT_EQ(table[0].fsType, "proc");  // after the optional "shared:5" field
  EXPECT_EQ(table[3].major, 8u);
  EXPECT_EQ(table[3].minor, 2u);
  EXPECT_EQ(table[3].source, "/dev/sda2");
  // Entry 9 is the one with "\040" in its mount point.
  EXPECT_EQ(table[9].mountPoint, "/home/u/My Disk");
}

TEST(Mounts, FixedDisksAreLocalBlockDevicesThatAreNotRemovable) {
  std::vector<MountEntry> table = ParseMountInfo(kTable);
  EXPECT_EQ(FixedMountPoints(table, RemovableSdc),
            (std::vector<std::string>{"/", "/home", "/home/u/My Disk", "/srv/pool", "/data"}));
  EXPECT_TRUE(IsFixedMountPoint(table, "/home", RemovableSdc));
  EXPECT_TRUE(IsFixedMountPoint(table, "/data", RemovableSdc));  // decided by its last mount
  // "/home/u" only lies below a mount point, and "" matches none, so both are false.
  for (std::string_view other : {"/proc", "/tmp", "/snap/core/100", "/mnt/share", "/media/stick", "/home/u", ""}) {
    EXPECT_FALSE(IsFixedMountPoint(table, other, RemovableSdc)) << other;
  }
}

TEST(Mounts, MountHoldingFindsTheDeepestMount) {
  std::vector<MountEntry> table = ParseMountInfo(kTable);
  EXPECT_EQ(MountHolding(table, "/home/u/My Disk/x.txt")->source, "/dev/sdb1");
  EXPECT_EQ(MountHolding(table, "/home/u/x.txt")->source, "/dev/sda3");
  // "/homework" is not under "/home", so the deepest holder is "/".
  EXPECT_EQ(MountHolding(table, "/homework")->source, "/dev/sda2");
  EXPECT_EQ(MountHolding({}, "/x"), nullptr);
}

}  // namespace
}  // namespace Corvan::Platform
