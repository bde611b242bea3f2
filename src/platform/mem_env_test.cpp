/*
 * Exercises MemEnv only through its public calls: what survives a crash, how CrashAfter counts
 * mutations, one-shot and per-path failure injection, the disk capacity limit, Windows path rules
 * and the manual clock. Each test gets a fresh POSIX-style MemEnv in which /idx already exists, so
 * every path built by At lies in an existing folder. Contents reads a file through GetFileContents
 * and records a test failure when the file is missing.
 */
#include "platform/mem_env.h"

#include <gtest/gtest.h>

namespace Corvan::Platform {
namespace {

// Read-write, open-or-create, sharing everything, not sequential; because OpenAlways creates a
// missing file, the first open of a name is a creating mutation.
constexpr OpenOptions kReadWrite{Access::ReadWrite, Disposition::OpenAlways, Share::All, false};

std::u16string At(std::u16string_view name) { return JoinPath(u"/idx", name, PathStyle::Posix); }

class MemEnvTest : public testing::Test {
 protected:
  // Creating /idx goes through the Env interface and so is itself a mutation, which is why tests
  // read MutationCount() as a baseline instead of assuming zero.
  MemEnvTest() : env_(PathStyle::Posix) { EXPECT_EQ(env_.CreateFolder(u"/idx"), IoStatus::Ok); }

  std::string Contents(std::u16string_view path) {
    std::string out;
    EXPECT_TRUE(env_.GetFileContents(path, &out));
    return out;
  }

  MemEnv env_;
};

TEST_F(MemEnvTest, CrashKeepsOnlySyncedBytesAndKillsOpenHandles) {
  std::unique_ptr<File> f;
  ASSERT_EQ(env_.OpenFile(At(u"docs.log"), kReadWrite, &f), IoStatus::Ok);
  ASSERT_EQ(f->Write(0, "committed", 9), IoStatus::Ok);
  ASSERT_EQ(f->Sync(), IoStatus::Ok);
  ASSERT_EQ(f->Write(9, "+lost", 5), IoStatus::Ok);
  // At this point "committed" (9 bytes) is durable through the Sync, while "+lost" at offset 9 is
  // not, so the crash reverts the file to exactly those 9 bytes.
  env_.Crash();
  EXPECT_TRUE(env_.Crashed());
  EXPECT_EQ(f->Write(0, "x", 1), IoStatus::IoError);
  std::unique_ptr<File> g;
  EXPECT_EQ(env_.OpenFile(At(u"docs.log"), kReadWrite, &g), IoStatus::IoError);
  env_.Restart();
  EXPECT_EQ(Contents(At(u"docs.log")), "committed");
  EXPECT_EQ(f->Write(0, "x", 1), IoStatus::IoError);  // a handle from before the crash stays dead
  ASSERT_EQ(env_.OpenFile(At(u"docs.log"), kReadWrite, &g), IoStatus::Ok);
  EXPECT_EQ(g->Write(9, "!", 1), IoStatus::Ok);
}

TEST_F(MemEnvTest, CrashAfterCountsMutations) {
  std::unique_ptr<File> f;
  ASSERT_EQ(env_.OpenFile(At(u"a"), kReadWrite, &f), IoStatus::Ok);  // creation is a mutation
  uint64_t start = env_.MutationCount();
  // With CrashAfter(2) the Write and the Sync are the two mutations that succeed; the second Write
  // is the third mutation, fails with IoError and crashes the env, yet still counts, giving start
  // + 3. Only the synced "1" survives.
  env_.CrashAfter(2);
  EXPECT_EQ(f->Write(0, "1", 1), IoStatus::Ok);
  EXPECT_EQ(f->Sync(), IoStatus::Ok);
  EXPECT_FALSE(env_.Crashed());
  EXPECT_EQ(f->Write(1, "2", 1), IoStatus::IoError);
  EXPECT_TRUE(env_.Crashed());
  EXPECT_EQ(env_.MutationCount(), start + 3);
  env_.Restart();
  EXPECT_EQ(Contents(At(u"a")), "1");
}

TEST_F(MemEnvTest, InjectedFailureHitsOneMutationOnly) {
  std::unique_ptr<File> f;
  ASSERT_EQ(env_.OpenFile(At(u"a"), kReadWrite, &f), IoStatus::Ok);
  // The first Write is mutation 1 and succeeds, the second fails once with AccessDenied, and the
  // retry at offset 1 succeeds, so the file reads "13".
  env_.FailMutation(2, IoStatus::AccessDenied);
  EXPECT_EQ(f->Write(0, "1", 1), IoStatus::Ok);
  EXPECT_EQ(f->Write(1, "2", 1), IoStatus::AccessDenied);
  EXPECT_EQ(f->Write(1, "3", 1), IoStatus::Ok);
  EXPECT_EQ(Contents(At(u"a")), "13");
}

TEST_F(MemEnvTest, InjectedOpenAndReadFailuresHitOneFileForAsManyTimesAsAsked) {
  env_.PutFile(At(u"docs.log"), "log");
  env_.PutFile(At(u"other"), "x");
  // The two failures are used up by the OpenFile and the MapFile of docs.log; opening "other" does
  // not use one, so the third open of docs.log succeeds.
  env_.FailOpens(At(u"docs.log"), IoStatus::SharingViolation, 2);
  std::unique_ptr<File> f;
  std::unique_ptr<MappedFile> view;
  EXPECT_EQ(env_.OpenFile(At(u"docs.log"), {}, &f), IoStatus::SharingViolation);
  EXPECT_EQ(env_.MapFile(At(u"docs.log"), &view), IoStatus::SharingViolation);
  EXPECT_EQ(env_.OpenFile(At(u"other"), {}, &f), IoStatus::Ok);
  ASSERT_EQ(env_.OpenFile(At(u"docs.log"), {}, &f), IoStatus::Ok);

  // The failing read leaves got at 0; the next read asks for 8 bytes but gets the 3 of "log"
  // because the file ends there.
  env_.FailReads(At(u"docs.log"), IoStatus::IoError);
  char buffer[8];
  size_t got = 0;
  EXPECT_EQ(f->Read(0, buffer, sizeof buffer, &got), IoStatus::IoError);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(f->Read(0, buffer, sizeof buffer, &got), IoStatus::Ok);
  EXPECT_EQ(std::string(buffer, got), "log");
}

TEST_F(MemEnvTest, CapacityMakesTheDiskFull) {
  // Capacity 10: writing 8 bytes fits, a 3-byte write at offset 8 would grow the file to 11 and
  // fails, an overwrite at offset 0 keeps it at 8, and FreeSpace reports 10 - 8 = 2.
  env_.SetCapacity(10);
  std::unique_ptr<File> f;
  ASSERT_EQ(env_.OpenFile(At(u"a"), kReadWrite, &f), IoStatus::Ok);
  EXPECT_EQ(f->Write(0, "12345678", 8), IoStatus::Ok);
  EXPECT_EQ(f->Write(8, "abc", 3), IoStatus::DiskFull);
  EXPECT_EQ(f->Write(0, "ABC", 3), IoStatus::Ok);  // overwriting needs no room
  uint64_t free = 0;
  ASSERT_EQ(env_.FreeSpace(u"/idx", &free), IoStatus::Ok);
  EXPECT_EQ(free, 2u);
  EXPECT_EQ(Contents(At(u"a")), "ABC45678");
}

TEST_F(MemEnvTest, WindowsStyleIgnoresCaseAndAcceptsBothSeparators) {
  // A folder created with backslashes is found again through forward slashes and lower case, and
  // listing through an upper-case name with a trailing separator reports the file name with the
  // case it was stored with.
  MemEnv win(PathStyle::Windows);
  ASSERT_EQ(win.CreateFolder(u"C:\\Index"), IoStatus::Ok);
  win.PutFile(u"C:\\Index\\Manifest.DAT", "m");
  EXPECT_TRUE(win.Exists(u"c:/index/manifest.dat"));
  std::vector<std::u16string> names;
  win.ListFolder(u"C:\\INDEX\\", [&](const DirEntry& e) {
    names.push_back(e.name);
    return true;
  });
  EXPECT_EQ(names, std::vector<std::u16string>{u"Manifest.DAT"});
}

TEST_F(MemEnvTest, ManualClock) {
  uint64_t ms = env_.MonotonicMs(), ft = env_.NowFileTime();
  env_.AdvanceMs(1500);
  EXPECT_EQ(env_.MonotonicMs(), ms + 1500);
  // FileTime counts 100-nanosecond units, so 1500 ms advances it by 1500 * 10000.
  EXPECT_EQ(env_.NowFileTime(), ft + 1500 * 10000);
  env_.SetEnv(u"CORVAN_SEARCH_INDEX", u"/tmp/x");
  EXPECT_EQ(env_.GetEnv(u"CORVAN_SEARCH_INDEX"), std::u16string(u"/tmp/x"));
}

}  // namespace
}  // namespace Corvan::Platform
