// The same expectations for the host's Env (in a temporary folder) and for MemEnv.
#include "platform/env.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "platform/folder_bytes.h"
#include "platform/mem_env.h"
#include "platform/path.h"
#include "testing/temp_folder.h"

namespace Corvan::Platform {
namespace {

// Each test runs twice: against the host's Env in a fresh temporary folder, and against a MemEnv.
enum class Kind { Host, Memory };

class EnvTest : public testing::TestWithParam<Kind> {
 protected:
  EnvTest() {
    if (GetParam() == Kind::Host) {
      temp_ = std::make_unique<Testing::TempFolder>();
      env_ = Env::Default();
      root_ = temp_->Path();
    } else {
      mem_ = std::make_unique<MemEnv>();
      env_ = mem_.get();
      // The MemEnv root follows the host's path style, so JoinPath with kHostPathStyle builds
      // valid paths in both cases. The root is created here because every test writes below it.
      root_ = kHostPathStyle == PathStyle::Windows ? u"C:\\idx" : u"/idx";
      EXPECT_EQ(env_->CreateFolder(root_), IoStatus::Ok);
    }
  }

  // Builds a path directly below the root.
  std::u16string P(std::u16string_view name) const { return JoinPath(root_, name, kHostPathStyle); }

  // If the whole-file read does not return Ok, the test fails but still gets back what was read.
  std::string Contents(std::u16string_view path) {
    std::string out;
    EXPECT_EQ(ReadWholeFile(*env_, path, &out), IoStatus::Ok);
    return out;
  }

  // Every write goes through ReplaceFileContents, so each test also exercises the .tmp write, the
  // sync and the replacing move.
  void Write(std::u16string_view path, std::string_view bytes) {
    EXPECT_EQ(ReplaceFileContents(*env_, path, AsBytes(bytes)), IoStatus::Ok);
  }

  std::unique_ptr<Testing::TempFolder> temp_;
  std::unique_ptr<MemEnv> mem_;
  Env* env_ = nullptr;
  std::u16string root_;
};

// a.dat has 3 bytes and sub/b.dat has 5. The root alone counts 3; with subfolders it counts 3 + 5
// = 8. A missing folder counts 0.
TEST_P(EnvTest, FolderBytesCountsSubfoldersOnlyWhenAsked) {
  Write(P(u"a.dat"), "123");
  ASSERT_EQ(env_->CreateFolder(P(u"sub")), IoStatus::Ok);
  Write(JoinPath(P(u"sub"), u"b.dat", kHostPathStyle), "12345");
  EXPECT_EQ(FolderBytes(*env_, root_, false), 3u);
  EXPECT_EQ(FolderBytes(*env_, root_, true), 8u);
  EXPECT_EQ(FolderBytes(*env_, P(u"missing"), true), 0u);
}

TEST_P(EnvTest, PositionedReadWriteSizeTruncateAndSync) {
  std::unique_ptr<File> f;
  OpenOptions rw{Access::ReadWrite, Disposition::OpenAlways, Share::All, false};
  ASSERT_EQ(env_->OpenFile(P(u"log.dat"), rw, &f), IoStatus::Ok);
  // "hello world" is 11 bytes. Writing "WORLD!" at 6 overwrites "world" and adds one byte, giving
  // "hello WORLD!", 12 bytes.
  ASSERT_EQ(f->Write(0, "hello world", 11), IoStatus::Ok);
  ASSERT_EQ(f->Write(6, "WORLD!", 6), IoStatus::Ok);
  uint64_t size = 0;
  ASSERT_EQ(f->GetSize(&size), IoStatus::Ok);
  EXPECT_EQ(size, 12u);
  char buf[32];
  size_t got = 0;
  // A read asking for 32 bytes at offset 6 gets the 6 that remain.
  ASSERT_EQ(f->Read(6, buf, sizeof buf, &got), IoStatus::Ok);
  EXPECT_EQ(std::string(buf, got), "WORLD!");
  // Reading past the end is not an error: it returns Ok with nothing read.
  ASSERT_EQ(f->Read(100, buf, sizeof buf, &got), IoStatus::Ok);
  EXPECT_EQ(got, 0u);
  // Cutting to 5 leaves "hello", which Contents reads back after the handle is closed.
  ASSERT_EQ(f->Truncate(5), IoStatus::Ok);
  ASSERT_EQ(f->Sync(), IoStatus::Ok);
  f.reset();
  EXPECT_EQ(Contents(P(u"log.dat")), "hello");

  // OpenAlways keeps the contents; CreateAlways starts anew.
  ASSERT_EQ(env_->OpenFile(P(u"log.dat"), rw, &f), IoStatus::Ok);
  ASSERT_EQ(f->GetSize(&size), IoStatus::Ok);
  EXPECT_EQ(size, 5u);
  f.reset();
  // Share::None works here because the earlier handle was released.
  OpenOptions create{Access::Write, Disposition::CreateAlways, Share::None, false};
  ASSERT_EQ(env_->OpenFile(P(u"log.dat"), create, &f), IoStatus::Ok);
  f.reset();
  EXPECT_EQ(Contents(P(u"log.dat")), "");
}

TEST_P(EnvTest, MissingFilesAndFoldersAreNotFound) {
  std::unique_ptr<File> f;
  EXPECT_EQ(env_->OpenFile(P(u"absent"), OpenOptions{}, &f), IoStatus::NotFound);
  OpenOptions create{Access::Write, Disposition::CreateAlways, Share::None, false};
  // CreateAlways creates only the file, not a missing folder in front of it, so the result is
  // NotFound.
  EXPECT_EQ(env_->OpenFile(P(u"no-folder/x"), create, &f), IoStatus::NotFound);
  FileInfo info;
  EXPECT_EQ(env_->GetFileInfo(P(u"absent"), &info), IoStatus::NotFound);
  EXPECT_EQ(env_->RemoveFile(P(u"absent")), IoStatus::NotFound);
  std::unique_ptr<MappedFile> view;
  EXPECT_EQ(env_->MapFile(P(u"absent"), &view), IoStatus::NotFound);
  EXPECT_EQ(env_->ListFolder(P(u"absent"), [](const DirEntry&) { return true; }), IoStatus::NotFound);
}

TEST_P(EnvTest, ReplaceMovesOverAnExistingFileAndMoveWithoutReplaceRefuses) {
  Write(P(u"manifest.dat"), "old");
  // The second write finds an existing file, so the temporary file's move must overwrite it; no
  // .tmp remains afterwards.
  Write(P(u"manifest.dat"), "new");  // through .tmp and a replacing move
  EXPECT_EQ(Contents(P(u"manifest.dat")), "new");
  FileInfo info;
  EXPECT_EQ(env_->GetFileInfo(P(u"manifest.dat.tmp"), &info), IoStatus::NotFound);

  Write(P(u"a"), "A");
  Write(P(u"b"), "B");
  // Without replace, an existing target is refused and left untouched. With replace, a takes b's
  // place and is gone from its old name.
  EXPECT_EQ(env_->Move(P(u"a"), P(u"b"), false), IoStatus::AlreadyExists);
  EXPECT_EQ(Contents(P(u"b")), "B");
  EXPECT_EQ(env_->Move(P(u"a"), P(u"b"), true), IoStatus::Ok);
  EXPECT_EQ(Contents(P(u"b")), "A");
  EXPECT_EQ(env_->GetFileInfo(P(u"a"), &info), IoStatus::NotFound);
}

TEST_P(EnvTest, FoldersAreCreatedListedMovedAndRemoved) {
  ASSERT_EQ(env_->CreateFolder(P(u"index")), IoStatus::Ok);
  // CreateFolder on an existing folder is Ok, but on an existing file it is AlreadyExists.
  ASSERT_EQ(env_->CreateFolder(P(u"index")), IoStatus::Ok);  // already there is fine
  Write(P(u"plain"), "x");
  EXPECT_EQ(env_->CreateFolder(P(u"plain")), IoStatus::AlreadyExists);
  Write(JoinPath(P(u"index"), u"seg-1.dat", kHostPathStyle), "12345");
  // A folder with a file in it is NotEmpty. Moving the whole folder keeps its contents under the
  // new name.
  EXPECT_EQ(env_->RemoveFolder(P(u"index")), IoStatus::NotEmpty);
  ASSERT_EQ(env_->Move(P(u"index"), P(u"index.old"), false), IoStatus::Ok);
  EXPECT_EQ(Contents(JoinPath(P(u"index.old"), u"seg-1.dat", kHostPathStyle)), "12345");
  ASSERT_EQ(env_->RemoveFile(JoinPath(P(u"index.old"), u"seg-1.dat", kHostPathStyle)), IoStatus::Ok);
  EXPECT_EQ(env_->RemoveFolder(P(u"index.old")), IoStatus::Ok);
  FileInfo info;
  EXPECT_EQ(env_->GetFileInfo(P(u"index.old"), &info), IoStatus::NotFound);
}

TEST_P(EnvTest, ListingGivesNamesSizesTimesAndAttributes) {
  // Korean and Japanese names check that UTF-16 names survive the trip to the host API and back.
  const std::u16string korean = u"보고서 2024.hwp", japanese = u"議事録テスト.docx";
  Write(P(korean), "0123456789");
  // An empty write still creates a file, which is listed with size 0.
  Write(P(japanese), "");
  ASSERT_EQ(env_->CreateFolder(P(u"폴더")), IoStatus::Ok);
  std::map<std::u16string, FileInfo> seen;
  ASSERT_EQ(env_->ListFolder(root_,
                             [&](const DirEntry& e) {
                               seen[e.name] = e.info;
                               return true;
                             }),
            IoStatus::Ok);
  // Exactly three entries means the listing includes neither "." nor "..".
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[korean].size, 10u);
  EXPECT_FALSE(seen[korean].IsDirectory());
  EXPECT_EQ(seen[japanese].size, 0u);
  EXPECT_TRUE(seen[u"폴더"].IsDirectory());
  // The listing's time is the file's last write, a plausible recent FILETIME.
  FileInfo info;
  ASSERT_EQ(env_->GetFileInfo(P(korean), &info), IoStatus::Ok);
  // The listing's time must equal what GetFileInfo reports for the same file.
  EXPECT_EQ(info.lastWrite, seen[korean].lastWrite);
  EXPECT_EQ(info.size, 10u);
  EXPECT_GT(info.lastWrite, 130000000000000000ull);  // after 2012

  int calls = 0;
  // The callback returns ++calls < 1, which is false on the first entry, so listing stops after
  // one call although three entries exist.
  env_->ListFolder(root_, [&](const DirEntry&) { return ++calls < 1; });
  EXPECT_EQ(calls, 1);
}

TEST_P(EnvTest, MappedViewShowsTheWholeFile) {
  Write(P(u"seg-7.dat"), "CSG1 and more");
  Write(P(u"empty.dat"), "");
  std::unique_ptr<MappedFile> view;
  ASSERT_EQ(env_->MapFile(P(u"seg-7.dat"), &view), IoStatus::Ok);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->bytes().data()), view->bytes().size()), "CSG1 and more");
  ASSERT_EQ(env_->MapFile(P(u"empty.dat"), &view), IoStatus::Ok);
  // A 0-byte file maps to an empty view rather than failing.
  EXPECT_TRUE(view->bytes().empty());
}

// The index's writer keeps its table files open for appending while readers (in this
// process or another) map them.
TEST_P(EnvTest, AFileOpenForWritingCanBeMappedAndStillAppendedTo) {
  std::unique_ptr<File> writer;
  // The writer shares everything, so mapping the file and a second read-write open must both
  // succeed while it stays open.
  ASSERT_EQ(env_->OpenFile(P(u"docs.dat"), {Access::ReadWrite, Disposition::OpenAlways, Share::All, false}, &writer),
            IoStatus::Ok);
  ASSERT_EQ(writer->Write(0, "committed", 9), IoStatus::Ok);
  std::unique_ptr<MappedFile> view;
  ASSERT_EQ(env_->MapFile(P(u"docs.dat"), &view), IoStatus::Ok);
  // These bytes are appended after mapping, so the view is only required to show the 9 bytes
  // written before.
  ASSERT_EQ(writer->Write(9, " and more", 9), IoStatus::Ok);
  std::unique_ptr<File> second;
  EXPECT_EQ(env_->OpenFile(P(u"docs.dat"), {Access::ReadWrite, Disposition::OpenExisting, Share::All, false}, &second),
            IoStatus::Ok);
  // At least 9 bytes: whether the view also shows the appended bytes is left open.
  ASSERT_GE(view->bytes().size(), 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->bytes().data()), 9), "committed");
  second.reset();
  // The handles and the view are all released before the final read checks that both writes
  // reached the file.
  writer.reset();
  view.reset();
  EXPECT_EQ(Contents(P(u"docs.dat")), "committed and more");
}

TEST_P(EnvTest, PathsLongerThan260UnitsWork) {
  // Each level's name has 53 units: 5 Hangul, the 18 of "-long-folder-name-" and 30 x's. Six
  // levels with separators add 324 units to the root, well past 260.
  const std::u16string top = P(u"긴폴더이름-long-folder-name-" + std::u16string(30, u'x'));
  std::u16string folder = root_;
  for (int i = 0; i < 6; ++i) {
    folder = JoinPath(folder, u"긴폴더이름-long-folder-name-" + std::u16string(30, u'x'), kHostPathStyle);
    ASSERT_EQ(env_->CreateFolder(folder), IoStatus::Ok);
  }
  std::u16string file = JoinPath(folder, u"문서.txt", kHostPathStyle);
  ASSERT_GT(file.size(), 300u);
  Write(file, "deep");
  EXPECT_EQ(Contents(file), "deep");
  std::unique_ptr<MappedFile> view;
  EXPECT_EQ(env_->MapFile(file, &view), IoStatus::Ok);
  view.reset();  // Windows refuses to delete a mapped file
  bool listed = false;
  // The callback returns false once it sees the file, which stops the listing while listed stays
  // true.
  env_->ListFolder(folder, [&](const DirEntry& e) { return !(listed = e.name == u"문서.txt"); });
  EXPECT_TRUE(listed);
  // Removing the topmost of the six folders removes the whole chain down to the file.
  EXPECT_EQ(RemoveTree(*env_, top), IoStatus::Ok);
  FileInfo info;
  EXPECT_EQ(env_->GetFileInfo(file, &info), IoStatus::NotFound);
}

TEST_P(EnvTest, FileLockIsExclusiveUntilReleased) {
  std::unique_ptr<FileLock> first, second;
  ASSERT_EQ(env_->LockFile(P(u"writer.lock"), &first), IoStatus::Ok);
  // A second lock in the same process fails while the first is held; once the first is released it
  // can be taken again.
  EXPECT_EQ(env_->LockFile(P(u"writer.lock"), &second), IoStatus::SharingViolation);
  first.reset();
  EXPECT_EQ(env_->LockFile(P(u"writer.lock"), &second), IoStatus::Ok);
  // A missing lock file is created, but not a missing folder.
  EXPECT_EQ(env_->LockFile(P(u"no-folder/writer.lock"), &first), IoStatus::NotFound);
}

TEST_P(EnvTest, FreeSpaceClocksEnvironmentAndPriority) {
  uint64_t free = 0;
  ASSERT_EQ(env_->FreeSpace(root_, &free), IoStatus::Ok);
  EXPECT_GT(free, 0u);
  uint64_t t0 = env_->MonotonicMs();
  EXPECT_GE(env_->MonotonicMs(), t0);
  EXPECT_GT(env_->NowFileTime(), 130000000000000000ull);
  EXPECT_FALSE(env_->GetEnv(u"CORVAN_SURELY_UNSET_VARIABLE").has_value());
  // Background mode applies to the calling thread, so it is switched on and back off on a thread
  // of its own, never on the test's thread.
  std::thread([&] {
    EXPECT_TRUE(env_->SetBackgroundMode(true));
    EXPECT_TRUE(env_->SetBackgroundMode(false));
  }).join();
}

// Names the two instances Host and Memory in the test output.
INSTANTIATE_TEST_SUITE_P(Both, EnvTest, testing::Values(Kind::Host, Kind::Memory),
                         [](const auto& info) { return info.param == Kind::Host ? "Host" : "Memory"; });

#ifdef _WIN32
// Only the host Env on Windows enforces sharing: a handle opened with Share::None makes a default
// read-only open fail with SharingViolation.
TEST(HostEnv, SharingModesAreEnforcedOnWindows) {
  Testing::TempFolder temp;
  Env& env = *Env::Default();
  std::unique_ptr<File> exclusive, other;
  OpenOptions none{Access::ReadWrite, Disposition::OpenAlways, Share::None, false};
  ASSERT_EQ(env.OpenFile(temp.Join(u"locked.docx"), none, &exclusive), IoStatus::Ok);
  EXPECT_EQ(env.OpenFile(temp.Join(u"locked.docx"), OpenOptions{}, &other), IoStatus::SharingViolation);
}

TEST(HostEnv, EnvironmentVariablesAreRead) {
  // GetEnv must return a value, and a non-empty one, for PATH.
  auto path = Env::Default()->GetEnv(u"PATH");
  ASSERT_TRUE(path.has_value());
  EXPECT_FALSE(path->empty());
}
#endif

}  // namespace
}  // namespace Corvan::Platform
