/*
 * Encodes the two docs.log record kinds as little-endian byte sequences and replays a log into an
 * empty DocumentTable. Replay reads one type byte, then hands off to the reader for that record.
 * An add record must carry the next id, which keeps table ids equal to their order in the log; a
 * delete record must name an id already added. Any other type, any record cut short, or any failed
 * check stops the replay with false. ReadCommittedLog loads exactly the committed prefix of the
 * log, through the read-only opener.
 */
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
  // The length is written as 16 bits; stored paths are cut to 65,535 units, so it fits.
  PutU16(out, uint16_t(path.size()));
  for (char16_t unit : path) PutU16(out, unit);
}

void AppendDeleteRecord(std::vector<uint8_t>& out, uint32_t id) {
  PutU8(out, kLogDeleteRecord);
  PutU32(out, id);
}

namespace {

bool ReplayAdd(ByteReader& r, DocumentTable& table, std::u16string& path) {
  // The type byte is already consumed, so the 40 fixed bytes after it must remain; a path cut
  // short is caught later by r.ok().
  if (r.Remaining() < kLogAddRecordFixedBytes - 1) return false;
  // The id must equal the table's size, i.e. the next id.
  if (r.U32() != table.size()) return false;
  DocEntry e;
  e.size = r.U64();
  e.lastWrite = r.U64();
  e.textOffset = r.U64();
  e.compressedLength = r.U32();
  e.textLength = r.U32();
  e.kind = DocKind(r.U8());
  e.outcome = ExtractOutcome(r.U8());
  // The length counts UTF-16 units, two bytes each; if fewer bytes remain, the reader is no longer
  // ok.
  Bytes units = r.Span(size_t(r.U16()) * 2);
  if (!r.ok()) return false;
  // `path` is one buffer that every add record reuses.
  path.resize(units.size() / 2);
  for (size_t i = 0; i < path.size(); ++i) path[i] = char16_t(LoadU16(units.data() + 2 * i));
  table.Append(e, path);
  return true;
}

bool ReplayDelete(ByteReader& r, DocumentTable& table) {
  uint32_t id = r.U32();
  // Deleting an id twice is accepted here; only ids not yet added are refused.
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

StoreStatus ReadCommittedLog(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                             std::string* committed) {
  std::unique_ptr<Platform::File> file;
  StoreStatus s = OpenCommittedFileForReading(env, path, committedLength, &file);
  // A missing log is damage, since the manifest commits bytes in it.
  if (s.io() == Platform::IoStatus::NotFound) return StoreStatus::Damaged(path);
  if (!s.ok()) return s;
  committed->resize(size_t(committedLength));
  size_t got = 0;
  const Platform::IoStatus read = file->Read(0, committed->data(), committed->size(), &got);
  if (read != Platform::IoStatus::Ok) return StoreStatus::Io(read, path);
  // A read that returns fewer bytes than committed means the file lost data.
  return got == committed->size() ? StoreStatus{} : StoreStatus::Damaged(path);
}

}  // namespace Corvan::Search
