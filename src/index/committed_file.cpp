/*
 * Opens append-only store files so that only their committed bytes count. Both openers share a
 * helper that opens the file, reads its size, and turns a file shorter than the committed length
 * into Damaged. The read-write opener then cuts off anything beyond the committed length, while
 * the read-only opener leaves the file as it is. On each failure the file pointer is reset, so a
 * caller is never left holding a half-opened file.
 */
#include "index/committed_file.h"

namespace Corvan::Search {

using Platform::IoStatus;

namespace {

StoreStatus OpenAtLeast(Platform::Env& env, std::u16string_view path, const Platform::OpenOptions& options,
                        uint64_t committedLength, std::unique_ptr<Platform::File>* file, uint64_t* size) {
  IoStatus s = env.OpenFile(path, options, file);
  if (s == IoStatus::Ok) s = (*file)->GetSize(size);
  if (s != IoStatus::Ok) {
    file->reset();
    return StoreStatus::Io(s, path);
  }
  // A short file has lost committed bytes, which is damage to the index and not an I/O failure.
  if (*size < committedLength) {
    file->reset();
    return StoreStatus::Damaged(path);
  }
  return {};
}

}  // namespace

StoreStatus OpenCommittedFile(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                              std::unique_ptr<Platform::File>* file) {
  Platform::OpenOptions options{Platform::Access::ReadWrite, Platform::Disposition::OpenAlways, Platform::Share::All,
                                false};
  uint64_t size = 0;
  if (StoreStatus s = OpenAtLeast(env, path, options, committedLength, file, &size); !s.ok()) return s;
  // At exactly the committed length nothing is cut, so no write happens.
  if (size == committedLength) return {};
  // Drops bytes appended after the last manifest, e.g. a 120-byte file with 100 committed bytes
  // goes back to 100.
  if (IoStatus s = (*file)->Truncate(committedLength); s != IoStatus::Ok) {
    file->reset();
    return StoreStatus::Io(s, path);
  }
  return {};
}

StoreStatus OpenCommittedFileForReading(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                                        std::unique_ptr<Platform::File>* file) {
  Platform::OpenOptions options{Platform::Access::Read, Platform::Disposition::OpenExisting, Platform::Share::All,
                                false};
  uint64_t size = 0;
  return OpenAtLeast(env, path, options, committedLength, file, &size);
}

}  // namespace Corvan::Search
