// The indexer end to end on real temporary folders with the host's Env. Changes are
// made in the root folder itself where Wine's folder watching would miss them in
// subfolders that existed before the watch.
#include "indexer/indexer.h"

#include <gtest/gtest.h>

#include <string>

#include "index/manifest.h"
#include "indexer/indexer_test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/native_path.h"
#endif

namespace Corvan::Search {
namespace {

// Digits are ASCII, so each char widens directly to char16_t; for example ("old", 7, ".txt") gives
// "old7.txt".
std::u16string Numbered(std::u16string_view stem, int i, std::u16string_view suffix) {
  std::string n = std::to_string(i);
  return std::u16string(stem) + std::u16string(n.begin(), n.end()) + std::u16string(suffix);
}

TEST_F(RealFolderIndexer, FirstPassIndexesEveryDocumentAndName) {
  MakeFolder(u"sub");
  MakeFolder(u"sub/deep");
  // The contents of node_modules and .git are expected to be neither read nor named.
  MakeFolder(u"node_modules");
  MakeFolder(u".git");
  Write(u"a.txt", "alpha words");
  Write(u"sub/b.md", "beta words");
  Write(u"sub/deep/c.json", "{\"gamma\": 1}");
  Write(u"x.bin", "\x01\x02");
  Write(u"sub/y.pdf", "%PDF-1.4");
  // A "~$" owner file with a .docx name is expected to be name-only, not read as a document.
  Write(u"~$lock.docx", "owner file");
  Write(u"node_modules/z.txt", "never read");
  Write(u".git/head.txt", "never read");
  StartAndSettle();

  IndexerStatus status = indexer_->Status();
  EXPECT_EQ(status.state, IndexerStatus::Idle);
  EXPECT_TRUE(status.firstPassDone);
  // Expected as documents: a.txt, b.md, c.json and y.pdf. Expected as names only: x.bin and
  // ~$lock.docx. The skipped folders add nothing to either count.
  EXPECT_EQ(status.documents, 4u);  // the three texts and the PDF
  EXPECT_EQ(status.documentsRead, 4u);
  EXPECT_EQ(status.filesExamined, 4u);
  EXPECT_EQ(status.names, 2u);
  EXPECT_EQ(status.pending, 0u);
  EXPECT_EQ(status.fullPasses, 1u);
  EXPECT_EQ(Text(u"a.txt"), "alpha words");
  EXPECT_EQ(Text(u"sub/b.md"), "beta words");
  EXPECT_EQ(Doc(u"sub/deep/c.json")->kind, DocKind::Text);
  EXPECT_TRUE(HasNameAt(u"x.bin"));
  EXPECT_EQ(Doc(u"sub/y.pdf")->kind, DocKind::Pdf);  // a document now, though this one is damaged
  EXPECT_EQ(Doc(u"sub/y.pdf")->outcome, ExtractOutcome::Damaged);
  // A file stored as a document does not also get a name entry, even when its extraction failed.
  EXPECT_FALSE(HasNameAt(u"sub/y.pdf"));
  EXPECT_TRUE(HasNameAt(u"~$lock.docx"));
  EXPECT_FALSE(Doc(u"node_modules/z.txt"));
  EXPECT_FALSE(Doc(u".git/head.txt"));
  EXPECT_FALSE(HasNameAt(u"node_modules/z.txt"));

  // A second pass over unchanged files reads nothing and removes nothing.
  indexer_->RequestRescan();
  // Waiting for the pass count before waiting for idle makes sure the second pass has actually
  // run.
  ASSERT_TRUE(WaitFor([&] { return indexer_->Status().fullPasses == 2; }));
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  status = indexer_->Status();
  // Unchanged size and write time are expected to skip extraction, so the read count is still the
  // first pass's 4.
  EXPECT_EQ(status.documentsRead, 4u);
  EXPECT_EQ(status.documents, 4u);
  EXPECT_EQ(status.names, 2u);
}

TEST_F(RealFolderIndexer, AnIndexOfOlderTermRulesIsRebuiltAfterThePass) {
  Write(u"a.txt", "alpha");
  // The store is closed before its manifest is edited and reopened afterwards, so the edited
  // version is what gets loaded.
  store_.Close();
  std::u16string manifestPath = Platform::JoinPath(index_.Path(), u"manifest.dat", Platform::kHostPathStyle);
  std::string bytes;
  ASSERT_EQ(Platform::ReadWholeFile(*env_, manifestPath, &bytes), Platform::IoStatus::Ok);
  std::optional<Manifest> manifest = DecodeManifest(AsBytes(bytes));
  ASSERT_TRUE(manifest);
  // Setting the version back to 1 is what makes TermsOutdated() report true on the next open.
  manifest->version = 1;
  ASSERT_EQ(Platform::ReplaceFileContents(*env_, manifestPath, EncodeManifest(*manifest)), Platform::IoStatus::Ok);
  ASSERT_TRUE(store_.Open(index_.Path()));
  ASSERT_TRUE(store_.TermsOutdated());

  StartAndSettle();
  // The rebuild is expected after the pass, so this polls for it instead of relying on idleness
  // alone.
  EXPECT_TRUE(WaitFor([&] { return !store_.TermsOutdated(); }));
  EXPECT_EQ(Text(u"a.txt"), "alpha");
}

TEST_F(RealFolderIndexer, RestartWithOtherOptionsRebuildsTheScope) {
  MakeFolder(u"a");
  MakeFolder(u"b");
  MakeFolder(u"b/private");
  Write(u"a/x.txt", "in a");
  // x.bin gets a name entry under the first options, which leave allFiles at its default.
  Write(u"a/x.bin", "name in a");
  Write(u"b/y.txt", "in b");
  Write(u"b/private/z.txt", "private");
  Make();
  IndexerOptions options = Options();
  options.roots = {Path(u"a")};
  ASSERT_TRUE(indexer_->Start(options));
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  EXPECT_TRUE(Doc(u"a/x.txt"));
  EXPECT_FALSE(Doc(u"b/y.txt"));
  EXPECT_TRUE(HasNameAt(u"a/x.bin"));

  options.roots = {Path(u"b")};
  options.skipped.push_back(Path(u"b/private"));
  // With allFiles off, no name-only entries are expected; the name count must fall to 0, and
  // a/x.bin's entry goes along with everything under a.
  options.allFiles = false;
  ASSERT_TRUE(indexer_->Start(options));  // stops the running indexer first
  EXPECT_FALSE(indexer_->Status().firstPassDone);
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  EXPECT_FALSE(Doc(u"a/x.txt"));
  EXPECT_TRUE(Doc(u"b/y.txt"));
  EXPECT_FALSE(Doc(u"b/private/z.txt"));
  EXPECT_EQ(names_.NameCount(), 0u);
  IndexerStatus status = indexer_->Status();
  // The counters start over with the new Start: one pass and one read, for b/y.txt;
  // b/private/z.txt is skipped.
  EXPECT_EQ(status.fullPasses, 1u);
  EXPECT_EQ(status.documentsRead, 1u);
  EXPECT_EQ(status.documents, 1u);
}

TEST_F(RealFolderIndexer, StopDuringAPassRemovesNothing) {
  // Twenty documents are indexed, the indexer is stopped, and they are deleted while it is not
  // watching, so only a full pass can notice that they are gone.
  for (int i = 0; i < 20; ++i) Write(Numbered(u"old", i, u".txt"), "old document");
  StartAndSettle();
  indexer_->Stop();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(env_->RemoveFile(Path(Numbered(u"old", i, u".txt"))), Platform::IoStatus::Ok);
  // Enough new documents that the pass is still reading them when it is stopped.
  for (int i = 0; i < 2000; ++i) Write(Numbered(u"new", i, u".txt"), "new document");

  IndexerOptions options = Options();
  // A single reader slows the pass down, so the stop below lands while reading is still going on.
  options.readerThreads = 1;
  ASSERT_TRUE(indexer_->Start(options));
  IndexerStatus status = indexer_->Status();
  // Start returns with the pass already under way: Working, not yet done, and nothing read.
  EXPECT_EQ(status.state, IndexerStatus::Working);
  EXPECT_FALSE(status.firstPassDone);
  EXPECT_EQ(status.documentsRead, 0u);
  ASSERT_TRUE(WaitFor([&] { return indexer_->Status().documentsRead >= 1; }));
  indexer_->Stop();
  EXPECT_FALSE(indexer_->Status().firstPassDone);
  // Stop leaves nothing queued; pending is 0 even though the pass was cut short.
  EXPECT_EQ(indexer_->Status().pending, 0u);
  // An interrupted pass has not seen every path, so it removes nothing; all twenty stale entries
  // stay.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Doc(Numbered(u"old", i, u".txt"))) << i;

  // An uninterrupted pass does remove them.
  ASSERT_TRUE(indexer_->Start(options));
  ASSERT_TRUE(indexer_->WaitUntilIdle(60000));
  // A complete pass removes the deleted files: 2000 new documents and none of the old ones.
  EXPECT_FALSE(Doc(u"old0.txt"));
  EXPECT_EQ(indexer_->Status().documents, 2000u);
}

TEST_F(RealFolderIndexer, PauseHoldsReadingAndChangeHandling) {
  Write(u"a.txt", "first");
  Make();
  indexer_->SetPaused(true);
  ASSERT_TRUE(indexer_->Start(Options()));
  // Starting while paused reports Paused, and for 300 ms not one file is examined.
  EXPECT_EQ(indexer_->Status().state, IndexerStatus::Paused);
  EXPECT_FALSE(indexer_->WaitUntil([&] { return indexer_->Status().filesExamined > 0; }, 300));
  indexer_->SetPaused(false);
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  EXPECT_EQ(Text(u"a.txt"), "first");

  // While paused, reported changes wait; they are handled after resuming.
  indexer_->SetPaused(true);
  Write(u"b.txt", "second");
  // Waiting settleMs + 400 ms gives the change time to settle; pausing is what keeps it from being
  // handled.
  EXPECT_FALSE(indexer_->WaitUntil([&] { return Doc(u"b.txt").has_value(); }, FastTuning().settleMs + 400));
  // A held change counts as outstanding work, so the indexer is not idle even with a zero timeout.
  EXPECT_FALSE(indexer_->WaitUntilIdle(0));
  indexer_->SetPaused(false);
  ASSERT_TRUE(WaitFor([&] { return Text(u"b.txt") == "second"; }));
}

TEST_F(RealFolderIndexer, DeletedFilesGoAfterSettling) {
  Write(u"gone.txt", "short lived");
  Write(u"kept.txt", "stays");
  Write(u"gone.bin", "name only");
  StartAndSettle();
  ASSERT_TRUE(Doc(u"gone.txt"));
  ASSERT_TRUE(HasNameAt(u"gone.bin"));

  // The clock is read before the deletions, so the measured time covers the whole settling delay.
  uint64_t start = env_->MonotonicMs();
  ASSERT_EQ(env_->RemoveFile(Path(u"gone.txt")), Platform::IoStatus::Ok);
  ASSERT_EQ(env_->RemoveFile(Path(u"gone.bin")), Platform::IoStatus::Ok);
  ASSERT_TRUE(WaitFor([&] { return !Doc(u"gone.txt") && !HasNameAt(u"gone.bin"); }));
  // Removal is expected no sooner than settleMs after the deletion.
  EXPECT_GE(env_->MonotonicMs() - start, FastTuning().settleMs);
  EXPECT_TRUE(Doc(u"kept.txt"));
}

TEST_F(RealFolderIndexer, RenamedFolderMovesItsDocuments) {
  MakeFolder(u"old");
  Write(u"old/a.txt", "alpha");
  Write(u"old/b.txt", "beta");
  Write(u"old/c.bin", "name");
  StartAndSettle();
  ASSERT_TRUE(Doc(u"old/a.txt"));

  // Moving a folder is reported as a change to the folder, not one change per file; the test
  // expects its documents and its name entry to end up under the new path.
  ASSERT_EQ(env_->Move(Path(u"old"), Path(u"new"), false), Platform::IoStatus::Ok);
  ASSERT_TRUE(WaitFor([&] { return !Doc(u"old/a.txt") && !Doc(u"old/b.txt") && Doc(u"new/b.txt"); }));
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  EXPECT_EQ(Text(u"new/a.txt"), "alpha");
  // Only a.txt and b.txt count as documents; c.bin is a name.
  EXPECT_EQ(indexer_->Status().documents, 2u);
  EXPECT_TRUE(HasNameAt(u"new/c.bin"));
  EXPECT_FALSE(HasNameAt(u"old/c.bin"));
}

// A folder named like a document (its path has a document kind) takes its documents
// along when it leaves the scope.
TEST_F(RealFolderIndexer, AFolderNamedLikeADocumentTakesItsDocumentsWhenItGoes) {
  MakeFolder(u"proj.md");
  Write(u"proj.md/notes.txt", "plans");
  Write(u"kept.txt", "stays");
  StartAndSettle();
  ASSERT_TRUE(Doc(u"proj.md/notes.txt"));

  Testing::TempFolder elsewhere;
  // The destination is outside every root, so from the indexer's view proj.md simply leaves the
  // scope.
  ASSERT_EQ(env_->Move(Path(u"proj.md"), elsewhere.Join(u"proj.md"), false), Platform::IoStatus::Ok);
  EXPECT_TRUE(WaitFor([&] { return !Doc(u"proj.md/notes.txt"); }));
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  EXPECT_TRUE(Doc(u"kept.txt"));
  // Only kept.txt remains, so no entry under proj.md is left behind.
  EXPECT_EQ(indexer_->Status().documents, 1u);
}

TEST_F(RealFolderIndexer, SavedThreeTimesWithinASecondIsReadOnceAfterSettling) {
  // Default tuning, so the settle delay here is the one the indexer uses by default.
  IndexerTuning tuning;  // the production delays
  tuning.backgroundThreads = false;
  Make(tuning);
  Write(u"note.txt", "first");
  StartAndSettle();
  uint64_t readBefore = indexer_->Status().documentsRead;

  Write(u"note.txt", "second");
  Write(u"note.txt", "third!");
  // Three saves in a row; the test expects only the last content to be read, once.
  Write(u"note.txt", "fourth version");
  uint64_t saved = env_->MonotonicMs();
  ASSERT_TRUE(WaitFor([&] { return Text(u"note.txt") == "fourth version"; }));
  uint64_t latency = env_->MonotonicMs() - saved;
  // The latency window of 1500 to 3500 ms brackets the settle delay measured from the last save.
  EXPECT_GE(latency, 1500u);
  EXPECT_LT(latency, 3500u);
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  // One read, not three: the saves are merged into one change before settling.
  EXPECT_EQ(indexer_->Status().documentsRead - readBefore, 1u);
}

TEST_F(RealFolderIndexer, BurstBeyondThePendingTableLeadsToOneRescan) {
  IndexerTuning tuning = FastTuning();
  // 60 files exceed the 40-entry table; the long settleMs keeps entries from settling and leaving
  // before the 41st change arrives.
  tuning.maxPendingChanges = 40;
  tuning.settleMs = 2000;  // the burst must fill the table before anything settles
  Make(tuning);
  StartAndSettle();
  ASSERT_EQ(indexer_->Status().fullPasses, 1u);

  for (int i = 0; i < 60; ++i) Write(Numbered(u"burst", i, u".txt"), "burst");
  ASSERT_TRUE(WaitFor([&] { return indexer_->Status().fullPasses >= 2; }));
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  IndexerStatus status = indexer_->Status();
  // The overflow is expected to trigger exactly one extra full pass, and that pass finds all 60
  // files.
  EXPECT_EQ(status.fullPasses, 2u);
  EXPECT_EQ(status.documents, 60u);
}

// A file that exists but cannot be read: opened elsewhere without sharing on
// Windows; a named pipe on Linux, where locks do not keep readers out.
class Unreadable {
 public:
  // On Windows the file is created and held open with Share::None, which keeps other opens out for
  // as long as lock_ lives. Elsewhere a named pipe is made in its place.
  Unreadable(Platform::Env& env, const std::u16string& path) : env_(env), path_(path) {
#ifdef _WIN32
    Platform::OpenOptions options{Platform::Access::ReadWrite, Platform::Disposition::CreateAlways,
                                  Platform::Share::None};
    EXPECT_EQ(env_.OpenFile(path_, options, &lock_), Platform::IoStatus::Ok);
#else
    EXPECT_EQ(::mkfifo(Platform::ToNativePath(path_).c_str(), 0644), 0);
#endif
  }
  // Makes it a readable file holding `text`.
  void Release(std::string_view text) {
#ifdef _WIN32
    // The text is written through the held handle, and dropping the handle makes the file
    // openable.
    EXPECT_EQ(lock_->Write(0, text.data(), text.size()), Platform::IoStatus::Ok);
    lock_.reset();
#else
    // The pipe is deleted and a regular file with the same name is created in its place; the new
    // file is closed when it goes out of scope.
    EXPECT_EQ(env_.RemoveFile(path_), Platform::IoStatus::Ok);
    std::unique_ptr<Platform::File> file;
    Platform::OpenOptions options{Platform::Access::Write, Platform::Disposition::CreateAlways};
    ASSERT_EQ(env_.OpenFile(path_, options, &file), Platform::IoStatus::Ok);
    EXPECT_EQ(file->Write(0, text.data(), text.size()), Platform::IoStatus::Ok);
#endif
  }

 private:
  Platform::Env& env_;
  std::u16string path_;
  std::unique_ptr<Platform::File> lock_;
};

TEST_F(RealFolderIndexer, UnreadableFileKeepsItsNameAndIsRetriedOnSchedule) {
  Unreadable locked(*env_, Path(u"locked.txt"));
  Make();
  ASSERT_TRUE(indexer_->Start(Options()));
  // Read at discovery, then after 100, 200 and 300 ms; never again by itself.
  const uint32_t delays[] = {0, 100, 200, 300};
  uint64_t last = 0;
  for (uint64_t n = 1; n <= 4; ++n) {
    ASSERT_TRUE(WaitFor([&] { return indexer_->Status().documentsRead >= n; })) << n;
    uint64_t now = env_->MonotonicMs();
    if (n > 1) {
      // Twenty ms of slack for timing; for the third read, for example, the gap since the second
      // must be at least 180 ms.
      EXPECT_GE(now - last + 20, delays[n - 1]) << n;
    }
    last = now;
  }
  // After the last scheduled retry, 800 ms pass without another read.
  EXPECT_FALSE(indexer_->WaitUntil([&] { return indexer_->Status().documentsRead > 4; }, 800));
  std::optional<Hit> hit = Doc(u"locked.txt");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->outcome, ExtractOutcome::OpenFailed);
  // The kind still comes from the .txt name, though the open failed.
  EXPECT_EQ(hit->kind, DocKind::Text);

  // A failed document is read again when a full pass meets it.
  locked.Release("free at last");
  indexer_->RequestRescan();
  // A full pass reads a failed document again whenever it meets it, regardless of the retry
  // schedule.
  ASSERT_TRUE(WaitFor([&] { return Text(u"locked.txt") == "free at last"; }));
  EXPECT_EQ(Doc(u"locked.txt")->outcome, ExtractOutcome::Read);
}

#ifndef _WIN32
TEST_F(RealFolderIndexer, NeverFollowsLinksNorChangesFileTimes) {
  Testing::TempFolder outside;
  auto native = [](const std::u16string& path) { return Platform::ToNativePath(path); };
  std::u16string secret = Platform::JoinPath(outside.Path(), u"secret.txt", Platform::kHostPathStyle);
  {
    std::unique_ptr<Platform::File> file;
    ASSERT_EQ(env_->OpenFile(secret, {Platform::Access::Write, Platform::Disposition::CreateAlways}, &file),
              Platform::IoStatus::Ok);
    ASSERT_EQ(file->Write(0, "secret", 6), Platform::IoStatus::Ok);
  }
  // Two links: a folder link pointing at the outside folder and a file link pointing at
  // secret.txt.
  ASSERT_EQ(::symlink(native(outside.Path()).c_str(), native(Path(u"linked")).c_str()), 0);
  ASSERT_EQ(::symlink(native(secret).c_str(), native(Path(u"alias.txt")).c_str()), 0);
  Write(u"plain.txt", "plain");
  // An old access time, which a read would move forward.
  struct timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, native(Path(u"plain.txt")).c_str(), times, 0), 0);
  struct stat before;
  ASSERT_EQ(::stat(native(Path(u"plain.txt")).c_str(), &before), 0);

  StartAndSettle();
  EXPECT_EQ(Text(u"plain.txt"), "plain");
  EXPECT_FALSE(Doc(u"linked/secret.txt"));
  EXPECT_FALSE(Doc(u"alias.txt"));
  // The file link gets a name entry, but its target is not read.
  EXPECT_TRUE(HasNameAt(u"alias.txt"));
  EXPECT_EQ(indexer_->Status().documents, 1u);
  struct stat after;
  ASSERT_EQ(::stat(native(Path(u"plain.txt")).c_str(), &after), 0);
  // Access time is compared to the second and modification time to the nanosecond; reading and
  // examining the file must move neither.
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(RealFolderIndexer, FoldersAppearingAtAnyDepthAreWatched) {
  MakeFolder(u"existing");
  MakeFolder(u"existing/deeper");
  StartAndSettle();
  // A folder that existed before the start is watched at depth 2, so changes inside it are seen.
  Write(u"existing/deeper/a.txt", "in an old folder");
  ASSERT_TRUE(WaitFor([&] { return Text(u"existing/deeper/a.txt") == "in an old folder"; }));
  // A new folder tree, and a change inside it after it was walked.
  MakeFolder(u"fresh");
  MakeFolder(u"fresh/inner");
  // A folder tree made after the start, with a file inside it.
  Write(u"fresh/inner/b.txt", "new tree");
  ASSERT_TRUE(WaitFor([&] { return Doc(u"fresh/inner/b.txt").has_value(); }));
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  // A change inside the new tree, made only after it was walked, is still picked up, so the new
  // folder is watched too.
  Write(u"fresh/inner/b.txt", "changed later");
  ASSERT_TRUE(WaitFor([&] { return Text(u"fresh/inner/b.txt") == "changed later"; }));
  // Skipped names stay unwatched.
  MakeFolder(u"node_modules");
  Write(u"node_modules/c.txt", "never");
  // marker.txt is written after c.txt, so once the marker is stored, c.txt would also have been
  // seen had node_modules been watched.
  Write(u"marker.txt", "after the skipped folder");
  ASSERT_TRUE(WaitFor([&] { return Doc(u"marker.txt").has_value(); }));
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  EXPECT_FALSE(Doc(u"node_modules/c.txt"));
}
#endif

}  // namespace
}  // namespace Corvan::Search
