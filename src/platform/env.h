// Env: the engine's only door to the operating system's files, clocks, environment
// and thread priority.
//
// Env::Default() is the host's implementation (Win32 or POSIX) and lives for the
// whole process. MemEnv (mem_env.h) keeps files in memory and injects failures for
// tests. All Env methods may be called from any thread. A File is used by one thread
// at a time; a MappedFile's bytes may be read by any number of threads.
//
// Paths are UTF-16. On Windows they go to the wide file API (in the long form once
// they reach 260 units); on POSIX they are converted to UTF-8, with bytes that are
// not UTF-8 carried as the units U+DC80-U+DCFF so every name survives a round trip.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "platform/path.h"

namespace Corvan::Platform {

enum class IoStatus : uint8_t {
  Ok,
  NotFound,  // the file or a folder on its path does not exist
  AccessDenied,
  SharingViolation,  // another handle does not share the access asked for
  AlreadyExists,
  DiskFull,
  NotEmpty,  // a folder that still has entries
  InvalidArgument,
  IoError,  // anything else
};
const char* IoStatusName(IoStatus status);

// File attribute bits. The Windows values serve on every system.
namespace Attr {
constexpr uint32_t ReadOnly = 0x1;
constexpr uint32_t Hidden = 0x2;
constexpr uint32_t System = 0x4;
constexpr uint32_t Directory = 0x10;
constexpr uint32_t Archive = 0x20;
constexpr uint32_t Normal = 0x80;
constexpr uint32_t ReparsePoint = 0x400;
constexpr uint32_t Offline = 0x1000;
constexpr uint32_t RecallOnOpen = 0x40000;
constexpr uint32_t RecallOnDataAccess = 0x400000;
}  // namespace Attr

// Reparse tags that make an entry a link to somewhere else. On POSIX a symbolic link
// carries Symlink, and a folder where a file system that is not a local fixed disk
// is mounted carries MountPoint, as a mounted volume's folder does on Windows.
namespace ReparseTag {
constexpr uint32_t MountPoint = 0xA0000003;
constexpr uint32_t Symlink = 0xA000000C;
}  // namespace ReparseTag

// Times are FILETIME values: 100 ns units since 1601-01-01 UTC.
struct FileInfo {
  uint64_t size = 0;
  uint64_t lastWrite = 0;
  uint32_t attributes = 0;
  uint32_t reparseTag = 0;  // meaningful only with Attr::ReparsePoint
  bool IsDirectory() const { return attributes & Attr::Directory; }
  // A symbolic link, junction or mount point: reading through it leaves the folder.
  bool IsLink() const {
    return (attributes & Attr::ReparsePoint) &&
           (reparseTag == ReparseTag::Symlink || reparseTag == ReparseTag::MountPoint);
  }
};

struct DirEntry {
  std::u16string name;
  FileInfo info;
};

class FolderWatcher;
// Whether the subfolder `folder`, found below a watched root, is watched as well.
using WatchFilter = std::function<bool(std::u16string_view folder, const FileInfo& info)>;

enum class Access : uint8_t { Read, Write, ReadWrite };
enum class Disposition : uint8_t {
  OpenExisting,  // fails with NotFound when missing
  OpenAlways,    // created empty when missing
  CreateAlways,  // created anew, truncating an existing file
};
namespace Share {
constexpr uint8_t None = 0, Read = 1, Write = 2, Delete = 4, All = 7;
}

struct OpenOptions {
  Access access = Access::Read;
  Disposition disposition = Disposition::OpenExisting;
  uint8_t share = Share::All;  // enforced on Windows only
  bool sequential = false;     // hint: the file is read front to back
};

// An open file. Reads and writes are positioned; the destructor closes the handle.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;
  // Reads up to `n` bytes at `offset`; *got < n only at the end of the file.
  virtual IoStatus Read(uint64_t offset, void* buffer, size_t n, size_t* got) = 0;
  // Writes all `n` bytes at `offset` or fails.
  virtual IoStatus Write(uint64_t offset, const void* data, size_t n) = 0;
  // Makes everything written so far durable (FlushFileBuffers / fsync).
  virtual IoStatus Sync() = 0;
  virtual IoStatus GetSize(uint64_t* size) = 0;
  // Sets the end of the file, cutting or extending with zeros.
  virtual IoStatus Truncate(uint64_t size) = 0;
};

// A read-only mapped view of a whole file; the bytes stay valid until destruction.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  virtual ~MappedFile() = default;
  virtual Bytes bytes() const = 0;
  // A hint that the bytes will be read here and there rather than front to back: the
  // system then reads (and maps) no more than the pages touched and their neighbours.
  virtual void AdviseRandomAccess() {}
};

// An exclusive lock on a file, held until destruction (and released by the system if
// the process dies).
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  virtual ~FileLock() = default;
};

class Env {
 public:
  Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;
  virtual ~Env() = default;

  // The host's implementation.
  static Env* Default();

  virtual IoStatus OpenFile(std::u16string_view path, const OpenOptions& options, std::unique_ptr<File>* file) = 0;
  // Maps an existing file read-only, sharing it for reading, writing and deleting (a
  // writer may go on appending to a file that readers map; they use only the part
  // they know to be complete). A 0-byte file gives an empty view.
  virtual IoStatus MapFile(std::u16string_view path, std::unique_ptr<MappedFile>* view) = 0;
  // Moves a file or folder. With `replace`, an existing file at `to` is replaced.
  // When this returns Ok the move is durable.
  virtual IoStatus Move(std::u16string_view from, std::u16string_view to, bool replace) = 0;
  virtual IoStatus RemoveFile(std::u16string_view path) = 0;
  // Creates one folder; Ok when it already exists as a folder.
  virtual IoStatus CreateFolder(std::u16string_view path) = 0;
  // Deletes an empty folder.
  virtual IoStatus RemoveFolder(std::u16string_view path) = 0;
  // Calls `entry` for every entry of the folder except "." and "..", with the size,
  // last-write time and attributes the listing itself gives; stops early when it
  // returns false.
  virtual IoStatus ListFolder(std::u16string_view path, const std::function<bool(const DirEntry&)>& entry) = 0;
  virtual IoStatus GetFileInfo(std::u16string_view path, FileInfo* info) = 0;
  // Takes an exclusive lock on `path` (created when missing) without waiting;
  // SharingViolation while another process or object holds it.
  virtual IoStatus LockFile(std::u16string_view path, std::unique_ptr<FileLock>* lock) = 0;
  // Bytes available to this user on the volume holding `path`.
  virtual IoStatus FreeSpace(std::u16string_view path, uint64_t* bytes) = 0;

  // Milliseconds from an arbitrary start; never goes back.
  virtual uint64_t MonotonicMs() = 0;
  // The wall clock as a FILETIME value.
  virtual uint64_t NowFileTime() = 0;
  virtual std::optional<std::u16string> GetEnv(std::u16string_view name) = 0;
  // Puts the calling thread into (or out of) the background mode: lowest CPU and I/O
  // priority. Best effort; false when the system refused.
  virtual bool SetBackgroundMode(bool background) = 0;

  // The roots of the local fixed disks: on Windows "C:\\" and the like for every
  // drive the system reports as fixed; on Linux the mount points of local,
  // non-removable disk file systems (doc/indexer.md). Empty where unknown.
  virtual std::vector<std::u16string> FixedDrives() { return {}; }
  // Whether `path` lies on a disk attached through USB (such disks are not watched,
  // so they can be unplugged safely). False where unknown.
  virtual bool IsUsbAttached(std::u16string_view path) {
    (void)path;
    return false;
  }
  // A watcher of recursive folder changes; null where the system has none. `filter`
  // decides which subfolders are watched where the system watches folder by folder.
  // (folder_watcher.h defines the watcher.)
  virtual std::unique_ptr<FolderWatcher> NewFolderWatcher(WatchFilter filter);
};

// Forwards every call to another Env; tests derive from it and override only the
// calls they watch or fail.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}
  Env& Target() const { return target_; }

  IoStatus OpenFile(std::u16string_view path, const OpenOptions& options, std::unique_ptr<File>* file) override {
    return target_.OpenFile(path, options, file);
  }
  IoStatus MapFile(std::u16string_view path, std::unique_ptr<MappedFile>* view) override {
    return target_.MapFile(path, view);
  }
  IoStatus Move(std::u16string_view from, std::u16string_view to, bool replace) override {
    return target_.Move(from, to, replace);
  }
  IoStatus RemoveFile(std::u16string_view path) override { return target_.RemoveFile(path); }
  IoStatus CreateFolder(std::u16string_view path) override { return target_.CreateFolder(path); }
  IoStatus RemoveFolder(std::u16string_view path) override { return target_.RemoveFolder(path); }
  IoStatus ListFolder(std::u16string_view path, const std::function<bool(const DirEntry&)>& entry) override {
    return target_.ListFolder(path, entry);
  }
  IoStatus GetFileInfo(std::u16string_view path, FileInfo* info) override { return target_.GetFileInfo(path, info); }
  IoStatus LockFile(std::u16string_view path, std::unique_ptr<FileLock>* lock) override {
    return target_.LockFile(path, lock);
  }
  IoStatus FreeSpace(std::u16string_view path, uint64_t* bytes) override { return target_.FreeSpace(path, bytes); }
  uint64_t MonotonicMs() override { return target_.MonotonicMs(); }
  uint64_t NowFileTime() override { return target_.NowFileTime(); }
  std::optional<std::u16string> GetEnv(std::u16string_view name) override { return target_.GetEnv(name); }
  bool SetBackgroundMode(bool background) override { return target_.SetBackgroundMode(background); }
  std::vector<std::u16string> FixedDrives() override { return target_.FixedDrives(); }
  bool IsUsbAttached(std::u16string_view path) override { return target_.IsUsbAttached(path); }
  std::unique_ptr<FolderWatcher> NewFolderWatcher(WatchFilter filter) override;

 private:
  Env& target_;
};

// Reads a whole file through `env`; NotFound etc. as OpenFile reports them. Files
// larger than `maxBytes` give InvalidArgument.
IoStatus ReadWholeFile(Env& env, std::u16string_view path, std::string* out, uint64_t maxBytes = 0x7FFFFFFF);
// Writes `data` to `path` + ".tmp", syncs it and moves it over `path`.
IoStatus ReplaceFileContents(Env& env, std::u16string_view path, Bytes data);

// Deletes a file, or a folder with everything below it. A link (symbolic link,
// junction, mount point) is removed itself and never entered, so nothing outside
// `path` is touched. Ok when nothing is left, also when nothing was there; else the
// first failure.
IoStatus RemoveTree(Env& env, std::u16string_view path, PathStyle style = kHostPathStyle);

// FILETIME <-> seconds since 1970 (Unix time).
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;
inline uint64_t UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds) {
  return uint64_t(seconds) * 10000000ull + nanoseconds / 100 + kFileTimeUnixEpoch;
}

}  // namespace Corvan::Platform
