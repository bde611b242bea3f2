/*
 * Keeps docs.dat and paths.dat in step with a DocumentTable. Reading maps the committed prefix of
 * both files, after checking that each is long enough, and hands the views to the table. Writing
 * opens both files at the committed lengths and records those lengths as already written. Each
 * Sync then appends only what the table gained since, in writes of at most 64 KiB, and syncs both
 * files before moving its counters. A failed Sync therefore leaves the counters unchanged, and the
 * next call writes the same bytes again.
 */
#include "index/document_files.h"

#include <algorithm>

namespace Corvan::Search {

using Platform::IoStatus;

namespace {

// Written in pieces of 64 KiB: the system caches a file in pieces as large as the
// writes, and a reader that maps the file and touches one entry gets the whole piece
// counted against its memory.
constexpr size_t kWriteBytes = 0x10000;
// Only whole records go into one write, so each write starts on a record boundary.
constexpr uint32_t kRecordsPerWrite = kWriteBytes / kEntryRecordBytes;

StoreStatus MapAtLeast(Platform::Env& env, std::u16string_view path, uint64_t committed,
                       std::unique_ptr<Platform::MappedFile>* view) {
  IoStatus s = env.MapFile(path, view);
  // A missing file counts as damage, since the manifest commits bytes in it.
  if (s == IoStatus::NotFound) return StoreStatus::Damaged(path);
  if (s != IoStatus::Ok) return StoreStatus::Io(s, path);
  if ((*view)->bytes().size() < committed) return StoreStatus::Damaged(path);
  (*view)->AdviseRandomAccess();
  return {};
}

StoreStatus OpenAtLeast(Platform::Env& env, std::u16string_view path, uint64_t committed,
                        std::unique_ptr<Platform::File>* file) {
  Platform::OpenOptions options{Platform::Access::ReadWrite, Platform::Disposition::OpenAlways, Platform::Share::All,
                                false};
  uint64_t size = 0;
  IoStatus s = env.OpenFile(path, options, file);
  if (s == IoStatus::Ok) s = (*file)->GetSize(&size);
  if (s != IoStatus::Ok) {
    file->reset();
    return StoreStatus::Io(s, path);
  }
  if (size < committed) {
    file->reset();
    return StoreStatus::Damaged(path);
  }
  return {};
}

}  // namespace

StoreStatus MapCommittedTable(Platform::Env& env, std::u16string_view entriesPath, std::u16string_view pathsPath,
                              uint32_t count, uint64_t pathBytes, std::vector<uint64_t> deleted, uint64_t deadBytes,
                              DocumentTable& table) {
  // Paths are stored as 2-byte UTF-16 units, so an odd length cannot be made of whole units.
  if (pathBytes % 2 != 0) return StoreStatus::Damaged(pathsPath);
  std::unique_ptr<Platform::MappedFile> entries, paths;
  // The product is taken in 64 bits so that a large count cannot overflow 32 bits.
  StoreStatus s = MapAtLeast(env, entriesPath, uint64_t(count) * kEntryRecordBytes, &entries);
  if (s.ok()) s = MapAtLeast(env, pathsPath, pathBytes, &paths);
  if (!s.ok()) return s;
  table.Attach(std::move(entries), std::move(paths), count, pathBytes / 2, std::move(deleted), deadBytes);
  return {};
}

StoreStatus DocumentFiles::Open(Platform::Env& env, std::u16string_view entriesPath, std::u16string_view pathsPath,
                                uint32_t count, uint64_t pathBytes) {
  // Closing first means a failed reopen keeps nothing from an earlier open.
  Close();
  // The paths are kept before any check so that later errors can name the file.
  entriesPath_ = entriesPath;
  pathsPath_ = pathsPath;
  if (pathBytes % 2 != 0) return StoreStatus::Damaged(pathsPath);
  StoreStatus s = OpenAtLeast(env, entriesPath, uint64_t(count) * kEntryRecordBytes, &entries_);
  if (s.ok()) s = OpenAtLeast(env, pathsPath, pathBytes, &paths_);
  if (!s.ok()) {
    Close();
    return s;
  }
  // Starting the counters at the committed lengths makes the next Sync write right after them,
  // over any uncommitted tail.
  writtenCount_ = count;
  writtenUnits_ = pathBytes / 2;
  return {};
}

void DocumentFiles::Close() {
  entries_.reset();
  paths_.reset();
  writtenCount_ = 0;
  writtenUnits_ = 0;
}

StoreStatus DocumentFiles::Sync(const DocumentTable& table) {
  if (!IsOpen()) return StoreStatus::Io(IoStatus::InvalidArgument, entriesPath_);
  // When the table has gained nothing, neither file is written or synced.
  if (writtenCount_ == table.size() && writtenUnits_ == table.PathUnits()) return {};
  std::vector<uint8_t> records;
  for (uint32_t from = writtenCount_; from < table.size();) {
    // Each pass writes at most kRecordsPerWrite records at byte offset from * kEntryRecordBytes.
    const uint32_t to = std::min<uint32_t>(table.size(), from + kRecordsPerWrite);
    records.clear();
    table.EncodeEntries(from, to, records);
    if (IoStatus s = entries_->Write(uint64_t(from) * kEntryRecordBytes, records.data(), records.size());
        s != IoStatus::Ok) {
      return StoreStatus::Io(s, entriesPath_);
    }
    from = to;
  }
  const std::u16string_view units = table.PathUnitsFrom(writtenUnits_);
  for (size_t done = 0; done < units.size();) {
    // At most 32,768 units, which is 64 KiB, go into one write.
    const size_t n = std::min(units.size() - done, kWriteBytes / 2);
    if (IoStatus s = paths_->Write(2 * (writtenUnits_ + done), units.data() + done, 2 * n); s != IoStatus::Ok) {
      return StoreStatus::Io(s, pathsPath_);
    }
    done += n;
  }
  // Both files are synced before the counters move, so a failure here still counts nothing as
  // written.
  if (IoStatus s = entries_->Sync(); s != IoStatus::Ok) return StoreStatus::Io(s, entriesPath_);
  if (IoStatus s = paths_->Sync(); s != IoStatus::Ok) return StoreStatus::Io(s, pathsPath_);
  writtenCount_ = table.size();
  writtenUnits_ = table.PathUnits();
  return {};
}

}  // namespace Corvan::Search
