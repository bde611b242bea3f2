/*
 * Implements the Indexer facade by forwarding each public call to Impl, and Impl's lifecycle.
 * Start rebuilds the scope, picks the reader count, resets counters and creates the folder
 * watcher, then starts the writer, reader, watcher and scan threads. Stop raises stop_, wakes
 * every wait and joins the scan, watcher and reader threads first; only then does it set
 * producersDone_ so the writer can drain and exit. Progress is signalled by bumping a generation
 * counter under mu_, which the Wait calls compare so that they can run their predicate without
 * holding the lock.
 */
#include "indexer/indexer.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/hash.h"
#include "index/index_store.h"
#include "index/name_index.h"
#include "indexer/indexer_impl.h"

namespace Corvan::Search {

// Hashes through the case table of the store's path style, so any two paths that PathEqual treats
// as equal must hash alike, or map lookups miss.
size_t Indexer::Impl::PathHasher::operator()(const std::u16string& path) const {
  return size_t(PathHash(path, caseTable));
}

bool Indexer::Impl::PathEqual::operator()(const std::u16string& a, const std::u16string& b) const {
  return Platform::PathsEqual(a, b, style);
}

template <class Value>
Indexer::Impl::PathMap<Value> Indexer::Impl::NewPathMap() const {
  // Reads style_, so style_ must be initialised before any map built here.
  return PathMap<Value>(64, PathHasher{Platform::PathHashCaseTable(style_)}, PathEqual{style_});
}

// style_ is taken from the store, so `store` must not be null here.
Indexer::Impl::Impl(IndexStore* store, NameIndex* names, Platform::Env* env, const IndexerTuning& tuning)
    : store_(store),
      names_(names),
      env_(env),
      tuning_(tuning),
      style_(store->Style()),
      scope_(style_),
      retry_(NewPathMap<RetryEntry>()),
      churn_(NewPathMap<ChurnEntry>()),
      changes_(NewPathMap<PendingChange>()),
      inFlight_(NewPathMap<InFlight>()) {}

// The threads use this object's members, so they are stopped and joined before anything is
// destroyed.
Indexer::Impl::~Impl() { Stop(); }

bool Indexer::Impl::Start(const IndexerOptions& options) {
  Stop();
  scope_.Build(options, *env_, names_ != nullptr);
  uint32_t processors = std::max(1u, std::thread::hardware_concurrency());
  // hardware_concurrency may report 0, hence the floor of 1. For example, 12 processors give 6,
  // clamped to 4, and 1 processor gives 0, raised to 1.
  readerCount_ = options.readerThreads != 0 ? options.readerThreads : std::clamp(processors / 2, 1u, 4u);
  if (names_ && !scope_.AllFiles()) names_->ClearNames();
  stop_ = false;
  rescan_ = false;
  firstPassDone_ = false;
  filesExamined_ = 0;
  documentsRead_ = 0;
  fullPasses_ = 0;
  passRunning_ = true;  // the first pass is as good as running from here on
  {
    Lock lock(mu_);
    // Reset under mu_ because the threads test these flags under it; the scan thread waits for
    // watchesReady_ before its first pass.
    watchesReady_ = false;
    producersDone_ = false;
  }
  watcher_ = env_->NewFolderWatcher([this](std::u16string_view folder, const Platform::FileInfo& info) {
    // Once stop_ is set, the filter refuses every folder; otherwise it applies the same MayEnter
    // rule as Walk.
    return !stop_ && scope_.MayEnter(folder, Platform::FileNameOf(folder, style_), info);
  });
  // Set before the threads start, so that Stop in the catch below is not a no-op and joins
  // whichever threads did start.
  running_ = true;
  try {
    StartThreads();
  } catch (const std::system_error&) {
    Stop();  // the threads that did start are joined; nothing runs
    return false;
  }
  return true;
}

void Indexer::Impl::StartThreads() {
  writerThread_ = std::thread([this] { WriterThread(); });
  for (uint32_t i = 0; i < readerCount_; ++i) readerThreads_.emplace_back([this] { ReaderLoop(); });
  watcherThread_ = std::thread([this] { WatcherThread(); });
  scanThread_ = std::thread([this] { ScanThread(); });
}

void Indexer::Impl::Stop() {
  // Makes Stop idempotent and safe to call from the destructor after an earlier Stop.
  if (!running_) return;
  {
    Lock lock(mu_);
    stop_ = true;
    store_->RequestCancel();
    if (watcher_) watcher_->Interrupt();
    readNotEmpty_.notify_all();
    readSpace_.notify_all();
    writerNotEmpty_.notify_all();
    writerSpace_.notify_all();
    NotifyProgress();
  }
  // The scan, watcher and reader threads queue writer jobs, so they must all end before
  // producersDone_ lets the writer finish.
  if (scanThread_.joinable()) scanThread_.join();
  if (watcherThread_.joinable()) watcherThread_.join();
  for (auto& reader : readerThreads_) reader.join();
  readerThreads_.clear();
  {
    // Every producer has ended: the writer drains what is queued, flushes and exits.
    Lock lock(mu_);
    producersDone_ = true;
    writerNotEmpty_.notify_all();
  }
  if (writerThread_.joinable()) writerThread_.join();
  // The watcher thread uses the watcher, so it is released only after that thread has been joined.
  watcher_.reset();
  Lock lock(mu_);
  readQueue_.clear();
  writerQueue_.clear();
  changes_.clear();
  inFlight_.clear();
  changesInHand_ = 0;
  pending_ = 0;
  passRunning_ = false;
  running_ = false;
  NotifyProgress();
}

void Indexer::Impl::NotifyProgress() {
  // The counter lets WaitUntil detect a notification that arrived while it was running done()
  // without the lock.
  ++progressGeneration_;
  progress_.notify_all();
}

IndexerStatus Indexer::Impl::Status() const {
  IndexerStatus status;
  {
    Lock lock(mu_);
    status.pending = pending_;
  }
  // Paused takes precedence, so pausing during a pass reports Paused rather than Working.
  status.state = paused_                              ? IndexerStatus::Paused
                 : passRunning_ || status.pending > 0 ? IndexerStatus::Working
                                                      : IndexerStatus::Idle;
  status.filesExamined = filesExamined_;
  status.documentsRead = documentsRead_;
  // LiveCount is signed; a negative value is reported as 0.
  status.documents = uint64_t(std::max<int64_t>(0, store_->LiveCount()));
  status.names = names_ ? names_->NameCount() : 0;
  status.firstPassDone = firstPassDone_;
  status.fullPasses = fullPasses_;
  return status;
}

void Indexer::Impl::SetPaused(bool paused) {
  Lock lock(mu_);
  paused_ = paused;
  readNotEmpty_.notify_all();
  NotifyProgress();
}

void Indexer::Impl::RequestRescan() {
  Lock lock(mu_);
  rescan_ = true;
  NotifyProgress();
}

bool Indexer::Impl::IsIdle() const {
  Lock lock(mu_);
  // A change that is still settling (changes_) or already taken by the settling loop
  // (changesInHand_) keeps the indexer from counting as idle.
  return running_ && !stop_ && firstPassDone_ && !passRunning_ && !rescan_ && pending_ == 0 && changes_.empty() &&
         changesInHand_ == 0;
}

bool Indexer::Impl::WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Lock lock(mu_);
  for (;;) {
    // The generation is read under the lock before done() runs unlocked; any progress after this
    // changes it, so the wait below returns at once.
    uint64_t generation = progressGeneration_;
    lock.unlock();
    if (done()) return true;
    lock.lock();
    auto now = Clock::now();
    if (now >= deadline) return false;
    // Wakes after at most 50 ms, or at the deadline, so done() is rerun even when no progress is
    // reported.
    progress_.wait_until(lock.Native(), std::min(deadline, now + std::chrono::milliseconds(50)),
                         [&]() REQUIRES(mu_) { return progressGeneration_ != generation; });
  }
}

bool Indexer::Impl::WaitUntilIdle(uint32_t timeoutMs) {
  // The wait also ends on stop, but the result holds only if IsIdle is still true afterwards, so a
  // stop gives false.
  return WaitUntil([this] { return IsIdle() || !running_ || stop_; }, timeoutMs) && IsIdle();
}

// --- Indexer

Indexer::Indexer(IndexStore* store, NameIndex* names, Platform::Env* env, const IndexerTuning& tuning)
    : impl_(std::make_unique<Impl>(store, names, env, tuning)) {}
// Defined here, where Impl is complete, so that unique_ptr can delete it.
Indexer::~Indexer() = default;
bool Indexer::Start(const IndexerOptions& options) { return impl_->Start(options); }
void Indexer::Stop() { impl_->Stop(); }
IndexerStatus Indexer::Status() const { return impl_->Status(); }
void Indexer::SetPaused(bool paused) { impl_->SetPaused(paused); }
void Indexer::RequestRescan() { impl_->RequestRescan(); }
bool Indexer::WaitUntilIdle(uint32_t timeoutMs) { return impl_->WaitUntilIdle(timeoutMs); }
bool Indexer::WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs) {
  return impl_->WaitUntil(done, timeoutMs);
}

}  // namespace Corvan::Search
