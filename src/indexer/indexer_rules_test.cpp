// The indexer's rules that need a controlled clock or failures the real file system
// will not produce on demand: an in-memory file system with Windows paths and a
// manual clock, wrapped to make chosen folders unlistable, files unopenable and a
// drive absent.
#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "base/utf.h"
#include "index/index_store.h"
#include "index/name_index.h"
#include "indexer/indexer.h"
#include "indexer/indexer_test_support.h"
#include "platform/mem_env.h"

namespace Corvan::Search {
namespace {

using Platform::IoStatus;
using Platform::MemEnv;
using Platform::PathStyle;

class ScriptedEnv final : public Platform::EnvWrapper {
 public:
  explicit ScriptedEnv(MemEnv& inner) : EnvWrapper(inner) {}

  void SetLocked(std::u16string path, bool locked) { Toggle(locked_, std::move(path), locked); }
  void SetUnlistable(std::u16string path, bool unlistable) { Toggle(unlistable_, std::move(path), unlistable); }
  void SetAbsent(std::u16string path, bool absent) { Toggle(absent_, std::move(path), absent); }
  // opened_ is a set, so this returns 1 if the path was ever opened, refused opens included, and 0
  // otherwise; it is not a count of attempts.
  int opens(std::u16string_view path) {
    std::lock_guard lock(mu_);
    return int(opened_.count(std::u16string(path)));
  }

  // The attempt is recorded before the locked check, so a refused open still shows in opens(); mu_
  // is released before forwarding, so the inner open does not run under it.
  IoStatus OpenFile(std::u16string_view path, const Platform::OpenOptions& options,
                    std::unique_ptr<Platform::File>* file) override {
    {
      std::lock_guard lock(mu_);
      opened_.insert(std::u16string(path));
      if (locked_.count(std::u16string(path))) return IoStatus::SharingViolation;
    }
    return EnvWrapper::OpenFile(path, options, file);
  }
  IoStatus ListFolder(std::u16string_view path, const std::function<bool(const Platform::DirEntry&)>& entry) override {
    // Absent is tested first, so a path that is in both sets reports NotFound.
    if (Has(absent_, path)) return IoStatus::NotFound;
    if (Has(unlistable_, path)) return IoStatus::AccessDenied;
    return EnvWrapper::ListFolder(path, entry);
  }
  IoStatus GetFileInfo(std::u16string_view path, Platform::FileInfo* info) override {
    if (Has(absent_, path)) return IoStatus::NotFound;
    return EnvWrapper::GetFileInfo(path, info);
  }

 private:
  // Inserting a path already present or erasing one not present does nothing, so the setters can
  // be called repeatedly.
  void Toggle(std::set<std::u16string>& set, std::u16string path, bool on) {
    std::lock_guard lock(mu_);
    if (on) {
      set.insert(std::move(path));
    } else {
      set.erase(path);
    }
  }
  bool Has(const std::set<std::u16string>& set, std::u16string_view path) {
    std::lock_guard lock(mu_);
    return set.count(std::u16string(path)) != 0;
  }

  std::mutex mu_;
  std::set<std::u16string> locked_, unlistable_, absent_, opened_;
};

// The store lives in C:\Index, which Options() skips so the indexer never reads the index files.
// C:\Windows is made SystemRoot, and the rules tests expect names only from that folder.
class IndexerRules : public ::testing::Test {
 protected:
  static constexpr uint32_t kTimeoutMs = 20000;

  void SetUp() override {
    mem_.SetFixedDrives({u"C:\\", u"D:\\"});
    mem_.SetEnv(u"SystemRoot", u"C:\\Windows");
    for (auto folder : {u"C:\\Docs", u"C:\\Locked", u"C:\\Windows", u"C:\\Index", u"D:\\Work"}) {
      ASSERT_EQ(mem_.CreateFolder(folder), IoStatus::Ok);
    }
    ASSERT_TRUE(store_.Open(u"C:\\Index"));
    // The indexer is built here but started by each test, so a test can pause it or replace it
    // with other tuning first.
    indexer_ = std::make_unique<Indexer>(&store_, &names_, &env_, FastTuning());
  }

  static IndexerOptions Options() {
    IndexerOptions options;
    options.skipped = {u"C:\\Index"};
    return options;
  }
  void StartAndSettle() {
    ASSERT_TRUE(indexer_->Start(Options()));
    ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  }
  // The pass count is read before asking; waiting for it to rise proves the requested pass ran,
  // and only then is idleness meaningful.
  void Rescan() {
    uint64_t passes = indexer_->Status().fullPasses;
    indexer_->RequestRescan();
    ASSERT_TRUE(indexer_->WaitUntil([&] { return indexer_->Status().fullPasses > passes; }, kTimeoutMs));
    ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  }
  uint64_t Reads() const { return indexer_->Status().documentsRead; }
  std::string Text(std::u16string_view path) const {
    std::optional<Hit> hit = store_.LookupPath(path);
    return hit ? Utf16ToUtf8(store_.GetText(hit->id)) : "<none>";
  }

  // Declaration order is construction order: env_ wraps mem_, and store_ uses env_.
  MemEnv mem_{PathStyle::Windows};
  ScriptedEnv env_{mem_};
  IndexStore store_{&env_, PathStyle::Windows};
  NameIndex names_{PathStyle::Windows};
  std::unique_ptr<Indexer> indexer_;
};

TEST_F(IndexerRules, WindowsPathsOnEveryFixedDrive) {
  mem_.PutFile(u"C:\\Docs\\Report.TXT", "report");
  mem_.PutFile(u"D:\\Work\\plan.md", "plan");
  mem_.PutFile(u"C:\\Windows\\notes.txt", "system notes");
  mem_.PutFile(u"C:\\Docs\\photo.jpg", "jpeg");
  StartAndSettle();
  // Stored as "Report.TXT" and found as "report.txt".
  EXPECT_EQ(Text(u"c:\\docs\\report.txt"), "report");  // paths compare ignoring case
  EXPECT_EQ(Text(u"D:\\Work\\plan.md"), "plan");
  // The system folder gives names only, documents included.
  EXPECT_FALSE(store_.LookupPath(u"C:\\Windows\\notes.txt"));
  EXPECT_TRUE(HasName(names_, u"C:\\Windows\\notes.txt", PathStyle::Windows));
  EXPECT_TRUE(HasName(names_, u"C:\\Docs\\photo.jpg", PathStyle::Windows));
  // Report.TXT and plan.md; notes.txt is name-only because of its folder, and photo.jpg is
  // name-only because of its kind.
  EXPECT_EQ(indexer_->Status().documents, 2u);
}

TEST_F(IndexerRules, RescanAskedForDuringAPassFollowsIt) {
  mem_.PutFile(u"C:\\Docs\\a.txt", "a");
  indexer_->SetPaused(true);  // holds the first pass at its first folder
  ASSERT_TRUE(indexer_->Start(Options()));
  // The test expects the pass count to reach 1 while paused, so the first pass counts as begun
  // even though it is held.
  ASSERT_TRUE(indexer_->WaitUntil([&] { return indexer_->Status().fullPasses == 1; }, kTimeoutMs));
  indexer_->RequestRescan();
  indexer_->SetPaused(false);
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  IndexerStatus status = indexer_->Status();
  // The pass asked for mid-pass runs once afterwards; it finds a.txt unchanged, so documentsRead
  // stays at 1.
  EXPECT_EQ(status.fullPasses, 2u);
  EXPECT_EQ(status.documentsRead, 1u);
  EXPECT_TRUE(status.firstPassDone);
}

TEST_F(IndexerRules, CloudPlaceholderIsStoredWithoutOpening) {
  mem_.PutFile(u"C:\\Docs\\remote.docx", "would download");
  // RecallOnDataAccess marks a file whose data is not local; reading it would fetch it.
  mem_.SetAttributes(u"C:\\Docs\\remote.docx", Platform::Attr::Archive | Platform::Attr::RecallOnDataAccess);
  StartAndSettle();
  std::optional<Hit> hit = store_.LookupPath(u"C:\\Docs\\remote.docx");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->outcome, ExtractOutcome::CloudOnly);
  EXPECT_EQ(hit->kind, DocKind::Docx);
  EXPECT_EQ(hit->textLength, 0u);
  // The entry is made from the file's metadata alone: kind from the name, no text, and no open
  // attempt of any kind.
  EXPECT_EQ(env_.opens(u"C:\\Docs\\remote.docx"), 0);
  EXPECT_EQ(Reads(), 0u);
  // Unchanged, it stays as it is on the next pass.
  Rescan();
  EXPECT_EQ(store_.LookupPath(u"C:\\Docs\\remote.docx")->id, hit->id);
}

// Four documents, then four different fates on the rescan: a plain deletion, a deletion hidden
// behind a denied listing, an untouched file, and a file on a drive that stops answering.
TEST_F(IndexerRules, PruneKeepsWhatCannotBeSeenAndRemovesWhatIsGone) {
  mem_.PutFile(u"C:\\Docs\\deleted.txt", "gone soon");
  mem_.PutFile(u"C:\\Docs\\kept.txt", "kept");
  mem_.PutFile(u"C:\\Locked\\inside.txt", "behind a denied listing");
  mem_.PutFile(u"D:\\Work\\unplugged.txt", "on a detached disk");
  StartAndSettle();
  ASSERT_EQ(indexer_->Status().documents, 4u);

  ASSERT_EQ(mem_.RemoveFile(u"C:\\Docs\\deleted.txt"), IoStatus::Ok);
  ASSERT_EQ(mem_.RemoveFile(u"C:\\Locked\\inside.txt"), IoStatus::Ok);
  env_.SetUnlistable(u"C:\\Locked", true);
  env_.SetAbsent(u"D:\\", true);
  Rescan();
  EXPECT_FALSE(store_.LookupPath(u"C:\\Docs\\deleted.txt"));
  EXPECT_TRUE(store_.LookupPath(u"C:\\Docs\\kept.txt"));
  // Its folder could not be listed, so its absence proves nothing and the entry stays.
  EXPECT_TRUE(store_.LookupPath(u"C:\\Locked\\inside.txt"));
  EXPECT_TRUE(store_.LookupPath(u"D:\\Work\\unplugged.txt"));

  // Once the folder can be listed again, its vanished documents go.
  env_.SetUnlistable(u"C:\\Locked", false);
  Rescan();
  EXPECT_FALSE(store_.LookupPath(u"C:\\Locked\\inside.txt"));
  EXPECT_TRUE(store_.LookupPath(u"D:\\Work\\unplugged.txt"));
}

TEST_F(IndexerRules, FailedOpensAreRetriedAfterOneMinuteTenMinutesAndAnHour) {
  mem_.PutFile(u"C:\\Docs\\busy.docx", "not a real document");
  env_.SetLocked(u"C:\\Docs\\busy.docx", true);
  indexer_ = std::make_unique<Indexer>(&store_, &names_, &env_, [] {
    IndexerTuning tuning = FastTuning();  // the production schedule on the manual clock
    tuning.retryDelaysMs[0] = 60000;
    tuning.retryDelaysMs[1] = 600000;
    tuning.retryDelaysMs[2] = 3600000;
    return tuning;
  }());
  StartAndSettle();
  ASSERT_EQ(Reads(), 1u);
  EXPECT_EQ(store_.LookupPath(u"C:\\Docs\\busy.docx")->outcome, ExtractOutcome::OpenFailed);

  // Advances the manual clock, then gives the indexer 300 ms to reach the expected read count.
  auto readsAfter = [&](uint64_t advanceMs, uint64_t expected) {
    mem_.AdvanceMs(advanceMs);
    return indexer_->WaitUntil([&] { return Reads() >= expected; }, 300);
  };
  // Reads 2, 3 and 4 come after 60000, 600000 and 3600000 ms; each is checked 1000 ms too early
  // and then exactly on time, measured from the previous read.
  EXPECT_FALSE(readsAfter(59000, 2));
  EXPECT_TRUE(readsAfter(1000, 2));
  EXPECT_FALSE(readsAfter(599000, 3));
  EXPECT_TRUE(readsAfter(1000, 3));
  EXPECT_FALSE(readsAfter(3599000, 4));
  EXPECT_TRUE(readsAfter(1000, 4));
  EXPECT_FALSE(readsAfter(100 * 3600000ull, 5));  // then never again by itself

  // A full pass meets it again: a failed document is read whenever it is met.
  env_.SetLocked(u"C:\\Docs\\busy.docx", false);
  Rescan();
  EXPECT_EQ(Reads(), 5u);
  EXPECT_NE(store_.LookupPath(u"C:\\Docs\\busy.docx")->outcome, ExtractOutcome::OpenFailed);
}

// Reads happen at t, t+60000 and t+120000. A fourth change at t+180000 is inside the 600000 ms
// window that starts at the first read, so it is held back.
TEST_F(IndexerRules, AFileStoredThreeTimesInTenMinutesWaitsForTheWindowToEnd) {
  mem_.PutFile(u"C:\\Docs\\log.txt", "version 1");
  StartAndSettle();
  for (int v = 2; v <= 3; ++v) {
    mem_.AdvanceMs(60000);
    mem_.PutFile(u"C:\\Docs\\log.txt", "version " + std::to_string(v));
    Rescan();
  }
  ASSERT_EQ(Reads(), 3u);
  EXPECT_EQ(Text(u"C:\\Docs\\log.txt"), "version 3");

  // The fourth change within ten minutes of the first read is postponed; the old text
  // stays searchable and is not pruned.
  mem_.AdvanceMs(60000);
  mem_.PutFile(u"C:\\Docs\\log.txt", "version 4");
  Rescan();
  EXPECT_EQ(Reads(), 3u);
  EXPECT_EQ(Text(u"C:\\Docs\\log.txt"), "version 3");

  // 600000 - 180000 - 1000 = 419000 ms brings the clock to t+599000, one second short of the
  // window's end.
  mem_.AdvanceMs(600000 - 3 * 60000 - 1000);
  EXPECT_FALSE(indexer_->WaitUntil([&] { return Reads() > 3; }, 300));
  mem_.AdvanceMs(1000);  // ten minutes after the first read
  ASSERT_TRUE(indexer_->WaitUntil([&] { return Reads() == 4; }, kTimeoutMs));
  ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  EXPECT_EQ(Text(u"C:\\Docs\\log.txt"), "version 4");
}

}  // namespace
}  // namespace Corvan::Search
