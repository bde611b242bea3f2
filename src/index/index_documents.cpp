// Adding, removing, looking up and reading documents.
#include <algorithm>

#include "base/utf.h"
#include "index/index_store.h"
#include "index/merge_policy.h"

namespace Corvan::Search {

namespace {

// Conjoining jamo lie in U+1100..U+11FF. Only text holding one of them is copied and composed
// before its terms are taken, so other text is used as given.
bool HasConjoiningJamo(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t u) { return u >= 0x1100 && u <= 0x11FF; });
}

// Returns a composed copy and leaves the caller's view untouched. It is used for the document text
// and for the file and folder names alike.
std::u16string Composed(std::u16string_view text) {
  std::u16string out(text);
  ComposeHangul(out);
  return out;
}

// Appends each term as UTF-8 and notes where it ends. Terms hold no surrogates, so
// every unit is one scalar value; the general converter takes any term that does.
// The buffer grows ahead in large steps and is cut to size by Finish.
class Utf8Terms final : public TermSink {
 public:
  // Both buffers are members that the store reuses for each document. Clearing them here keeps an
  // earlier document's terms and end offsets out of this one.
  Utf8Terms(std::string& bytes, std::vector<uint32_t>& ends) : bytes_(bytes), ends_(ends) {
    bytes_.clear();
    ends_.clear();
  }

  void Term(std::u16string_view term) override {
    // A UTF-16 unit takes at most three UTF-8 bytes, so reserving three bytes per unit lets the
    // writes below skip bounds checks. For example, an empty buffer and a 10-unit term grow to
    // max(0, 30 + 4096) = 4126 bytes.
    if (at_ + 3 * term.size() > bytes_.size()) bytes_.resize(std::max(2 * bytes_.size(), at_ + 3 * term.size() + 4096));
    char* out = bytes_.data();
    size_t at = at_;
    for (char16_t u : term) {
      if (u < 0x80) {
        out[at++] = char(u);
      } else if (u < 0x800) {
        out[at++] = char(0xC0 | (u >> 6));
        out[at++] = char(0x80 | (u & 0x3F));
      } else if (!IsSurrogate(u)) {
        out[at++] = char(0xE0 | (u >> 12));
        out[at++] = char(0x80 | ((u >> 6) & 0x3F));
        out[at++] = char(0x80 | (u & 0x3F));
      } else {
        // A surrogate first cuts off the bytes already written for this term, then AppendUtf8
        // converts the whole term after `at_`. The buffer then ends exactly at `at`, and the next
        // Term grows it again.
        bytes_.resize(at_);
        AppendUtf8(term, bytes_);
        at = bytes_.size();
        break;
      }
    }
    at_ = at;
    // `ends_` holds running end offsets. Term i spans from ends_[i-1], or 0 for the first term, up
    // to ends_[i].
    ends_.push_back(uint32_t(at));
  }

  // Cuts off the slack reserved past the last term. Without this, termBytes_ would carry unwritten
  // bytes after the final end offset.
  void Finish() { bytes_.resize(at_); }

 private:
  std::string& bytes_;
  std::vector<uint32_t>& ends_;
  size_t at_ = 0;
};

}  // namespace

// The terms of the text, the file name and the name of the folder holding the file,
// in UTF-8; gathered before the lock is taken. Repeats are left for the pending
// postings to drop.
void IndexStore::CollectDocumentTerms(std::u16string_view path, std::u16string_view text) {
  Utf8Terms sink(termBytes_, termEnds_);
  CollectTerms(text, sink);
  // The file name and the parent folder's name are composed as well, since text only gets composed
  // when it holds jamo.
  CollectTerms(Composed(Platform::FileNameOf(path, style_)), sink);
  CollectTerms(Composed(Platform::FileNameOf(Platform::ParentOf(path, style_), style_)), sink);
  sink.Finish();
}

bool IndexStore::FlushDue() const {
  // table_.size() also counts deleted entries. So every document added since the last flush counts
  // toward kFlushDocuments, removed or not.
  return table_.size() - documentsInSegments_ >= kFlushDocuments || pending_.Total() > kFlushPostings;
}

uint32_t IndexStore::AddDocument(const DocRecord& record, std::u16string_view text) {
  // When IsWritable is false, nothing is read or written and kNoDocument comes back.
  if (!IsWritable()) return kNoDocument;
  std::u16string composed;
  // `text` views `composed` from here on, so `composed` must outlive every use of `text` below.
  if (HasConjoiningJamo(text)) {
    composed = Composed(text);
    text = composed;
  }
  CollectDocumentTerms(record.path, text);
  DocEntry entry;
  entry.size = record.size;
  entry.lastWrite = record.lastWrite;
  entry.kind = record.kind;
  entry.outcome = record.outcome;
  // The text is stored before the table changes. If that fails, the old entry for the path stays
  // live and no id is handed out.
  if (StoreStatus s = text_.Append(text, entry); !s.ok()) {
    NoteSaveFailure(s);
    return kNoDocument;
  }
  uint32_t id;
  {
    Platform::WriterLock lock(lock_);
    // Adding a path again marks its live id deleted and appends a new id. Ids are never reused.
    if (std::optional<uint32_t> old = table_.FindLive(record.path)) table_.MarkDeleted(*old);
    id = table_.Append(entry, record.path);
    pending_.AddTerms(id, termBytes_, termEnds_);
  }
  // Flush runs only after the writer lock is released, because Flush takes that lock itself.
  if (FlushDue()) Flush();
  return id;
}

bool IndexStore::RemovePath(std::u16string_view path) {
  if (!IsWritable()) return false;
  Platform::WriterLock lock(lock_);
  std::optional<uint32_t> id = table_.FindLive(path);
  if (!id) return false;
  table_.MarkDeleted(*id);
  return true;
}

size_t IndexStore::RemoveFolder(std::u16string_view folder) {
  if (!IsWritable()) return 0;
  while (!folder.empty() && Platform::IsPathSeparator(folder.back(), style_)) folder.remove_suffix(1);
  if (folder.empty()) return 0;
  size_t count = 0;
  Platform::WriterLock lock(lock_);
  for (uint32_t id : table_.LiveBelow(folder)) {
    table_.MarkDeleted(id);
    ++count;
  }
  return count;
}

std::optional<Hit> IndexStore::LookupPath(std::u16string_view path) const {
  Platform::ReaderLock lock(lock_);
  if (!IsOpen()) return std::nullopt;
  std::optional<uint32_t> id = table_.FindLive(path);
  if (!id) return std::nullopt;
  return table_.MakeHit(*id);
}

void IndexStore::ForEachDocument(const std::function<void(const Hit&)>& f) const {
  Platform::ReaderLock lock(lock_);
  // `f` runs while the reader lock is held, and deleted ids are skipped.
  for (uint32_t id = 0; id < table_.size(); ++id) {
    if (!table_.IsDeleted(id)) f(table_.MakeHit(id));
  }
}

std::u16string IndexStore::GetText(uint32_t id) const {
  Platform::ReaderLock lock(lock_);
  // An id past the table yields empty text. A deleted id still inside the table returns its stored
  // text.
  return id < table_.size() ? text_.Read(table_.Entry(id)) : std::u16string();
}

uint64_t IndexStore::DeadCount() const {
  Platform::ReaderLock lock(lock_);
  return uint64_t(int64_t(table_.size()) - table_.LiveCount());
}

uint64_t IndexStore::DeadBytes() const {
  Platform::ReaderLock lock(lock_);
  return table_.DeadBytes();
}

uint64_t IndexStore::TextBytes() const {
  Platform::ReaderLock lock(lock_);
  return text_.Length();
}

void IndexStore::View::LookupTerm(std::string_view token, bool prefix, std::span<uint64_t> words,
                                  size_t bitCount) const {
  // Every segment, then the pending postings, marks its matches in `words`. A term is therefore
  // found whether it has been flushed or not.
  for (const auto& segment : store_.segments_) segment->Lookup(token, prefix, words, bitCount);
  store_.pending_.Lookup(token, prefix, words, bitCount);
}

std::u16string IndexStore::View::Text(uint32_t id) const {
  return id < store_.table_.size() ? store_.text_.Read(store_.table_.Entry(id)) : std::u16string();
}

}  // namespace Corvan::Search
