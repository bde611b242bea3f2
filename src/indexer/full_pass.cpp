// The full pass: walk every root, decide for each file (Consider), then prune what
// was not met.
#include "extract/doc_kind.h"
#include "index/index_store.h"
#include "index/name_index.h"
#include "indexer/indexer_impl.h"

namespace Corvan::Search {

using Platform::IoStatus;

namespace {

constexpr uint32_t kCloudAttributes =
    Platform::Attr::Offline | Platform::Attr::RecallOnOpen | Platform::Attr::RecallOnDataAccess;

}  // namespace

void Indexer::Impl::ScanThread() {
  if (tuning_.backgroundThreads) env_->SetBackgroundMode(true);
  {
    // Watches first, so that no change between a folder's listing and its watch is missed.
    Lock lock(mu_);
    progress_.wait(lock.Native(), [&]() REQUIRES(mu_) { return stop_ || watchesReady_; });
  }
  // A rescan asked for before the first pass began is what the first pass does.
  rescan_ = false;
  if (!stop_) FullPass();
  SettlingLoop();
}

void Indexer::Impl::FullPass() {
  Platform::MutexLock passLock(passMu_);
  {
    Platform::MutexLock seenLock(seenMu_);
    seen_.clear();
    unreadable_.clear();
  }
  filesExamined_ = 0;
  passRunning_ = true;
  ++fullPasses_;
  if (names_) names_->BeginPass();
  for (const auto& root : scope_.Roots()) {
    if (stop_) break;
    if (scope_.MayWalk(root)) Walk(root);
  }
  WaitIdle();
  if (!stop_) {
    if (names_) names_->EndPass();
    Lock lock(mu_);
    ++pending_;
    WriterJob prune;
    prune.type = WriterJob::Type::Prune;
    QueueJob(lock, std::move(prune));
  }
  WaitIdle();
  if (!stop_) firstPassDone_ = true;
  Lock lock(mu_);
  passRunning_ = false;
  NotifyProgress();
}

void Indexer::Impl::Walk(const std::u16string& start) {
  std::vector<std::u16string> stack{start};
  while (!stack.empty()) {
    if (stop_ || !WaitWhilePaused()) return;
    std::u16string folder = std::move(stack.back());
    stack.pop_back();
    bool nameOnly = scope_.IsNameOnly(folder);
    IoStatus status = env_->ListFolder(folder, [&](const Platform::DirEntry& entry) {
      if (stop_) return false;
      std::u16string child = Platform::JoinPath(folder, entry.name, style_);
      if (entry.info.IsDirectory()) {
        if (scope_.MayEnter(child, entry.name, entry.info)) stack.push_back(std::move(child));
      } else if (nameOnly) {
        names_->PutName(child, entry.info.size, entry.info.lastWrite);
      } else {
        Consider(child, entry.info);
      }
      return true;
    });
    if (status != IoStatus::Ok && status != IoStatus::NotFound) {
      Platform::MutexLock seenLock(seenMu_);
      unreadable_.push_back(std::move(folder));
    }
  }
}

void Indexer::Impl::Consider(const std::u16string& path, const Platform::FileInfo& info) {
  DocKind kind = KindOf(path);
  // A link is never read through: its name is all that is kept.
  if (kind == DocKind::None || info.IsLink()) {
    if (scope_.KeepsNames()) names_->PutName(path, info.size, info.lastWrite);
    return;
  }
  if (passRunning_) ++filesExamined_;
  std::optional<Hit> known = store_->LookupPath(path);
  if (known && known->size == info.size && known->lastWrite == info.lastWrite &&
      known->outcome != ExtractOutcome::OpenFailed) {
    MarkSeen(known->id);
    return;
  }
  if (known && PostponeChurning(path)) {
    MarkSeen(known->id);  // the old content stays searchable until the postponed read
    return;
  }
  Lock lock(mu_);
  if (info.attributes & kCloudAttributes) {
    // Opening a placeholder would download it: store the name with no text.
    ++pending_;
    WriterJob job;
    job.record = {path, info.size, info.lastWrite, kind, ExtractOutcome::CloudOnly};
    QueueJob(lock, std::move(job));
    return;
  }
  // The same version already on its way (a new folder is walked and its files are
  // reported one by one): reading it twice would also count it twice as a change.
  if (IsInFlight(path, info)) return;
  readSpace_.wait(lock.Native(), [&]() REQUIRES(mu_) { return stop_ || readQueue_.size() < kMaxReadQueue; });
  if (stop_) return;
  QueueRead({path, info.size, info.lastWrite});
}

bool Indexer::Impl::PostponeChurning(const std::u16string& path) {
  Lock lock(mu_);
  auto churn = churn_.find(path);
  if (churn == churn_.end() || churn->second.reads < 3 || Now() - churn->second.windowStart >= tuning_.churnWindowMs) {
    return false;
  }
  RetryEntry& retry = retry_[path];
  if (retry.due == 0 || retry.due == kNever) retry.due = churn->second.windowStart + tuning_.churnWindowMs;
  return true;
}

void Indexer::Impl::MarkSeen(uint32_t id) {
  if (id == kNoDocument) return;
  Platform::MutexLock seenLock(seenMu_);
  size_t word = id / 64;
  if (word >= seen_.size()) seen_.resize(word + 1, 0);
  seen_[word] |= uint64_t(1) << (id % 64);
}

bool Indexer::Impl::WaitWhilePaused() {
  Lock lock(mu_);
  progress_.wait(lock.Native(), [&] { return stop_ || !paused_; });
  return !stop_;
}

void Indexer::Impl::WaitIdle() {
  Lock lock(mu_);
  progress_.wait(lock.Native(), [&]() REQUIRES(mu_) { return stop_ || pending_ == 0; });
}

void Indexer::Impl::Prune() {
  std::vector<uint64_t> seen;
  std::vector<std::u16string> unreadable;
  {
    Platform::MutexLock seenLock(seenMu_);
    seen = seen_;
    unreadable = unreadable_;
  }
  std::vector<std::u16string> unseen;
  store_->ForEachDocument([&](const Hit& hit) {
    size_t word = hit.id / 64;
    if (word < seen.size() && (seen[word] >> (hit.id % 64)) & 1) return;
    unseen.push_back(hit.path);
  });
  std::unordered_map<std::u16string, bool> absent;  // by drive or root
  size_t removed = 0;
  for (const auto& path : unseen) {
    if (KeptDespiteUnseen(path, unreadable, absent)) continue;
    store_->RemovePath(path);
    ++removed;
  }
  if (removed != 0) store_->Flush();
}

bool Indexer::Impl::KeptDespiteUnseen(const std::u16string& path, const std::vector<std::u16string>& unreadable,
                                      std::unordered_map<std::u16string, bool>& absent) {
  // Below a folder that could not be listed: nothing is known about it.
  for (const auto& folder : unreadable) {
    if (folder.size() < path.size() && IsUnder(path, folder, style_)) return true;
  }
  std::u16string top;
  if (style_ == Platform::PathStyle::Windows) {
    // On a disk that is not attached: it comes back with its documents.
    if (path.size() < 2 || path[1] != u':') return false;
    char16_t letter = path[0] >= u'a' && path[0] <= u'z' ? char16_t(path[0] - 32) : path[0];
    top = {letter, u':', u'\\'};
  } else {
    // POSIX has no drive letters: a root that is not there at all stands for a disk
    // that is not mounted.
    const std::u16string* root = scope_.RootOf(path);
    if (!root) return false;
    top = *root;
  }
  auto [it, added] = absent.try_emplace(top, false);
  Platform::FileInfo info;
  if (added) it->second = env_->GetFileInfo(top, &info) == IoStatus::NotFound;
  return it->second;
}

}  // namespace Corvan::Search
