// Adding, removing, looking up and reading documents.
#include <algorithm>

#include "base/utf.h"
#include "index/index_store.h"
#include "index/merge_policy.h"

namespace Corvan::Search {

namespace {

bool HasConjoiningJamo(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t u) { return u >= 0x1100 && u <= 0x11FF; });
}

std::u16string Composed(std::u16string_view text) {
  std::u16string out(text);
  ComposeHangul(out);
  return out;
}

}  // namespace

// The terms of the text, the file name and the name of the folder holding the file,
// in UTF-8; gathered before the lock is taken.
void IndexStore::CollectDocumentTerms(std::u16string_view path, std::u16string_view text) {
  terms_.Clear();
  CollectTerms(text, terms_);
  CollectTerms(Composed(Platform::FileNameOf(path, style_)), terms_);
  CollectTerms(Composed(Platform::FileNameOf(Platform::ParentOf(path, style_), style_)), terms_);
  termBytes_.clear();
  termEnds_.clear();
  terms_.ForEach([&](std::u16string_view term) {
    AppendUtf8(term, termBytes_);
    termEnds_.push_back(uint32_t(termBytes_.size()));
  });
}

bool IndexStore::FlushDue() const {
  return table_.size() - documentsInSegments_ >= kFlushDocuments || pending_.Total() > kFlushPostings;
}

uint32_t IndexStore::AddDocument(const DocRecord& record, std::u16string_view text) {
  if (!IsOpen()) return kNoDocument;
  std::u16string composed;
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
  if (!text_.Append(text, entry)) {
    saveFailed_ = true;
    return kNoDocument;
  }
  record_.clear();
  uint32_t id;
  {
    std::unique_lock lock(lock_);
    if (std::optional<uint32_t> old = table_.FindLive(record.path)) {
      table_.MarkDeleted(*old);
      AppendDeleteRecord(record_, *old);
    }
    id = table_.Append(entry, record.path);
    AppendAddRecord(record_, id, table_.Entry(id), table_.PathOf(id));
    uint32_t start = 0;
    for (uint32_t end : termEnds_) {
      pending_.Add(std::string_view(termBytes_).substr(start, end - start), id);
      start = end;
    }
  }
  log_.Append(record_);
  if (FlushDue()) Flush();
  return id;
}

bool IndexStore::RemovePath(std::u16string_view path) {
  if (!IsOpen()) return false;
  record_.clear();
  {
    std::unique_lock lock(lock_);
    std::optional<uint32_t> id = table_.FindLive(path);
    if (!id) return false;
    table_.MarkDeleted(*id);
    AppendDeleteRecord(record_, *id);
  }
  log_.Append(record_);
  return true;
}

size_t IndexStore::RemoveFolder(std::u16string_view folder) {
  if (!IsOpen()) return 0;
  while (!folder.empty() && Platform::IsPathSeparator(folder.back(), style_)) folder.remove_suffix(1);
  if (folder.empty()) return 0;
  record_.clear();
  size_t count = 0;
  {
    std::unique_lock lock(lock_);
    for (uint32_t id : table_.LiveBelow(folder)) {
      table_.MarkDeleted(id);
      AppendDeleteRecord(record_, id);
      ++count;
    }
  }
  if (count != 0) log_.Append(record_);
  return count;
}

std::optional<Hit> IndexStore::LookupPath(std::u16string_view path) const {
  std::shared_lock lock(lock_);
  if (!IsOpen()) return std::nullopt;
  std::optional<uint32_t> id = table_.FindLive(path);
  if (!id) return std::nullopt;
  return table_.MakeHit(*id);
}

void IndexStore::ForEachDocument(const std::function<void(const Hit&)>& f) const {
  std::shared_lock lock(lock_);
  for (uint32_t id = 0; id < table_.size(); ++id) {
    if (!table_.IsDeleted(id)) f(table_.MakeHit(id));
  }
}

std::u16string IndexStore::GetText(uint32_t id) const {
  std::shared_lock lock(lock_);
  return id < table_.size() ? text_.Read(table_.Entry(id)) : std::u16string();
}

uint64_t IndexStore::DeadCount() const {
  std::shared_lock lock(lock_);
  return uint64_t(int64_t(table_.size()) - table_.LiveCount());
}

uint64_t IndexStore::DeadBytes() const {
  std::shared_lock lock(lock_);
  return table_.DeadBytes();
}

uint64_t IndexStore::TextBytes() const {
  std::shared_lock lock(lock_);
  return text_.Length();
}

void IndexStore::View::LookupTerm(std::string_view token, bool prefix, std::span<uint64_t> words,
                                  size_t bitCount) const {
  for (const auto& segment : store_.segments_) segment->Lookup(token, prefix, words, bitCount);
  store_.pending_.Lookup(token, prefix, words, bitCount);
}

std::u16string IndexStore::View::Text(uint32_t id) const {
  return id < store_.table_.size() ? store_.text_.Read(store_.table_.Entry(id)) : std::u16string();
}

}  // namespace Corvan::Search
