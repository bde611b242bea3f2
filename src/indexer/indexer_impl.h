// Indexer::Impl: the threads, queues, tables and locks behind Indexer.
//
// Threads: the scan thread (full pass, settling loop, change handling, every
// NameIndex write), the watcher thread (folder change reports), 1-4 reader threads
// (extraction) and the writer thread (every IndexStore change, idle maintenance).
// Locks: the main lock guards both queues, the retry, churn and pending-change
// tables, `pending` and the paused/stop transitions; the seen lock guards the seen
// bitmap and the unreadable-folder list; the pass lock is held for a whole full pass
// and only try-locked elsewhere. The main lock and the seen lock are never held
// together; the pass lock, when held, is the outermost. The annotations
// (base/thread_annotations.h) let clang check these rules.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/thread_annotations.h"
#include "index/document.h"
#include "indexer/indexer.h"
#include "indexer/scope.h"
#include "platform/folder_watcher.h"
#include "platform/mutex.h"

namespace Corvan::Search {

class Indexer::Impl {
 public:
  Impl(IndexStore* store, NameIndex* names, Platform::Env* env, const IndexerTuning& tuning);
  ~Impl();

  bool Start(const IndexerOptions& options);
  void Stop();
  IndexerStatus Status() const;
  void SetPaused(bool paused);
  void RequestRescan();
  bool WaitUntilIdle(uint32_t timeoutMs);
  bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs);

 private:
  using Lock = Platform::MutexLock;
  static constexpr size_t kMaxReadQueue = 512;
  static constexpr size_t kMaxWriterQueue = 32;
  static constexpr size_t kMaxWatchedRoots = 63;
  static constexpr uint64_t kNever = ~uint64_t(0);

  struct ReadEntry {
    std::u16string path;
    uint64_t size = 0;
    uint64_t lastWrite = 0;
  };
  struct WriterJob {
    enum class Type : uint8_t { Store, Remove, Prune };
    Type type = Type::Store;
    DocRecord record;         // Store: the document; Remove: record.path
    std::u16string text;      // Store: moved in from the reader
    bool fromReader = false;  // counts as a document read
  };
  struct RetryEntry {
    uint64_t due = 0;  // tick; 0 unset, kNever never
    uint32_t count = 0;
  };
  struct ChurnEntry {
    uint64_t windowStart = 0;
    uint32_t reads = 0;
  };
  // A file queued for reading whose result is not stored yet.
  struct InFlight {
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    uint32_t count = 0;
  };
  struct PendingChange {
    uint64_t lastSeen = 0;
    bool added = false;
  };
  struct PathHasher {
    const char16_t* caseTable;
    size_t operator()(const std::u16string& path) const;
  };
  struct PathEqual {
    Platform::PathStyle style;
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  template <class Value>
  using PathMap = std::unordered_map<std::u16string, Value, PathHasher, PathEqual>;
  template <class Value>
  PathMap<Value> NewPathMap() const;

  // Lifecycle (indexer.cpp).
  void StartThreads();
  void NotifyProgress() REQUIRES(mu_);
  bool IsIdle() const EXCLUDES(mu_);
  uint64_t Now() const { return env_->MonotonicMs(); }

  // Full pass and change detection (full_pass.cpp).
  void ScanThread();
  void FullPass() EXCLUDES(mu_, seenMu_, passMu_);
  void Walk(const std::u16string& start) EXCLUDES(mu_, seenMu_);
  void Consider(const std::u16string& path, const Platform::FileInfo& info) EXCLUDES(mu_, seenMu_);
  bool PostponeChurning(const std::u16string& path) EXCLUDES(mu_);
  void MarkSeen(uint32_t id) EXCLUDES(mu_, seenMu_);
  bool WaitWhilePaused() EXCLUDES(mu_);
  void WaitIdle() EXCLUDES(mu_);
  void Prune() EXCLUDES(mu_, seenMu_);
  bool KeptDespiteUnseen(const std::u16string& path, const std::vector<std::u16string>& unreadable,
                         std::unordered_map<std::u16string, bool>& absent);

  // Change watching (change_watch.cpp).
  void WatcherThread();
  void WatchRoots();
  void RecordChange(std::u16string_view path, bool added) EXCLUDES(mu_);
  void SettlingLoop() EXCLUDES(mu_);
  void HandleChange(const std::u16string& path, bool added) EXCLUDES(mu_);

  // Readers and writer (reader_writer.cpp).
  void ReaderLoop() EXCLUDES(mu_);
  void NoteReadOutcome(const std::u16string& path, ExtractOutcome outcome) REQUIRES(mu_);
  // Appends to the read queue (room checked by the caller).
  void QueueRead(ReadEntry entry) REQUIRES(mu_);
  bool IsInFlight(const std::u16string& path, const Platform::FileInfo& info) const REQUIRES(mu_);
  void Landed(const std::u16string& path) REQUIRES(mu_);
  void QueueJob(Lock& lock, WriterJob job) REQUIRES(mu_);
  void WriterThread() EXCLUDES(mu_);
  void RunJob(WriterJob& job) EXCLUDES(mu_);
  void IdleMaintenance() EXCLUDES(mu_);
  void CompactIfWorthIt() EXCLUDES(mu_, passMu_);

  // Collaborators and settings.
  IndexStore* const store_;
  NameIndex* const names_;
  Platform::Env* const env_;
  const IndexerTuning tuning_;
  const Platform::PathStyle style_;
  Scope scope_;
  uint32_t readerCount_ = 1;

  // Main lock and what it guards.
  mutable Platform::Mutex mu_;
  std::condition_variable readNotEmpty_, readSpace_, writerNotEmpty_, writerSpace_, progress_;
  uint64_t progressGeneration_ GUARDED_BY(mu_) = 0;
  std::deque<ReadEntry> readQueue_ GUARDED_BY(mu_);
  std::deque<WriterJob> writerQueue_ GUARDED_BY(mu_);
  uint64_t pending_ GUARDED_BY(mu_) = 0;
  PathMap<RetryEntry> retry_ GUARDED_BY(mu_);
  PathMap<ChurnEntry> churn_ GUARDED_BY(mu_);
  PathMap<PendingChange> changes_ GUARDED_BY(mu_);
  PathMap<InFlight> inFlight_ GUARDED_BY(mu_);
  size_t changesInHand_ GUARDED_BY(mu_) = 0;  // settled changes taken out of the table, not yet handled
  bool watchesReady_ GUARDED_BY(mu_) = false;
  bool producersDone_ GUARDED_BY(mu_) = false;  // every thread that queues writer jobs has ended

  // Seen lock and what it guards.
  Platform::Mutex seenMu_;
  std::vector<uint64_t> seen_ GUARDED_BY(seenMu_);
  std::vector<std::u16string> unreadable_ GUARDED_BY(seenMu_);

  // Pass lock: guards no data; held for a whole full pass, taken before the others.
  Platform::Mutex passMu_ ACQUIRED_BEFORE(mu_, seenMu_);

  std::atomic<bool> stop_{false}, paused_{false}, rescan_{false}, passRunning_{false}, firstPassDone_{false};
  std::atomic<bool> running_{false};
  std::atomic<uint64_t> filesExamined_{0}, documentsRead_{0}, fullPasses_{0};

  std::unique_ptr<Platform::FolderWatcher> watcher_;
  std::thread scanThread_, watcherThread_, writerThread_;
  std::vector<std::thread> readerThreads_;
};

}  // namespace Corvan::Search
