// IndexStore: the document index on disk, one folder holding manifest.dat, the
// segments "seg-N.dat", the document table (docs.dat, paths.dat) and text.dat
// (doc/index-format.md). Opening maps the committed table and reads no more than the
// manifest, so it costs about the same for any number of documents.
//
// Threads: one writer thread makes every change (AddDocument, RemovePath,
// RemoveFolder, Flush, Compact); Open, Close and Reset run while no other thread
// uses the store. Any thread may read: LookupPath, ForEachDocument, GetText and the
// counters take the store lock shared, and a search holds a View (the lock held
// shared) for its whole run. The lock is held exclusively only while the writer
// changes the table, the pending postings or the segment list, and while it commits
// the manifest; segment writing and merging run without it. The writer thread reads
// what it alone changes without the lock. The save-error lock is taken inside the
// store lock, never around it.
//
// Failures are return values: all ones for a document that could not be stored, the
// save-failed flag (with the last save error beside it) for a flush that could not be
// written. The manifest is the commit point: after a crash, Open finds exactly the
// state of the last manifest. A damaged index is replaced by a new one; one that
// cannot be read now (in use, access refused, an I/O error) is left alone and Open
// fails, so that a later attempt finds it whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread_annotations.h"
#include "index/document.h"
#include "index/document_files.h"
#include "index/document_table.h"
#include "index/manifest.h"
#include "index/pending_postings.h"
#include "index/segment.h"
#include "index/store_status.h"
#include "index/text_store.h"
#include "platform/env.h"
#include "platform/mutex.h"
#include "platform/path.h"
#include "platform/shared_mutex.h"
#include "text/terms.h"

namespace Corvan::Search {

class SegmentWriter;

class IndexStore {
 public:
  // The store keeps `env`, which must outlive it. Paths compare and hash by `style`.
  explicit IndexStore(Platform::Env* env = Platform::Env::Default(),
                      Platform::PathStyle style = Platform::kHostPathStyle);
  ~IndexStore();
  IndexStore(const IndexStore&) = delete;
  IndexStore& operator=(const IndexStore&) = delete;

  // --- the folder
  // Opens (creating) the folder and loads its index; a missing or damaged index is
  // replaced by a new, empty one. False when the folder or a file of the index cannot
  // be used now (OpenFailure says why): nothing is deleted and the store stays closed.
  bool Open(std::u16string_view folder);
  // Opens the index of `folder` as its last committed manifest names it, for reading
  // only: nothing in the folder is created, cut or written, so another process may be
  // writing the index meanwhile. Every change then does nothing. False when the folder
  // holds no readable index (OpenFailure says why).
  bool OpenReadOnly(std::u16string_view folder);
  // Why the last Open or OpenReadOnly failed; ok after one that succeeded.
  const StoreStatus& OpenFailure() const { return openFailure_; }
  // Flushes and closes; the store can be opened again.
  void Close() EXCLUDES(lock_);
  // Discards the index's contents and deletes its files; the store is closed after.
  void Reset();
  bool IsOpen() const { return open_; }
  // Whether `name` is one of the files a store keeps in its folder: the manifest, the
  // table, the text store, the segments (with their temporary files) and the log of
  // an index of the older form.
  static bool IsIndexFileName(std::u16string_view name, Platform::PathStyle style);
  bool IsReadOnly() const { return readOnly_; }
  const std::u16string& Folder() const { return folder_; }
  Platform::PathStyle Style() const { return style_; }

  // --- documents (writer thread)
  // Stores a document version with its text and returns its id, replacing (marking
  // deleted) the live version of the same path. kNoDocument when the store is not
  // open or the text could not be written.
  uint32_t AddDocument(const DocRecord& record, std::u16string_view text) EXCLUDES(lock_);
  // Marks the live version of `path` deleted; false when there is none.
  bool RemovePath(std::u16string_view path) EXCLUDES(lock_);
  // Marks deleted every live document below `folder`; returns how many.
  size_t RemoveFolder(std::u16string_view folder) EXCLUDES(lock_);

  // --- reading (any thread)
  std::optional<Hit> LookupPath(std::u16string_view path) const EXCLUDES(lock_);
  // Calls `f` for every live document in ascending id order, holding the lock
  // shared; `f` must not call back into the store (a View serves such readers).
  void ForEachDocument(const std::function<void(const Hit&)>& f) const EXCLUDES(lock_);
  // The stored text of any version (deleted ones too); empty when there is none or
  // it cannot be read.
  std::u16string GetText(uint32_t id) const EXCLUDES(lock_);
  // The table keeps its live count in an atomic of its own.
  int64_t LiveCount() const NO_THREAD_SAFETY_ANALYSIS { return table_.LiveCount(); }
  uint64_t DeadCount() const EXCLUDES(lock_);
  uint64_t DeadBytes() const EXCLUDES(lock_);
  uint64_t TextBytes() const EXCLUDES(lock_);
  bool SaveFailed() const { return saveFailed_.load(); }
  // The reason and file of the failure that set the save-failed flag; ok while the
  // flag is clear.
  StoreStatus LastSaveError() const;
  // The index was built by older term rules (some documents may lack terms that
  // today's rules give them); Compact brings it up to date.
  bool TermsOutdated() const EXCLUDES(lock_);

  // --- flush, merge and compaction (writer thread)
  // Writes the pending postings as a segment, merges when there are too many
  // segments, and commits the manifest.
  void Flush() EXCLUDES(lock_);
  // Rebuilds the index without its deleted documents in a sibling folder and swaps
  // it in. False when it did not happen (not open, too little free space, failed or
  // cancelled). Every document gets a new id.
  bool Compact() EXCLUDES(lock_);
  // Asks a running Compact to stop after the current document (any thread).
  void RequestCancel() { cancel_.exchange(true); }

  class View;

 private:
  friend class View;

  // Opening and loading (index_store.cpp).
  // Open, OpenReadOnly and Reset run while no other thread uses the store, which is as
  // good as holding the lock exclusively.
  void AssertNoOtherThread() const ASSERT_CAPABILITY(lock_) {}
  bool OpenFolder() REQUIRES(lock_);
  void FinishInterruptedCompaction();
  StoreStatus Load() REQUIRES(lock_);
  StoreStatus LoadCommitted(const Manifest& manifest) REQUIRES(lock_);
  StoreStatus LoadLegacyTable(const Manifest& manifest) REQUIRES(lock_);
  StoreStatus LoadForReading() REQUIRES(lock_);
  StoreStatus OpenSegments(const Manifest& manifest) REQUIRES(lock_);
  bool IsWritable() const { return IsOpen() && !readOnly_; }
  StoreStatus StartNewIndex() REQUIRES(lock_);
  StoreStatus WriteManifest() REQUIRES(lock_);
  void RemoveLegacyLog();
  void NoteSaveFailure(const StoreStatus& why) EXCLUDES(saveErrorMutex_);
  void NoteSaved() EXCLUDES(saveErrorMutex_);
  void ReleaseAll() REQUIRES(lock_);
  void RemoveIndexFiles();
  std::u16string FilePath(std::u16string_view name) const;
  std::u16string SegmentPath(uint32_t number) const;
  void RemoveSegmentFiles(uint32_t number);

  // Documents (index_documents.cpp).
  void CollectDocumentTerms(std::u16string_view path, std::u16string_view text);
  // Writer thread: reads the table and the pending postings without the lock.
  bool FlushDue() const NO_THREAD_SAFETY_ANALYSIS;

  // Flush, merge and compaction (index_flush.cpp).
  std::shared_ptr<Segment> WriteSegment(uint32_t number, const std::function<bool(SegmentWriter&)>& fill,
                                        StoreStatus* failure);
  bool WritePending() EXCLUDES(lock_);
  bool CommitManifest() REQUIRES(lock_);
  void RemoveObsoleteSegments();
  void MergeIfNeeded();
  bool Merge(size_t from) EXCLUDES(lock_);
  bool CopyLiveDocuments(IndexStore& target) EXCLUDES(lock_);
  bool SwapInFolder(const std::u16string& newFolder, const std::u16string& oldFolder) EXCLUDES(lock_);

  // The writer thread changes these only with the lock held exclusively, so it reads
  // them without the lock; other threads take it.
  const DocumentTable& WriterTable() const NO_THREAD_SAFETY_ANALYSIS { return table_; }
  const PendingPostings& WriterPending() const NO_THREAD_SAFETY_ANALYSIS { return pending_; }
  const std::vector<std::shared_ptr<Segment>>& WriterSegments() const NO_THREAD_SAFETY_ANALYSIS { return segments_; }

  Platform::Env* env_;
  Platform::PathStyle style_;
  std::u16string folder_;
  mutable Platform::SharedMutex lock_;

  DocumentTable table_ GUARDED_BY(lock_);
  uint32_t documentsInSegments_ = 0;
  PendingPostings pending_ GUARDED_BY(lock_);
  std::vector<std::shared_ptr<Segment>> segments_ GUARDED_BY(lock_);
  std::vector<uint32_t> segmentNumbers_;
  uint32_t nextSegment_ = 1;
  // The manifest's, kept until a compaction renews every term.
  uint32_t version_ GUARDED_BY(lock_) = kManifestVersion;
  DocumentFiles files_;
  TextStore text_;
  bool open_ = false;
  // Opened from a docs.log, which goes once a manifest of today's form is committed.
  bool legacyLog_ = false;
  std::atomic<bool> saveFailed_{false};
  mutable Platform::Mutex saveErrorMutex_ ACQUIRED_AFTER(lock_);
  StoreStatus saveError_ GUARDED_BY(saveErrorMutex_);
  StoreStatus openFailure_;
  std::atomic<bool> cancel_{false};
  bool readOnly_ = false;
  // Segments merged away whose files go once a manifest without them is committed.
  std::vector<uint32_t> obsoleteSegments_;

  // Writer-thread scratch, kept between documents.
  std::string termBytes_;           // the document's terms in UTF-8, concatenated, repeats included
  std::vector<uint32_t> termEnds_;  // where each term ends in termBytes_
};

// Read access for a search: holds the store lock shared from construction to
// destruction, so the table, the deleted bitmap, the segment list and the pending
// postings stay as they are. Do not call the store's own locking readers while
// holding a View on the same thread; use the View's.
//
// The analysis cannot follow the lock from the constructor into the methods, so they
// are exempt from it.
class IndexStore::View {
 public:
  explicit View(const IndexStore& store) : store_(store), lock_(store.lock_) {}

  uint32_t DocumentCount() const NO_THREAD_SAFETY_ANALYSIS { return store_.table_.size(); }
  DocEntry Entry(uint32_t id) const NO_THREAD_SAFETY_ANALYSIS { return store_.table_.Entry(id); }
  std::u16string_view PathOf(uint32_t id) const NO_THREAD_SAFETY_ANALYSIS { return store_.table_.PathOf(id); }
  Hit MakeHit(uint32_t id) const NO_THREAD_SAFETY_ANALYSIS { return store_.table_.MakeHit(id); }
  bool IsDeleted(uint32_t id) const NO_THREAD_SAFETY_ANALYSIS { return store_.table_.IsDeleted(id); }
  // Bit i set when document i is deleted; may be shorter than the table.
  std::span<const uint64_t> DeletedWords() const NO_THREAD_SAFETY_ANALYSIS { return store_.table_.DeletedWords(); }
  std::span<const std::shared_ptr<Segment>> Segments() const NO_THREAD_SAFETY_ANALYSIS { return store_.segments_; }
  const PendingPostings& Pending() const NO_THREAD_SAFETY_ANALYSIS { return store_.pending_; }
  // Every segment and the pending postings: sets the bits of the ids of every term
  // equal to `token` (or beginning with it, with `prefix`).
  void LookupTerm(std::string_view token, bool prefix, std::span<uint64_t> words,
                  size_t bitCount) const NO_THREAD_SAFETY_ANALYSIS;
  // The stored text of `id` (any version), empty when out of range or unreadable.
  std::u16string Text(uint32_t id) const NO_THREAD_SAFETY_ANALYSIS;

 private:
  const IndexStore& store_;
  Platform::ReaderLock lock_;
};

}  // namespace Corvan::Search
