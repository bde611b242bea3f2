#include "platform/env.h"

#include "platform/folder_watcher.h"

namespace Corvan::Platform {

const char* IoStatusName(IoStatus status) {
  switch (status) {
    case IoStatus::Ok: return "ok";
    case IoStatus::NotFound: return "not found";
    case IoStatus::AccessDenied: return "access denied";
    case IoStatus::SharingViolation: return "in use by another program";
    case IoStatus::AlreadyExists: return "already exists";
    case IoStatus::DiskFull: return "disk full";
    case IoStatus::NotEmpty: return "folder not empty";
    case IoStatus::InvalidArgument: return "invalid argument";
    case IoStatus::IoError: return "input/output error";
  }
  return "unknown error";
}

std::unique_ptr<FolderWatcher> Env::NewFolderWatcher(WatchFilter) { return nullptr; }

std::unique_ptr<FolderWatcher> EnvWrapper::NewFolderWatcher(WatchFilter filter) {
  return target_.NewFolderWatcher(std::move(filter));
}

IoStatus ReadWholeFile(Env& env, std::u16string_view path, std::string* out, uint64_t maxBytes) {
  std::unique_ptr<File> file;
  OpenOptions options;
  options.sequential = true;
  if (IoStatus s = env.OpenFile(path, options, &file); s != IoStatus::Ok) return s;
  uint64_t size = 0;
  if (IoStatus s = file->GetSize(&size); s != IoStatus::Ok) return s;
  if (size > maxBytes) return IoStatus::InvalidArgument;
  out->resize(size);
  size_t got = 0;
  if (IoStatus s = file->Read(0, out->data(), out->size(), &got); s != IoStatus::Ok) return s;
  out->resize(got);
  return IoStatus::Ok;
}

IoStatus ReplaceFileContents(Env& env, std::u16string_view path, Bytes data) {
  std::u16string tmp = std::u16string(path) + u".tmp";
  std::unique_ptr<File> file;
  OpenOptions options{Access::Write, Disposition::CreateAlways, Share::None, false};
  IoStatus s = env.OpenFile(tmp, options, &file);
  if (s == IoStatus::Ok) s = file->Write(0, data.data(), data.size());
  if (s == IoStatus::Ok) s = file->Sync();
  file.reset();
  if (s == IoStatus::Ok) s = env.Move(tmp, path, true);
  if (s != IoStatus::Ok) env.RemoveFile(tmp);
  return s;
}

}  // namespace Corvan::Platform
