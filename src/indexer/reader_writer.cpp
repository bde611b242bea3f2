// The reader threads extract queued files; the writer thread alone changes the store
// and does the housekeeping while nothing else is to be done.
#include <chrono>

#include "extract/extract.h"
#include "index/index_store.h"
#include "indexer/indexer_impl.h"

namespace Corvan::Search {

using Platform::IoStatus;

namespace {

// What every document is read with: 512 MiB per file, 256 MiB per part, 8 Mi units of text.
constexpr ExtractLimits kLimits{0x20000000, 0x10000000, 0x800000};

// Compaction pays off once deleted entries outnumber live ones (and are many), or
// their text holds more than half the text store (and over 200 MiB).
constexpr uint64_t kCompactDeadCount = 20000;
constexpr uint64_t kCompactDeadBytes = 0xC800000;

}  // namespace

void Indexer::Impl::ReaderLoop() {
  if (tuning_.backgroundThreads) env_->SetBackgroundMode(true);
  Lock lock(mu_);
  for (;;) {
    readNotEmpty_.wait(lock.Native(), [&]() REQUIRES(mu_) { return stop_ || (!paused_ && !readQueue_.empty()); });
    if (stop_) return;
    ReadEntry entry = std::move(readQueue_.front());
    readQueue_.pop_front();
    readSpace_.notify_one();
    lock.unlock();

    ExtractResult result = ExtractText(entry.path, kLimits, *env_);
    Platform::FileInfo info;
    bool gone = result.outcome == ExtractOutcome::OpenFailed && env_->GetFileInfo(entry.path, &info) != IoStatus::Ok;

    lock.lock();
    if (gone) {  // removing it is the business of the change handling or the prune
      Landed(entry.path);
      --pending_;
      NotifyProgress();
      continue;
    }
    NoteReadOutcome(entry.path, result.outcome);
    WriterJob job;
    job.record = {std::move(entry.path), entry.size, entry.lastWrite, result.kind, result.outcome};
    job.text = std::move(result.text);
    job.fromReader = true;
    QueueJob(lock, std::move(job));
  }
}

void Indexer::Impl::QueueRead(ReadEntry entry) {
  InFlight& flight = inFlight_[entry.path];
  flight.size = entry.size;
  flight.lastWrite = entry.lastWrite;
  ++flight.count;
  readQueue_.push_back(std::move(entry));
  ++pending_;
  readNotEmpty_.notify_one();
}

bool Indexer::Impl::IsInFlight(const std::u16string& path, const Platform::FileInfo& info) const {
  auto it = inFlight_.find(path);
  return it != inFlight_.end() && it->second.size == info.size && it->second.lastWrite == info.lastWrite;
}

void Indexer::Impl::Landed(const std::u16string& path) {
  auto it = inFlight_.find(path);
  if (it != inFlight_.end() && --it->second.count == 0) inFlight_.erase(it);
}

void Indexer::Impl::NoteReadOutcome(const std::u16string& path, ExtractOutcome outcome) {
  uint64_t now = Now();
  if (outcome == ExtractOutcome::OpenFailed) {
    // Present but not readable (opened elsewhere without sharing): try again later,
    // three times, then only when it changes or a full pass meets it.
    RetryEntry& retry = retry_[path];
    if (retry.count < 3) {
      retry.due = now + tuning_.retryDelaysMs[retry.count];
      ++retry.count;
    } else {
      retry.due = kNever;
    }
    return;
  }
  retry_.erase(path);
  ChurnEntry& churn = churn_[path];
  if (churn.reads != 0 && now - churn.windowStart < tuning_.churnWindowMs) {
    ++churn.reads;
  } else {
    churn = {now, 1};
  }
}

void Indexer::Impl::QueueJob(Lock& lock, WriterJob job) {
  // Once stopping, producers no longer wait: the writer runs every job before it ends.
  writerSpace_.wait(lock.Native(), [&]() REQUIRES(mu_) { return stop_ || writerQueue_.size() < kMaxWriterQueue; });
  writerQueue_.push_back(std::move(job));
  writerNotEmpty_.notify_one();
}

void Indexer::Impl::WriterThread() {
  if (tuning_.backgroundThreads) env_->SetBackgroundMode(true);
  Lock lock(mu_);
  bool worked = false;
  for (;;) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(tuning_.idleFlushMs);
    writerNotEmpty_.wait_until(lock.Native(), deadline,
                               [&]() REQUIRES(mu_) { return !writerQueue_.empty() || producersDone_; });
    if (!writerQueue_.empty()) {
      WriterJob job = std::move(writerQueue_.front());
      writerQueue_.pop_front();
      writerSpace_.notify_all();
      lock.unlock();
      RunJob(job);
      worked = true;
      lock.lock();
      continue;
    }
    if (producersDone_) break;
    if (stop_) continue;  // wait for the producers to end
    lock.unlock();
    IdleMaintenance();
    if (worked) {
      store_->Flush();
      CompactIfWorthIt();
      worked = false;
    }
    lock.lock();
  }
  lock.unlock();
  store_->Flush();
}

void Indexer::Impl::RunJob(WriterJob& job) {
  switch (job.type) {
    case WriterJob::Type::Store: {
      uint32_t id = store_->AddDocument(job.record, job.text);
      if (job.fromReader) {
        // Landed before marked seen: a pass that begins in between either finds the
        // stored version or has its mark set afterwards.
        Lock lock(mu_);
        Landed(job.record.path);
        ++documentsRead_;
      }
      MarkSeen(id);
      break;
    }
    case WriterJob::Type::Remove:
      // A path that was no document may have been a folder, whatever its name looks like.
      if (!store_->RemovePath(job.record.path)) store_->RemoveFolder(job.record.path);
      break;
    case WriterJob::Type::Prune: Prune(); break;
  }
  Lock lock(mu_);
  --pending_;
  NotifyProgress();
}

void Indexer::Impl::IdleMaintenance() {
  std::vector<std::u16string> due;
  {
    Lock lock(mu_);
    if (paused_ || stop_) return;
    uint64_t now = Now();
    std::erase_if(churn_, [&](const auto& item) { return now - item.second.windowStart >= tuning_.churnWindowMs; });
    size_t room = readQueue_.size() < kMaxReadQueue ? kMaxReadQueue - readQueue_.size() : 0;
    for (auto& [path, retry] : retry_) {
      if (due.size() == room) break;
      if (retry.due == 0 || retry.due > now) continue;
      retry.due = kNever;
      due.push_back(path);
    }
  }
  // The file itself is looked at without the lock; entries go only when a read succeeds.
  for (auto& path : due) {
    Platform::FileInfo info;
    if (env_->GetFileInfo(path, &info) != IoStatus::Ok || info.IsDirectory()) continue;
    Lock lock(mu_);
    if (stop_) return;
    QueueRead({std::move(path), info.size, info.lastWrite});
  }
}

bool CompactionDue(const IndexStore& store) {
  uint64_t dead = store.DeadCount(), live = uint64_t(std::max<int64_t>(0, store.LiveCount()));
  uint64_t deadBytes = store.DeadBytes(), totalBytes = store.TextBytes();
  bool worth =
      (dead > kCompactDeadCount && dead > live) || (deadBytes > kCompactDeadBytes && 2 * deadBytes > totalBytes);
  // An index built by older term rules gets today's terms from its stored texts.
  return worth || store.TermsOutdated();
}

void Indexer::Impl::CompactIfWorthIt() {
  if (!CompactionDue(*store_)) return;
  // Never while a full pass runs: the pass marks documents by id, and compaction renumbers them.
  std::unique_lock passLock(passMu_, std::try_to_lock);
  if (passLock.owns_lock()) store_->Compact();
}

}  // namespace Corvan::Search
