#include "index/committed_file.h"

namespace Corvan::Search {

using Platform::IoStatus;

bool OpenCommittedFile(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                       std::unique_ptr<Platform::File>* file) {
  Platform::OpenOptions options{Platform::Access::ReadWrite, Platform::Disposition::OpenAlways,
                                Platform::Share::All, false};
  uint64_t size = 0;
  if (env.OpenFile(path, options, file) != IoStatus::Ok || (*file)->GetSize(&size) != IoStatus::Ok ||
      size < committedLength) {
    file->reset();
    return false;
  }
  if (size > committedLength && (*file)->Truncate(committedLength) != IoStatus::Ok) {
    file->reset();
    return false;
  }
  return true;
}

bool OpenCommittedFileForReading(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                                 std::unique_ptr<Platform::File>* file) {
  Platform::OpenOptions options{Platform::Access::Read, Platform::Disposition::OpenExisting, Platform::Share::All,
                                false};
  uint64_t size = 0;
  if (env.OpenFile(path, options, file) != IoStatus::Ok || (*file)->GetSize(&size) != IoStatus::Ok ||
      size < committedLength) {
    file->reset();
    return false;
  }
  return true;
}

}  // namespace Corvan::Search
