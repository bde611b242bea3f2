#include "index/document_log.h"

#include "index/committed_file.h"

namespace Corvan::Search {

void AppendAddRecord(std::vector<uint8_t>& out, uint32_t id, const DocEntry& entry, std::u16string_view path) {
  PutU8(out, kLogAddRecord);
  PutU32(out, id);
  PutU64(out, entry.size);
  PutU64(out, entry.lastWrite);
  PutU64(out, entry.textOffset);
  PutU32(out, entry.compressedLength);
  PutU32(out, entry.textLength);
  PutU8(out, uint8_t(entry.kind));
  PutU8(out, uint8_t(entry.outcome));
  PutU16(out, uint16_t(path.size()));
  for (char16_t unit : path) PutU16(out, unit);
}

void AppendDeleteRecord(std::vector<uint8_t>& out, uint32_t id) {
  PutU8(out, kLogDeleteRecord);
  PutU32(out, id);
}

namespace {

bool ReplayAdd(ByteReader& r, DocumentTable& table, std::u16string& path) {
  if (r.remaining() < kLogAddRecordFixedBytes - 1) return false;
  if (r.U32() != table.size()) return false;
  DocEntry e;
  e.size = r.U64();
  e.lastWrite = r.U64();
  e.textOffset = r.U64();
  e.compressedLength = r.U32();
  e.textLength = r.U32();
  e.kind = DocKind(r.U8());
  e.outcome = ExtractOutcome(r.U8());
  Bytes units = r.Span(size_t(r.U16()) * 2);
  if (!r.ok()) return false;
  path.resize(units.size() / 2);
  for (size_t i = 0; i < path.size(); ++i) path[i] = char16_t(LoadU16(units.data() + 2 * i));
  table.Append(e, path);
  return true;
}

bool ReplayDelete(ByteReader& r, DocumentTable& table) {
  uint32_t id = r.U32();
  if (!r.ok() || id >= table.size()) return false;
  table.MarkDeleted(id);
  return true;
}

}  // namespace

bool ReplayLog(Bytes log, DocumentTable& table) {
  ByteReader r(log);
  std::u16string path;
  while (!r.AtEnd()) {
    const uint8_t type = r.U8();
    const bool ok = type == kLogAddRecord      ? ReplayAdd(r, table, path)
                    : type == kLogDeleteRecord ? ReplayDelete(r, table)
                                               : false;
    if (!ok) return false;
  }
  return true;
}

using Platform::IoStatus;

namespace {
constexpr size_t kLogBatchBytes = 64 * 1024;
}  // namespace

StoreStatus DocumentLogFile::Open(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                                  std::string* committed) {
  Close();
  path_ = path;
  StoreStatus s = OpenCommittedFile(env, path, committedLength, &file_);
  return s.ok() ? ReadCommitted(committedLength, committed) : s;
}

StoreStatus DocumentLogFile::OpenForReading(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                                            std::string* committed) {
  Close();
  path_ = path;
  StoreStatus s = OpenCommittedFileForReading(env, path, committedLength, &file_);
  return s.ok() ? ReadCommitted(committedLength, committed) : s;
}

StoreStatus DocumentLogFile::ReadCommitted(uint64_t committedLength, std::string* committed) {
  committed->resize(size_t(committedLength));
  size_t got = 0;
  IoStatus s = file_->Read(0, committed->data(), committed->size(), &got);
  if (s != IoStatus::Ok || got != committed->size()) {
    StoreStatus why = s != IoStatus::Ok ? StoreStatus::Io(s, path_) : StoreStatus::Damaged(path_);
    Close();
    return why;
  }
  length_ = committedLength;
  return {};
}

void DocumentLogFile::Close() {
  file_.reset();
  length_ = 0;
  unwritten_.clear();
}

IoStatus DocumentLogFile::WriteUnwritten() {
  if (unwritten_.empty()) return IoStatus::Ok;
  IoStatus s = file_->Write(length_ - unwritten_.size(), unwritten_.data(), unwritten_.size());
  if (s == IoStatus::Ok) unwritten_.clear();
  return s;
}

void DocumentLogFile::Append(const std::vector<uint8_t>& record) {
  if (!file_) return;
  unwritten_.insert(unwritten_.end(), record.begin(), record.end());
  length_ += record.size();
  if (unwritten_.size() >= kLogBatchBytes) WriteUnwritten();
}

StoreStatus DocumentLogFile::Sync() {
  if (!file_) return StoreStatus::Io(IoStatus::InvalidArgument, path_);
  IoStatus s = WriteUnwritten();
  if (s == IoStatus::Ok) s = file_->Sync();
  return StoreStatus::Io(s, path_);
}

}  // namespace Corvan::Search
