// Flush, merge and compaction: the writer thread's work on segments and folders.
#include <algorithm>

#include "index/index_store.h"
#include "index/merge_policy.h"
#include "index/postings.h"
#include "index/segment_writer.h"

namespace Corvan::Search {

using Platform::IoStatus;

namespace {

uint64_t FolderFileBytes(Platform::Env& env, const std::u16string& folder) {
  uint64_t total = 0;
  env.ListFolder(folder, [&](const Platform::DirEntry& e) {
    if (!e.info.IsDirectory()) total += e.info.size;
    return true;
  });
  return total;
}

// One input of a merge: a segment and its current entry, with the first eight bytes
// of its term as a big-endian number, which orders most terms without comparing them.
struct MergeCursor {
  const Segment* segment;
  uint32_t entry = 0;
  std::string_view term;
  uint64_t head = 0;

  explicit MergeCursor(const Segment* s) : segment(s) { Load(); }
  bool AtEnd() const { return entry == segment->TermCount(); }
  void Advance() {
    ++entry;
    Load();
  }
  void Load() {
    term = entry < segment->TermCount() ? segment->Term(entry) : std::string_view();
    head = TermHead(term);
  }
  // Compares as CompareTerms does: bytes as unsigned, a prefix first. Terms of at most
  // eight bytes with equal heads differ only in length (the shorter one is padded with
  // zeros, which are then the longer one's bytes), so they need no byte comparison.
  int Compare(const MergeCursor& other) const {
    if (head != other.head) return head < other.head ? -1 : 1;
    if (term.size() > 8 || other.term.size() > 8) return CompareTerms(term, other.term);
    return term.size() == other.term.size() ? 0 : term.size() < other.term.size() ? -1 : 1;
  }
  // Whether the cursor is at `other`, whose head is `otherHead`.
  bool Holds(uint64_t otherHead, std::string_view other) const {
    return head == otherHead && term.size() == other.size() && (term.size() <= 8 || term == other);
  }
};

// Whether a run of ids may hold a deleted one, judged by whole 64-id words of the
// deletion bitmap through a prefix count of its non-zero words, made once per merge.
class DeletedWords {
 public:
  explicit DeletedWords(std::span<const uint64_t> words) : before_(words.size() + 1, 0) {
    for (size_t i = 0; i < words.size(); ++i) before_[i + 1] = before_[i] + (words[i] != 0);
  }
  bool AnyBetween(uint32_t first, uint32_t last) const {
    const size_t end = before_.size() - 1;
    return before_[std::min<size_t>(last / 64 + 1, end)] != before_[std::min<size_t>(first / 64, end)];
  }

 private:
  std::vector<uint32_t> before_;
};

bool StrictlyAscending(std::span<const uint32_t> ids) {
  bool ascending = true;
  for (size_t i = 1; i < ids.size(); ++i) ascending &= ids[i] > ids[i - 1];
  return ascending;
}

// Appends the ids of `list` that are neither deleted nor beyond the table and keep
// `merged` ascending; true when that was all of them. A list that is ascending, above
// `merged` and inside the table, and whose words hold no deletion, goes in whole.
bool AppendLive(std::span<const uint32_t> list, const DocumentTable& table, const DeletedWords& deleted,
                std::vector<uint32_t>& merged) {
  if (list.empty()) return false;
  if (list.back() < table.size() && (merged.empty() || list.front() > merged.back()) &&
      !deleted.AnyBetween(list.front(), list.back()) && StrictlyAscending(list)) {
    merged.insert(merged.end(), list.begin(), list.end());
    return true;
  }
  const size_t before = merged.size();
  for (uint32_t id : list) {
    if (id < table.size() && !table.IsDeleted(id) && (merged.empty() || id > merged.back())) merged.push_back(id);
  }
  return merged.size() - before == list.size();
}

// Streams the terms of `inputs` (oldest first) in term order into `writer`, each
// with the ascending concatenation of its ids that are neither deleted nor beyond
// the table. Damaged inputs cannot make the output unsorted: out-of-order terms and
// ids are dropped. A term found in one input that keeps all its ids is copied as it
// is encoded, after decoding has checked it.
bool MergeTerms(const std::vector<std::shared_ptr<Segment>>& inputs, const DocumentTable& table,
                SegmentWriter& writer) {
  std::vector<MergeCursor> cursors;
  for (const auto& in : inputs) cursors.emplace_back(in.get());
  const DeletedWords deleted(table.DeletedWords());
  std::vector<uint32_t> merged, decoded;
  std::vector<MergeCursor*> holding;  // the cursors at the smallest term
  std::string last;
  bool wrote = false;
  for (;;) {
    holding.clear();
    for (MergeCursor& c : cursors) {
      if (c.AtEnd()) continue;
      const int order = holding.empty() ? -1 : c.Compare(*holding[0]);
      if (order < 0) holding.clear();
      if (order <= 0) holding.push_back(&c);
    }
    if (holding.empty()) return true;
    const std::string_view term = holding[0]->term;  // points into a mapped segment
    const uint64_t head = holding[0]->head;
    merged.clear();
    size_t lists = 0;
    Bytes whole;  // the encoded list, when it is the only one and kept all its ids
    for (MergeCursor* c : holding) {
      for (; !c->AtEnd() && c->Holds(head, term); c->Advance()) {
        const Bytes list = c->segment->Postings(c->entry);
        const BlockRows rows = c->segment->Rows();
        const size_t used = DecodePostings(list, decoded, rows);
        ++lists;
        if (AppendLive(decoded, table, deleted, merged) && rows == BlockRows::kPacked) whole = list.first(used);
      }
    }
    if (merged.empty() || (wrote && CompareTerms(term, last) <= 0)) continue;
    if (!(lists == 1 && !whole.empty() ? writer.AddEncoded(term, whole) : writer.Add(term, merged))) return false;
    last.assign(term);
    wrote = true;
  }
}

}  // namespace

void IndexStore::Flush() {
  if (!IsWritable()) return;
  if (!WritePending()) return;
  MergeIfNeeded();
  bool committed;
  {
    Platform::WriterLock lock(lock_);
    committed = CommitManifest();
  }
  if (committed) RemoveObsoleteSegments();
}

// With the lock held exclusively. A manifest that cannot be written leaves the
// previous one in force and is reported through the save-failed flag.
bool IndexStore::CommitManifest() {
  StoreStatus s = WriteManifest();
  if (s.ok()) return true;
  NoteSaveFailure(s);
  return false;
}

void IndexStore::RemoveObsoleteSegments() {
  for (uint32_t number : obsoleteSegments_) env_->RemoveFile(SegmentPath(number));
  obsoleteSegments_.clear();
}

// Writes segment `number` through `fill` and opens it; nullptr, with the reason in
// `failure`, when a step failed.
std::shared_ptr<Segment> IndexStore::WriteSegment(uint32_t number, const std::function<bool(SegmentWriter&)>& fill,
                                                  StoreStatus* failure) {
  const std::u16string path = SegmentPath(number);
  SegmentWriter writer(*env_, path);
  if (!writer.Create() || !fill(writer) || !writer.Finish()) {
    *failure = writer.Failure().ok() ? StoreStatus::Io(IoStatus::IoError, path) : writer.Failure();
    return nullptr;
  }
  IoStatus mapped = IoStatus::Ok;
  std::shared_ptr<Segment> segment = Segment::Open(*env_, path, &mapped);
  if (!segment) *failure = mapped == IoStatus::Ok ? StoreStatus::Damaged(path) : StoreStatus::Io(mapped, path);
  return segment;
}

bool IndexStore::WritePending() {
  if (WriterTable().size() == documentsInSegments_) return true;
  const uint32_t number = nextSegment_;
  {
    // The term table is the largest part of the pending postings and the flush does
    // not use it: its memory goes to the sort instead.
    Platform::WriterLock lock(lock_);
    pending_.ReleaseTable();
  }
  StoreStatus failure;
  std::shared_ptr<Segment> segment = WriteSegment(
      number,
      [&](SegmentWriter& writer) {
        return WriterPending().ForEachInTermOrder(
            [&](std::string_view term, std::span<const uint32_t> ids) { return writer.Add(term, ids); });
      },
      &failure);
  bool committed = false;
  {
    Platform::WriterLock lock(lock_);
    nextSegment_ = number + 1;
    if (segment) {
      NoteSaved();
      segments_.push_back(segment);
      segmentNumbers_.push_back(number);
      pending_.Clear();
      documentsInSegments_ = table_.size();
      committed = CommitManifest();
    }
  }
  if (!segment) {
    NoteSaveFailure(failure);
    RemoveSegmentFiles(number);
    return false;
  }
  if (committed) RemoveObsoleteSegments();
  return true;
}

void IndexStore::MergeIfNeeded() {
  if (WriterSegments().size() < kMergeSegments) return;
  std::vector<uint64_t> sizes;
  for (uint32_t number : segmentNumbers_) {
    Platform::FileInfo info;
    sizes.push_back(env_->GetFileInfo(SegmentPath(number), &info) == IoStatus::Ok ? info.size : 0);
  }
  Merge(ChooseMergeStart(sizes));
}

bool IndexStore::Merge(size_t from) {
  std::vector<std::shared_ptr<Segment>> inputs;
  {
    Platform::ReaderLock lock(lock_);
    inputs.assign(segments_.begin() + ptrdiff_t(from), segments_.end());
  }
  const uint32_t number = nextSegment_;
  StoreStatus failure;  // a merge that fails changes nothing; the next flush tries again
  std::shared_ptr<Segment> merged = WriteSegment(
      number, [&](SegmentWriter& writer) { return MergeTerms(inputs, WriterTable(), writer); }, &failure);
  if (!merged) {
    RemoveSegmentFiles(number);
    return false;
  }
  bool committed;
  {
    Platform::WriterLock lock(lock_);
    obsoleteSegments_.insert(obsoleteSegments_.end(), segmentNumbers_.begin() + ptrdiff_t(from), segmentNumbers_.end());
    segments_.resize(from);
    segmentNumbers_.resize(from);
    segments_.push_back(merged);
    segmentNumbers_.push_back(number);
    nextSegment_ = number + 1;
    committed = CommitManifest();
  }
  inputs.clear();
  if (committed) RemoveObsoleteSegments();
  return true;
}

bool IndexStore::Compact() {
  if (!IsWritable()) return false;
  Flush();
  const std::u16string newFolder = folder_ + u".new";
  const std::u16string oldFolder = folder_ + u".old";
  Platform::RemoveTree(*env_, newFolder, style_);
  Platform::RemoveTree(*env_, oldFolder, style_);
  const uint64_t size = FolderFileBytes(*env_, folder_);
  uint64_t free = 0;
  if (env_->FreeSpace(folder_, &free) != IoStatus::Ok || free < size + size / 5) return false;
  cancel_ = false;
  {
    IndexStore target(env_, style_);
    bool ok = target.Open(newFolder) && CopyLiveDocuments(target);
    if (ok) {
      target.Flush();
      ok = !target.SaveFailed();
    }
    target.Close();
    if (!ok) {
      Platform::RemoveTree(*env_, newFolder, style_);
      return false;
    }
  }
  return SwapInFolder(newFolder, oldFolder);
}

bool IndexStore::CopyLiveDocuments(IndexStore& target) {
  std::vector<uint32_t> ids;
  {
    Platform::ReaderLock lock(lock_);
    for (uint32_t id = 0; id < table_.size(); ++id) {
      if (!table_.IsDeleted(id)) ids.push_back(id);
    }
  }
  DocRecord record;
  std::u16string text;
  for (uint32_t id : ids) {
    {
      Platform::ReaderLock lock(lock_);
      const DocEntry& e = table_.Entry(id);
      record = {std::u16string(table_.PathOf(id)), e.size, e.lastWrite, e.kind, e.outcome};
      text = text_.Read(e);
    }
    if (cancel_) return false;
    if (target.AddDocument(record, text) == kNoDocument && target.SaveFailed()) return false;
  }
  return true;
}

// Moves the rebuilt index into place (the old one aside first, back again if the
// second move fails) and reloads the folder, all with the lock held exclusively.
bool IndexStore::SwapInFolder(const std::u16string& newFolder, const std::u16string& oldFolder) {
  bool swapped = false;
  {
    Platform::WriterLock lock(lock_);
    ReleaseAll();
    if (env_->Move(folder_, oldFolder, false) == IoStatus::Ok) {
      swapped = env_->Move(newFolder, folder_, false) == IoStatus::Ok;
      if (!swapped) env_->Move(oldFolder, folder_, false);
    }
    OpenFolder();
  }
  Platform::RemoveTree(*env_, swapped ? oldFolder : newFolder, style_);
  return swapped;
}

}  // namespace Corvan::Search
