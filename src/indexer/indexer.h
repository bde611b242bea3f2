// Indexer: keeps an IndexStore and a NameIndex current with the files on disk.
//
// Start walks every root once (the full pass), then watches the roots and handles
// each changed path after it has been quiet for a moment. Documents are read on a
// small pool of reader threads; one writer thread makes every change to the store
// (store, remove, flush, compaction). The name index is changed by the scan thread.
//
// Ownership: the indexer keeps plain pointers to the store, the name index (may be
// null: then no names are kept) and the Env; all three must outlive it. The store
// should be open before Start.
//
// Threads: Start, Stop, SetPaused, RequestRescan, Status and the Wait calls are for
// threads outside the indexer (the user-interface thread, a command-line tool).
// Start and Stop must not run concurrently with each other. Status, SetPaused,
// RequestRescan and the Wait calls may be called from any such thread at any time.
// Problems with single files never leave the indexer; they are stored as outcomes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"

namespace Corvan::Search {

class IndexStore;
class NameIndex;

// What the indexer is started with.
struct IndexerOptions {
  // Folders to index; empty means every local fixed disk (on Linux: the local,
  // non-removable disk mounts, see doc/indexer.md).
  std::vector<std::u16string> roots;
  // Folders whose whole subtree is left out. Put the index folder here, so the
  // index never indexes itself.
  std::vector<std::u16string> skipped;
  // Reader threads; 0 = half the logical processors, clamped to 1..4.
  uint32_t readerThreads = 0;
  // Also keep the names of files that are not documents (in the NameIndex).
  bool allFiles = true;
};

// A snapshot of what the indexer is doing.
struct IndexerStatus {
  enum : uint8_t { Idle = 0, Working = 1, Paused = 2 };
  uint8_t state = Idle;        // Paused; else Working while a full pass runs or work is queued
  uint64_t filesExamined = 0;  // document files considered in the current or last full pass
  uint64_t documentsRead = 0;  // extraction results stored since Start
  uint64_t pending = 0;        // queued and unfinished work units
  uint64_t documents = 0;      // live documents in the store
  uint64_t names = 0;          // entries of the name index (0 without one)
  bool firstPassDone = false;  // a full pass ran to its end since Start
  uint64_t fullPasses = 0;     // full passes started since Start (1 + rescans)
};

// Delays and bounds. The defaults are the production values; tests shorten them.
struct IndexerTuning {
  uint32_t settleMs = 1500;                              // a changed path is handled after this long without reports
  uint32_t settlePollMs = 500;                           // the settling loop looks at the pending changes this often
  uint32_t idleFlushMs = 2000;                           // the writer flushes after this long without a job
  uint32_t retryDelaysMs[3] = {60000, 600000, 3600000};  // re-reads of a file that failed to open
  uint32_t churnWindowMs = 600000;                       // a file stored 3 times within this window waits for its end
  uint32_t maxPendingChanges = 200000;                   // more distinct changed paths than this: full rescan
  // The scan, reader and writer threads run in the system's background mode (lowest
  // CPU and I/O priority), so indexing yields to the user's work.
  bool backgroundThreads = true;
};

// The compaction check: whether deleted and replaced entries take enough of the store
// to rebuild it without them (more than 20000 and more than the live ones, or texts
// of more than 200 MiB and more than half the text store), or whose terms were collected
// by older term rules and come back right from the stored texts. The writer thread runs it
// after an idle flush; a one-shot run of the indexer asks it before it ends.
bool CompactionDue(const IndexStore& store);

class Indexer {
 public:
  Indexer(IndexStore* store, NameIndex* names, Platform::Env* env = Platform::Env::Default(),
          const IndexerTuning& tuning = {});
  ~Indexer();  // Stop, then release everything
  Indexer(const Indexer&) = delete;
  Indexer& operator=(const Indexer&) = delete;

  // (Re)starts: stops a running indexer, builds the scope from `options` and starts
  // the threads; the first full pass begins at once. A paused indexer stays paused.
  // False when the threads could not be created (then nothing runs).
  bool Start(const IndexerOptions& options);
  // Stops and joins every thread; queued reads are dropped (the next pass meets those
  // files again), queued store jobs are written and the store is flushed. Idempotent.
  void Stop();

  IndexerStatus Status() const;
  // While paused, nothing is read and no change is handled; changes keep being
  // recorded and are handled after resuming.
  void SetPaused(bool paused);
  // Asks for a full pass; it starts within half a second, or right after the pass in
  // progress.
  void RequestRescan();

  // Waits until the first full pass is done and nothing is left to do: no pass
  // running, no queued work, no change waiting to settle. False on timeout, when the
  // indexer is stopped or not started. Useful for one-shot indexing.
  bool WaitUntilIdle(uint32_t timeoutMs);
  // Waits until `done()` holds; it is called on the waiting thread each time the
  // indexer finishes a unit of work, and at least every 50 ms. False on timeout.
  bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Corvan::Search
