/*
 * Builds helpers on Env's basic calls: status names, a whole-file read, a write that replaces a
 * file by moving a synced temporary file over it, and a recursive removal that stops at links. The
 * base Env has no folder watcher, and EnvWrapper forwards that call like every other.
 */
#include "platform/env.h"

#include "platform/folder_watcher.h"

namespace Corvan::Platform {

// The fallback covers a value outside the enumerators.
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

// The buffer is sized from GetSize and then cut to what Read returned, so a file that shrinks
// between the two calls still yields exactly its bytes. A 0-byte file gives an empty string.
IoStatus ReadWholeFile(Env& env, std::u16string_view path, std::string* out, uint64_t maxBytes) {
  std::unique_ptr<File> file;
  OpenOptions options;
  options.sequential = true;
  if (IoStatus s = env.OpenFile(path, options, &file); s != IoStatus::Ok) return s;
  uint64_t size = 0;
  if (IoStatus s = file->GetSize(&size); s != IoStatus::Ok) return s;
  // A file over maxBytes is refused before any memory is allocated for it.
  if (size > maxBytes) return IoStatus::InvalidArgument;
  out->resize(size);
  size_t got = 0;
  if (IoStatus s = file->Read(0, out->data(), out->size(), &got); s != IoStatus::Ok) return s;
  out->resize(got);
  return IoStatus::Ok;
}

// `path` itself is touched only by the final Move, after the new bytes have been written and
// synced.
IoStatus ReplaceFileContents(Env& env, std::u16string_view path, Bytes data) {
  std::u16string tmp = std::u16string(path) + u".tmp";
  std::unique_ptr<File> file;
  OpenOptions options{Access::Write, Disposition::CreateAlways, Share::None, false};
  IoStatus s = env.OpenFile(tmp, options, &file);
  if (s == IoStatus::Ok) s = file->Write(0, data.data(), data.size());
  if (s == IoStatus::Ok) s = file->Sync();
  // The temporary file was opened with Share::None and is closed here, before it is moved.
  file.reset();
  if (s == IoStatus::Ok) s = env.Move(tmp, path, true);
  // Any failure, including a failed open, removes the temporary file. That removal's own status is
  // ignored, so the first failure is what returns.
  if (s != IoStatus::Ok) env.RemoveFile(tmp);
  return s;
}

namespace {

// A link to a folder goes as a file on POSIX and as a folder on Windows; either call
// removes the link, not what it points to.
IoStatus RemoveLink(Env& env, std::u16string_view path) {
  IoStatus s = env.RemoveFile(path);
  return s == IoStatus::Ok ? s : env.RemoveFolder(path);
}

// Entries are collected before anything is removed, so the folder does not change while it is
// listed. A child that has already vanished (NotFound) is not a failure. After the first real
// failure the remaining children and the folder itself are still tried.
IoStatus RemoveEntry(Env& env, std::u16string_view path, const FileInfo& info, PathStyle style) {
  // This is checked before IsDirectory, so a link to a folder is removed and never entered.
  if (info.attributes & Attr::ReparsePoint) return RemoveLink(env, path);
  if (!info.IsDirectory()) return env.RemoveFile(path);
  std::vector<DirEntry> entries;
  IoStatus first = env.ListFolder(path, [&](const DirEntry& e) {
    entries.push_back(e);
    return true;
  });
  for (const auto& e : entries) {
    IoStatus s = RemoveEntry(env, JoinPath(path, e.name, style), e.info, style);
    if (first == IoStatus::Ok && s != IoStatus::NotFound) first = s;
  }
  IoStatus s = env.RemoveFolder(path);
  // Example: a locked child gives SharingViolation, then RemoveFolder gives NotEmpty, and the
  // caller sees SharingViolation.
  return first != IoStatus::Ok ? first : s;
}

}  // namespace

// A path that is missing at the start, or whose removal ends in NotFound, counts as Ok.
IoStatus RemoveTree(Env& env, std::u16string_view path, PathStyle style) {
  FileInfo info;
  IoStatus s = env.GetFileInfo(path, &info);
  if (s == IoStatus::Ok) s = RemoveEntry(env, path, info, style);
  return s == IoStatus::NotFound ? IoStatus::Ok : s;
}

}  // namespace Corvan::Platform
