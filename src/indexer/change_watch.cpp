// Change watching: the watcher thread records reported paths; the scan thread handles
// each one after it has been quiet for the settling time.
#include <chrono>

#include "extract/doc_kind.h"
#include "index/name_index.h"
#include "indexer/indexer_impl.h"

namespace Corvan::Search {

using Platform::FolderWatcher;
using Platform::IoStatus;

void Indexer::Impl::WatcherThread() {
  WatchRoots();
  {
    Lock lock(mu_);
    watchesReady_ = true;
    NotifyProgress();
  }
  if (!watcher_) return;
  auto record = [this](std::u16string_view path, bool added) { RecordChange(path, added); };
  for (;;) {
    FolderWatcher::Result result = watcher_->Wait(record);
    if (result == FolderWatcher::Result::Interrupted) return;
    if (result == FolderWatcher::Result::Lost) RequestRescan();
  }
}

void Indexer::Impl::WatchRoots() {
  if (!watcher_) return;
  size_t watched = 0;
  for (const auto& root : scope_.Roots()) {
    if (stop_ || watched == kMaxWatchedRoots) return;
    // USB disks stay unwatched so that they can be unplugged; full passes cover them.
    if (env_->IsUsbAttached(root)) continue;
    if (watcher_->AddRoot(root)) ++watched;
  }
}

void Indexer::Impl::RecordChange(std::u16string_view path, bool added) {
  if (scope_.IsExcluded(path, false) && !scope_.IsNameOnly(path)) return;
  std::u16string key(path);
  Lock lock(mu_);
  if (changes_.size() >= tuning_.maxPendingChanges) {
    // Too many distinct paths to track one by one: look at everything again instead.
    changes_.clear();
    rescan_ = true;
    NotifyProgress();
    return;
  }
  PendingChange& change = changes_[std::move(key)];
  change.lastSeen = Now();
  change.added = change.added || added;
}

void Indexer::Impl::SettlingLoop() {
  std::vector<std::pair<std::u16string, bool>> settled;
  Lock lock(mu_);
  for (;;) {
    progress_.wait_for(lock.Native(), std::chrono::milliseconds(tuning_.settlePollMs),
                       [&] { return stop_ || rescan_; });
    if (stop_) return;
    if (rescan_) {
      rescan_ = false;
      changes_.clear();
      lock.unlock();
      FullPass();
      lock.lock();
      continue;
    }
    if (paused_) continue;
    uint64_t now = Now();
    for (auto it = changes_.begin(); it != changes_.end();) {
      if (now - it->second.lastSeen >= tuning_.settleMs) {
        settled.emplace_back(it->first, it->second.added);
        it = changes_.erase(it);
      } else {
        ++it;
      }
    }
    if (settled.empty()) continue;
    changesInHand_ = settled.size();
    lock.unlock();
    for (const auto& [path, added] : settled) {
      if (stop_) break;
      HandleChange(path, added);
    }
    settled.clear();
    lock.lock();
    changesInHand_ = 0;
    NotifyProgress();
  }
}

void Indexer::Impl::HandleChange(const std::u16string& path, bool added) {
  Platform::FileInfo info;
  IoStatus status = env_->GetFileInfo(path, &info);
  if (status == IoStatus::Ok) {
    if (info.IsDirectory()) {
      // A folder that appeared or moved in is indexed whole; changes inside a folder
      // are reported for each file on its own.
      if (added && scope_.MayEnter(path, Platform::FileNameOf(path, style_), info)) Walk(path);
      return;
    }
    if (scope_.IsNameOnly(path)) {
      names_->PutName(path, info.size, info.lastWrite);
      return;
    }
    Consider(path, info);
    return;
  }
  if (status != IoStatus::NotFound) return;
  if (names_ && !names_->RemoveName(path)) names_->RemoveNameFolder(path);
  if (scope_.IsNameOnly(path)) return;
  Lock lock(mu_);
  ++pending_;
  WriterJob job;
  job.type = WriterJob::Type::Remove;
  job.record.path = path;
  QueueJob(lock, std::move(job));
}

}  // namespace Corvan::Search
