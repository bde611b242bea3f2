// The host's folder watcher on a real temporary folder.
#include "platform/folder_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/path.h"
#include "testing/temp_folder.h"

#ifndef _WIN32
#include <fstream>

#include "platform/posix/native_path.h"
#endif

namespace Corvan::Platform {
namespace {

// Runs Wait on its own thread and keeps what it reports.
class Listener {
 public:
  // thread_ is the last field, so Run starts only after mu_, cv_, reports_ and lost_ have been
  // built.
  explicit Listener(FolderWatcher& watcher) : watcher_(watcher), thread_([this] { Run(); }) {}
  ~Listener() {
    // Run loops until Wait returns Interrupted, so without this call the join below would block
    // forever.
    watcher_.Interrupt();
    thread_.join();
  }

  // Waits until a report of `path` (with `added`) arrived.
  bool Saw(std::u16string_view path, bool added, int timeoutMs = 5000) {
    std::unique_lock lock(mu_);
    // The kept reports are checked first, so a report that arrived before this call counts too; on
    // timeout, wait_for returns the predicate's last result, false.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (const auto& [p, a] : reports_) {
        if (p == path && a == added) return true;
      }
      return false;
    });
  }
  // Does not wait; the tests call it only after Saw has seen a later write, to show that a path
  // was never reported.
  bool SawAnything(std::u16string_view path) {
    std::lock_guard lock(mu_);
    for (const auto& report : reports_) {
      if (report.first == path) return true;
    }
    return false;
  }
  bool Lost(int timeoutMs = 5000) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return lost_ > 0; });
  }
  int lostCount() {
    std::lock_guard lock(mu_);
    return lost_;
  }

 private:
  void Run() {
    for (;;) {
      FolderWatcher::Result result = watcher_.Wait([&](std::u16string_view path, bool added) {
        std::lock_guard lock(mu_);
        reports_.emplace_back(std::u16string(path), added);
        cv_.notify_all();
      });
      // Only Interrupted ends the loop; after Lost the reports of that Wait are already kept, and
      // waiting goes on.
      if (result == FolderWatcher::Result::Interrupted) return;
      if (result == FolderWatcher::Result::Lost) {
        std::lock_guard lock(mu_);
        ++lost_;
        cv_.notify_all();
      }
    }
  }

  FolderWatcher& watcher_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::pair<std::u16string, bool>> reports_;
  int lost_ = 0;
  std::thread thread_;
};

class FolderWatcherTest : public ::testing::Test {
 protected:
  // Replaces each '/' with the host style's separator and joins the result to the temporary root,
  // so tests write nested paths the same way on every host.
  std::u16string P(std::u16string_view relative) const {
    std::u16string tail(relative);
    for (char16_t& unit : tail) {
      if (unit == u'/') unit = PathSeparator(kHostPathStyle);
    }
    return JoinPath(root_.Path(), tail, kHostPathStyle);
  }
  void Write(std::u16string_view relative, std::string_view text) {
    std::unique_ptr<File> file;
    // ASSERT in a void helper ends only this helper, not the test that called it.
    ASSERT_EQ(env_.OpenFile(P(relative), {Access::Write, Disposition::CreateAlways}, &file), IoStatus::Ok);
    ASSERT_EQ(file->Write(0, text.data(), text.size()), IoStatus::Ok);
  }
  // The default filter accepts every folder.
  std::unique_ptr<FolderWatcher> Watch(WatchFilter filter = [](std::u16string_view, const FileInfo&) { return true; }) {
    auto watcher = env_.NewFolderWatcher(std::move(filter));
    // EXPECT rather than ASSERT because the helper returns a value; callers ASSERT_TRUE on the
    // result.
    EXPECT_TRUE(watcher);
    if (watcher) {
      EXPECT_TRUE(watcher->AddRoot(root_.Path()));
    }
    return watcher;
  }

  Env& env_ = *Env::Default();
  Testing::TempFolder root_;
};

TEST_F(FolderWatcherTest, ReportsCreationChangeRenameAndRemoval) {
  // old.txt exists before the watch starts, so only its later change can be reported.
  Write(u"old.txt", "x");
  auto watcher = Watch();
  ASSERT_TRUE(watcher);
  // The listener starts reading only after the root is added.
  Listener listener(*watcher);
  Write(u"new.txt", "new");
  EXPECT_TRUE(listener.Saw(P(u"new.txt"), true));
  Write(u"old.txt", "changed");
  EXPECT_TRUE(listener.Saw(P(u"old.txt"), false));
  ASSERT_EQ(env_.Move(P(u"new.txt"), P(u"moved.txt"), false), IoStatus::Ok);
  // A move is reported twice: the old name with added = false, the new name with added = true.
  EXPECT_TRUE(listener.Saw(P(u"new.txt"), false));
  EXPECT_TRUE(listener.Saw(P(u"moved.txt"), true));
  ASSERT_EQ(env_.CreateFolder(P(u"sub")), IoStatus::Ok);
  EXPECT_TRUE(listener.Saw(P(u"sub"), true));
  ASSERT_EQ(env_.RemoveFile(P(u"moved.txt")), IoStatus::Ok);
  EXPECT_TRUE(listener.Saw(P(u"moved.txt"), false));
  // A folder made after the watch began is watched too.
  Write(u"sub/inner.txt", "inner");
  EXPECT_TRUE(listener.Saw(P(u"sub/inner.txt"), true));
}

TEST_F(FolderWatcherTest, InterruptEndsWaitingAtOnceAndForGood) {
  auto watcher = Watch();
  ASSERT_TRUE(watcher);
  // Interrupt before any Wait must still make Wait return at once.
  watcher->Interrupt();
  auto none = [](std::u16string_view, bool) {};
  EXPECT_EQ(watcher->Wait(none), FolderWatcher::Result::Interrupted);
  // The second Wait checks that the interrupt stays in force.
  EXPECT_EQ(watcher->Wait(none), FolderWatcher::Result::Interrupted);
  // A root that does not exist cannot be watched.
  EXPECT_FALSE(watcher->AddRoot(P(u"missing")));
}

#ifndef _WIN32
// inotify watches folder by folder: these are the Linux watcher's own duties.
TEST_F(FolderWatcherTest, FoldersComeAndGoWithTheirWatches) {
  ASSERT_EQ(env_.CreateFolder(P(u"before")), IoStatus::Ok);
  ASSERT_EQ(env_.CreateFolder(P(u"before/deep")), IoStatus::Ok);
  ASSERT_EQ(env_.CreateFolder(P(u"skipped")), IoStatus::Ok);
  // The filter rejects the folder ending in "skipped", so nothing written there may be reported;
  // this is checked at the end.
  auto watcher = Watch([](std::u16string_view folder, const FileInfo&) { return !folder.ends_with(u"skipped"); });
  ASSERT_TRUE(watcher);
  Listener listener(*watcher);
  Write(u"before/deep/a.txt", "a");
  EXPECT_TRUE(listener.Saw(P(u"before/deep/a.txt"), true));
  Write(u"skipped/b.txt", "b");
  // A moved-in tree is watched below its top; a moved-out one no longer reports.
  Testing::TempFolder outside;
  std::u16string tree = JoinPath(outside.Path(), u"tree", kHostPathStyle);
  ASSERT_EQ(env_.CreateFolder(tree), IoStatus::Ok);
  ASSERT_EQ(env_.CreateFolder(JoinPath(tree, u"leaf", kHostPathStyle)), IoStatus::Ok);
  // The tree is made outside the root and then moved in, so its subfolder must get a watch without
  // ever being created under the root.
  ASSERT_EQ(env_.Move(tree, P(u"tree"), false), IoStatus::Ok);
  EXPECT_TRUE(listener.Saw(P(u"tree"), true));
  Write(u"tree/leaf/c.txt", "c");
  EXPECT_TRUE(listener.Saw(P(u"tree/leaf/c.txt"), true));
  ASSERT_EQ(env_.Move(P(u"before"), JoinPath(outside.Path(), u"gone", kHostPathStyle), false), IoStatus::Ok);
  EXPECT_TRUE(listener.Saw(P(u"before"), false));
  // Written straight to the moved-out folder's new place, outside the root; no report under the
  // old path may follow.
  std::ofstream(ToNativePath(JoinPath(outside.Path(), u"gone/deep/d.txt", kHostPathStyle))) << "d";
  // Once this report arrives, reports of the earlier writes would have come before it.
  Write(u"marker.txt", "m");
  EXPECT_TRUE(listener.Saw(P(u"marker.txt"), true));
  EXPECT_FALSE(listener.SawAnything(P(u"skipped/b.txt")));
  EXPECT_FALSE(listener.SawAnything(P(u"before/deep/d.txt")));
  // None of these steps may make the watcher give up on accounting for changes.
  EXPECT_EQ(listener.lostCount(), 0);
}

TEST_F(FolderWatcherTest, AnOverflowingQueueIsReportedAsLost) {
  std::string limit;
  {
    // The kernel's limit on queued inotify events; the burst must exceed it.
    std::ifstream in("/proc/sys/fs/inotify/max_queued_events");
    in >> limit;
  }
  // 16384 is used when the limit cannot be read.
  int events = limit.empty() ? 16384 : std::stoi(limit);
  // A very large queue would need too many files to overflow.
  if (events > 200000) GTEST_SKIP() << "the kernel queue holds " << events << " events";
  auto watcher = Watch();
  ASSERT_TRUE(watcher);
  // Nobody reads while the burst happens, so the kernel's queue overflows.
  for (int i = 0; i <= events; ++i) {
    std::ofstream(ToNativePath(root_.Path()) + "/f" + std::to_string(i));
  }
  // The listener starts only after the burst, so the overflow is already queued when it first
  // waits.
  Listener listener(*watcher);
  EXPECT_TRUE(listener.Lost());
}
#endif

}  // namespace
}  // namespace Corvan::Platform
