// Env on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/utf.h"
#include "platform/env.h"
#include "platform/folder_watcher.h"
#include "platform/posix/inotify_watcher.h"
#include "platform/posix/mounts.h"
#include "platform/posix/native_path.h"
#include "platform/posix/stat_info.h"

namespace Corvan::Platform {
namespace {

// Folds errno values into IoStatus; ENOTDIR joins ENOENT as NotFound, read-only file systems count
// as AccessDenied, quota exhaustion as DiskFull, and any value not listed becomes IoError.
IoStatus FromErrno(int e) {
  switch (e) {
    case 0: return IoStatus::Ok;
    case ENOENT:
    case ENOTDIR: return IoStatus::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return IoStatus::AccessDenied;
    case EBUSY:
    case ETXTBSY: return IoStatus::SharingViolation;
    case EEXIST: return IoStatus::AlreadyExists;
    case ENOSPC:
    case EDQUOT: return IoStatus::DiskFull;
    case ENOTEMPTY: return IoStatus::NotEmpty;
    case EINVAL:
    case ENAMETOOLONG:
    case EISDIR: return IoStatus::InvalidArgument;
    default: return IoStatus::IoError;
  }
}

// Reads errno, so it must run straight after the failing call, before anything else can overwrite
// errno.
IoStatus LastError() { return FromErrno(errno); }

uint64_t ToFileTime(const struct timespec& ts) { return UnixTimeToFileTime(ts.tv_sec, uint32_t(ts.tv_nsec)); }

// Reads keep the last-access time where the system lets us (the owner, or root).
int OpenForReading(const char* path, int flags) {
  // O_NOATIME fails with EPERM when the caller neither owns the file nor is privileged; the open
  // is then retried without it.
  int fd = ::open(path, flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(path, flags);
  return fd;
}

std::string_view BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// Makes a rename or creation in `dir` durable.
void SyncFolder(const std::string& dir) {
  // An empty folder name means the current folder; failures to open or sync the folder are not
  // passed on to the caller.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Examples: "a" gives ".", "/a" gives "/", and "/a/b" gives "/a".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  // Keeps reading until n bytes arrive or pread returns 0 at end of file, so Ok can come with got
  // below n; EINTR is retried, and on another error got holds what was read so far.
  IoStatus Read(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    *got = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (*got < n) {
      ssize_t r = ::pread(fd_, out + *got, n - *got, off_t(offset + *got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      if (r == 0) break;
      *got += size_t(r);
    }
    return IoStatus::Ok;
  }

  // pwrite may write fewer bytes than asked, so the loop continues from `done` until everything is
  // written, retrying on EINTR.
  IoStatus Write(uint64_t offset, const void* data, size_t n) override {
    const auto* in = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::pwrite(fd_, in + done, n - done, off_t(offset + done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      done += size_t(w);
    }
    return IoStatus::Ok;
  }

  // fdatasync flushes the data and the metadata needed to read it back, such as the size, but not
  // timestamps.
  IoStatus Sync() override { return ::fdatasync(fd_) == 0 ? IoStatus::Ok : LastError(); }

  IoStatus GetSize(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return LastError();
    *size = uint64_t(st.st_size);
    return IoStatus::Ok;
  }

  // ftruncate both shortens and extends; bytes added by extending read as zeros.
  IoStatus Truncate(uint64_t size) override { return ::ftruncate(fd_, off_t(size)) == 0 ? IoStatus::Ok : LastError(); }

 private:
  int fd_;
};

class PosixMappedFile final : public MappedFile {
 public:
  // A null address means an empty view of size 0, which the destructor and AdviseRandomAccess both
  // skip.
  PosixMappedFile(void* address, size_t size) : address_(address), size_(size) {}
  ~PosixMappedFile() override {
    if (address_) ::munmap(address_, size_);
  }
  Bytes bytes() const override { return {static_cast<const uint8_t*>(address_), size_}; }
  void AdviseRandomAccess() override {
    if (address_) ::madvise(address_, size_, MADV_RANDOM);
  }

 private:
  void* address_;
  size_t size_;
};

class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  // The lock comes from flock on this descriptor in LockFile.
  ~PosixFileLock() override { ::close(fd_); }  // closing releases the lock

 private:
  int fd_;
};

class PosixEnv final : public Env {
 public:
  IoStatus OpenFile(std::u16string_view path, const OpenOptions& options, std::unique_ptr<File>* file) override {
    // O_CLOEXEC keeps the descriptor out of child processes.
    int flags = O_CLOEXEC;
    flags |= options.access == Access::Read ? O_RDONLY : options.access == Access::Write ? O_WRONLY : O_RDWR;
    // OpenAlways creates a missing file and CreateAlways also empties an existing one;
    // OpenExisting adds neither, so a missing file gives ENOENT and NotFound.
    if (options.disposition == Disposition::OpenAlways) flags |= O_CREAT;
    if (options.disposition == Disposition::CreateAlways) flags |= O_CREAT | O_TRUNC;
    std::string native = ToNativePath(path);
    // Non-blocking so that opening a named pipe cannot hang; only plain files are used.
    int fd = options.access == Access::Read ? OpenForReading(native.c_str(), flags | O_NONBLOCK)
                                            : ::open(native.c_str(), flags | O_NONBLOCK, 0666);
    // After a successful open, anything but a regular file (folder, pipe, device) is closed and
    // reported as InvalidArgument.
    if (fd < 0) return LastError();
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return IoStatus::InvalidArgument;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // O_NONBLOCK has been cleared again by this point, so later reads and writes block normally;
    // the sequential hint asks the kernel for read-ahead over the whole file.
    if (options.sequential) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Any disposition that may create the file syncs its folder so that the new directory entry is
    // durable as well.
    if (options.disposition != Disposition::OpenExisting) SyncFolder(FolderOf(native));
    *file = std::make_unique<PosixFile>(fd);
    return IoStatus::Ok;
  }

  IoStatus MapFile(std::u16string_view path, std::unique_ptr<MappedFile>* view) override {
    // Opened non-blocking for the same reason as OpenFile, with the access time kept where
    // allowed.
    int fd = OpenForReading(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return LastError();
    struct stat st;
    IoStatus status = IoStatus::Ok;
    void* address = nullptr;
    if (::fstat(fd, &st) != 0) {
      status = LastError();
    } else if (!S_ISREG(st.st_mode)) {
      status = IoStatus::InvalidArgument;
    } else if (st.st_size > 0) {
      address = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
      if (address == MAP_FAILED) {
        address = nullptr;
        status = LastError();
      }
    }
    ::close(fd);
    // The descriptor has already been closed; the mapping stays valid after close until munmap in
    // the view's destructor.
    if (status == IoStatus::Ok) *view = std::make_unique<PosixMappedFile>(address, address ? size_t(st.st_size) : 0);
    return status;
  }

  IoStatus Move(std::u16string_view from, std::u16string_view to, bool replace) override {
    std::string src = ToNativePath(from), dst = ToNativePath(to);
    // With replace, rename overwrites an existing target; otherwise renameat2 with
    // RENAME_NOREPLACE fails with EEXIST, which becomes AlreadyExists.
    int r = replace
                ? ::rename(src.c_str(), dst.c_str())
                : int(::syscall(SYS_renameat2, AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), 1 /*RENAME_NOREPLACE*/));
    if (r != 0) return LastError();
    // The target folder is synced so the move is durable, and the source folder too when the entry
    // left a different folder.
    SyncFolder(FolderOf(dst));
    if (FolderOf(src) != FolderOf(dst)) SyncFolder(FolderOf(src));
    return IoStatus::Ok;
  }

  IoStatus RemoveFile(std::u16string_view path) override {
    std::string native = ToNativePath(path);
    struct stat st;
    // lstat means a symbolic link to a folder is unlinked as a link, while a real folder is
    // refused with AccessDenied.
    if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return IoStatus::AccessDenied;
    return ::unlink(native.c_str()) == 0 ? IoStatus::Ok : LastError();
  }

  IoStatus CreateFolder(std::u16string_view path) override {
    std::string native = ToNativePath(path);
    // An already existing folder counts as success; if the existing entry is not a folder, EEXIST
    // becomes AlreadyExists.
    if (::mkdir(native.c_str(), 0777) == 0) return IoStatus::Ok;
    int e = errno;
    struct stat st;
    if (e == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return IoStatus::Ok;
    return FromErrno(e);
  }

  IoStatus RemoveFolder(std::u16string_view path) override {
    return ::rmdir(ToNativePath(path).c_str()) == 0 ? IoStatus::Ok : LastError();
  }

  IoStatus ListFolder(std::u16string_view path, const std::function<bool(const DirEntry&)>& entry) override {
    std::string native = ToNativePath(path);
    // The folder is opened first so its device id can be read and the entries can be examined
    // relative to its descriptor.
    int dfd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return LastError();
    struct stat self;
    DIR* dir = ::fstat(dfd, &self) == 0 ? ::fdopendir(dfd) : nullptr;
    if (!dir) {
      // fdopendir failed and so did not take over dfd, so it is closed here; on success closedir
      // later closes it.
      IoStatus s = LastError();
      ::close(dfd);
      return s;
    }
    while (!native.empty() && native.back() == '/') native.pop_back();
    // Trailing slashes have been stripped so that native + "/" + name has no doubled slash; one
    // DirEntry is reused for every callback.
    DirEntry item;
    while (struct dirent* d = ::readdir(dir)) {
      std::string_view name = d->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      // Entries are examined without following links; one that disappears between readdir and
      // fstatat is skipped.
      if (::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished meanwhile
      bool targetIsDir = false, foreignMount = false;
      struct stat target;
      // For a symbolic link the target is also examined, following the link, to learn whether it
      // points at a folder.
      if (S_ISLNK(st.st_mode) && ::fstatat(dfd, d->d_name, &target, 0) == 0) targetIsDir = S_ISDIR(target.st_mode);
      // A subfolder on a different device from the listed folder is a mount point, and only then
      // is IsForeignMount asked.
      if (S_ISDIR(st.st_mode) && st.st_dev != self.st_dev) foreignMount = IsForeignMount(native + "/" + d->d_name);
      item.name = FromNativeName(name);
      item.info = InfoFromStat(st, name, targetIsDir, foreignMount);
      // The callback returning false ends the listing early, still with Ok.
      if (!entry(item)) break;
    }
    ::closedir(dir);
    return IoStatus::Ok;
  }

  IoStatus GetFileInfo(std::u16string_view path, FileInfo* info) override {
    std::string native = ToNativePath(path);
    struct stat st;
    // lstat describes a link itself rather than its target; the target is examined separately
    // below.
    if (::lstat(native.c_str(), &st) != 0) return LastError();
    bool targetIsDir = false, foreignMount = false;
    struct stat other;
    if (S_ISLNK(st.st_mode) && ::stat(native.c_str(), &other) == 0) targetIsDir = S_ISDIR(other.st_mode);
    if (S_ISDIR(st.st_mode)) {
      while (native.size() > 1 && native.back() == '/') native.pop_back();
      // After trimming trailing slashes, the folder's device is compared with its parent's; a
      // difference marks a mount point, and "/" is never checked.
      std::string parent = FolderOf(native);
      if (native != "/" && ::stat(parent.c_str(), &other) == 0 && other.st_dev != st.st_dev) {
        foreignMount = IsForeignMount(native);
      }
    }
    *info = InfoFromStat(st, BaseName(native), targetIsDir, foreignMount);
    return IoStatus::Ok;
  }

  IoStatus LockFile(std::u16string_view path, std::unique_ptr<FileLock>* lock) override {
    // The lock file is created if missing; flock with LOCK_NB fails at once instead of waiting
    // when another descriptor holds the lock, and that case becomes SharingViolation.
    int fd = ::open(ToNativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return LastError();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      return e == EWOULDBLOCK ? IoStatus::SharingViolation : FromErrno(e);
    }
    *lock = std::make_unique<PosixFileLock>(fd);
    return IoStatus::Ok;
  }

  IoStatus FreeSpace(std::u16string_view path, uint64_t* bytes) override {
    struct statvfs fs;
    // f_bavail counts blocks available to unprivileged users, multiplied by the fragment size to
    // give bytes.
    if (::statvfs(ToNativePath(path).c_str(), &fs) != 0) return LastError();
    *bytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    return IoStatus::Ok;
  }

  uint64_t MonotonicMs() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole seconds and nanoseconds are combined into milliseconds, the nanoseconds truncated.
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
  }

  uint64_t NowFileTime() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ToFileTime(ts);
  }

  std::optional<std::u16string> GetEnv(std::u16string_view name) override {
    const char* v = std::getenv(Utf16ToUtf8(name).c_str());
    if (!v) return std::nullopt;
    return FromNativeName(v);
  }

  bool SetBackgroundMode(bool background) override {
    // SCHED_IDLE can be left again without privileges, unlike a raised nice value;
    // the I/O class follows (idle, or back to the default).
    struct sched_param param {};
    // Both the CPU scheduling class and the I/O priority are always attempted; the result is true
    // only if both succeed.
    bool ok = ::sched_setscheduler(0, background ? SCHED_IDLE : SCHED_OTHER, &param) == 0;
    constexpr int kIoprioWhoProcess = 1, kClassShift = 13, kClassIdle = 3;
    long prio = background ? (long(kClassIdle) << kClassShift) : 0;
    // Process 0 means the calling process; the idle I/O class shifted by 13 forms the priority
    // value, and 0 returns to the default.
    ok = ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, prio) == 0 && ok;
    return ok;
  }

  std::vector<std::u16string> FixedDrives() override {
    std::vector<std::u16string> drives;
    // Mount points that IsRemovableDevice rejects are left out; each remaining one is reported as
    // a UTF-16 name.
    for (const std::string& point : FixedMountPoints(ReadMountTable(), IsRemovableDevice)) {
      drives.push_back(FromNativeName(point));
    }
    return drives;
  }

  bool IsUsbAttached(std::u16string_view path) override {
    std::vector<MountEntry> table = ReadMountTable();
    const MountEntry* mount = MountHolding(table, ToNativePath(path));
    // False when no mount holds the path or its device major number is 0; otherwise the device
    // numbers decide.
    return mount && mount->major != 0 && IsUsbDevice(mount->major, mount->minor);
  }

  std::unique_ptr<FolderWatcher> NewFolderWatcher(WatchFilter filter) override {
    return NewInotifyWatcher(std::move(filter));
  }
};

}  // namespace

Env* Env::Default() {
  // Created on first call and never destroyed, so the same Env stays usable through static
  // destruction.
  static PosixEnv* env = new PosixEnv;
  return env;
}

}  // namespace Corvan::Platform
