// What the POSIX Env adds for the indexer: links and foreign mounts are told apart,
// and only plain files are opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "platform/env.h"
#include "platform/path.h"
#include "platform/posix/mounts.h"
#include "platform/posix/native_path.h"
#include "testing/temp_folder.h"

namespace Corvan::Platform {
namespace {

// A link to a folder and a link to a file must show up as links in a listing, while their targets
// do not. The folder link still reports IsDirectory, so it carries both flags.
TEST(PosixEnv, LinksAreReportedAsLinksAndNeverAsTheirTargets) {
  Testing::TempFolder temp;
  std::string root = ToNativePath(temp.Path());
  ASSERT_EQ(::mkdir((root + "/real").c_str(), 0755), 0);
  std::ofstream(root + "/file.txt") << "text";
  ASSERT_EQ(::symlink((root + "/real").c_str(), (root + "/folder-link").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/file.txt").c_str(), (root + "/file-link.txt").c_str()), 0);
  std::map<std::u16string, FileInfo> seen;
  ASSERT_EQ(Env::Default()->ListFolder(temp.Path(),
                                       [&](const DirEntry& e) {
                                         // Entries are keyed by name for the checks below;
                                         // returning true keeps the listing going.
                                         seen[e.name] = e.info;
                                         return true;
                                       }),
            IoStatus::Ok);
  EXPECT_FALSE(seen[u"real"].IsLink());
  EXPECT_FALSE(seen[u"file.txt"].IsLink());
  EXPECT_TRUE(seen[u"folder-link"].IsLink());
  EXPECT_TRUE(seen[u"folder-link"].IsDirectory());
  EXPECT_TRUE(seen[u"file-link.txt"].IsLink());
  EXPECT_EQ(seen[u"file-link.txt"].reparseTag, ReparseTag::Symlink);
  FileInfo info;
  // Asking for the link's own path must describe the link, not its target.
  ASSERT_EQ(Env::Default()->GetFileInfo(temp.Join(u"file-link.txt"), &info), IoStatus::Ok);
  EXPECT_TRUE(info.IsLink());
}

// RemoveTree must delete links as entries and never go through them. keep.txt, reached only
// through links, has to survive. A dangling link must not make removal fail, a link given as the
// root is removed as a link, and a missing path counts as Ok.
TEST(PosixEnv, RemoveTreeRemovesLinksWithoutEnteringThem) {
  Testing::TempFolder temp;
  std::string root = ToNativePath(temp.Path());
  ASSERT_EQ(::mkdir((root + "/outside").c_str(), 0755), 0);
  std::ofstream(root + "/outside/keep.txt") << "keep";
  ASSERT_EQ(::mkdir((root + "/tree").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/tree/sub").c_str(), 0755), 0);
  std::ofstream(root + "/tree/sub/gone.txt") << "gone";
  ASSERT_EQ(::symlink((root + "/outside").c_str(), (root + "/tree/sub/folder-link").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/outside/keep.txt").c_str(), (root + "/tree/file-link").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/nowhere").c_str(), (root + "/tree/dangling").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/outside").c_str(), (root + "/top-link").c_str()), 0);

  EXPECT_EQ(RemoveTree(*Env::Default(), temp.Join(u"tree")), IoStatus::Ok);
  EXPECT_EQ(RemoveTree(*Env::Default(), temp.Join(u"top-link")), IoStatus::Ok);
  EXPECT_EQ(RemoveTree(*Env::Default(), temp.Join(u"never-there")), IoStatus::Ok);
  struct stat st;
  // lstat is used so that a leftover link would be seen even if its target exists.
  EXPECT_NE(::lstat((root + "/tree").c_str(), &st), 0);
  EXPECT_NE(::lstat((root + "/top-link").c_str(), &st), 0);
  // stat follows the path to the real file outside the removed tree.
  EXPECT_EQ(::stat((root + "/outside/keep.txt").c_str(), &st), 0);
}

// OpenFile and MapFile must refuse a FIFO with InvalidArgument, and OpenFile must also refuse a
// folder.
TEST(PosixEnv, OnlyPlainFilesOpen) {
  Testing::TempFolder temp;
  std::string pipe = ToNativePath(temp.Join(u"pipe.txt"));
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::unique_ptr<File> file;
  // A pipe with no writer would block a plain open for ever.
  EXPECT_EQ(Env::Default()->OpenFile(temp.Join(u"pipe.txt"), {}, &file), IoStatus::InvalidArgument);
  std::unique_ptr<MappedFile> view;
  EXPECT_EQ(Env::Default()->MapFile(temp.Join(u"pipe.txt"), &view), IoStatus::InvalidArgument);
  EXPECT_EQ(Env::Default()->OpenFile(temp.Path(), {}, &file), IoStatus::InvalidArgument);
}

// Runs only when procfs is mounted exactly at /proc. /proc must then read as a link tagged
// MountPoint, both from GetFileInfo and in a listing of "/", while "/" itself does not.
TEST(PosixEnv, PseudoFileSystemMountsAreNotEntered) {
  std::vector<MountEntry> table = ReadMountTable();
  // MountHolding returns the deepest mount holding /proc; unless that mount is /proc itself, /proc
  // is just a folder on the root file system.
  if (!MountHolding(table, "/proc") || MountHolding(table, "/proc")->mountPoint != "/proc") {
    GTEST_SKIP() << "no procfs at /proc";
  }
  FileInfo info;
  ASSERT_EQ(Env::Default()->GetFileInfo(u"/proc", &info), IoStatus::Ok);
  EXPECT_TRUE(info.IsLink());
  EXPECT_EQ(info.reparseTag, ReparseTag::MountPoint);
  ASSERT_EQ(Env::Default()->GetFileInfo(u"/", &info), IoStatus::Ok);
  EXPECT_FALSE(info.IsLink());
  bool procListed = false;
  Env::Default()->ListFolder(u"/", [&](const DirEntry& e) {
    if (e.name == u"proc") procListed = e.info.IsLink();
    return true;
  });
  EXPECT_TRUE(procListed);
  // The drives offered for indexing must not include anything in the pseudo file system folders.
  for (const auto& drive : Env::Default()->FixedDrives()) {
    EXPECT_FALSE(drive.starts_with(u"/proc") || drive.starts_with(u"/sys") || drive.starts_with(u"/dev"));
  }
}

}  // namespace
}  // namespace Corvan::Platform
