// Env on Windows: the wide-character file API with long paths.
#include <windows.h>
#include <winioctl.h>

#include <memory>
#include <vector>

#include "platform/env.h"
#include "platform/folder_watcher.h"
#include "platform/path.h"
#include "platform/win32/folder_watcher_win32.h"

namespace Corvan::Platform {
namespace {

// Copies each char16_t into a wchar_t, which on Windows is the same 16-bit unit.
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// Windows paths as the API wants them: long form, NUL-terminated wide string.
std::wstring Native(std::u16string_view path) {
  std::u16string longPath = ToLongPath(path);
  return std::wstring(longPath.begin(), longPath.end());
}

// Folds Win32 error codes into IoStatus; missing drives and network shares count as NotFound like
// missing files, and any code not listed becomes IoError.
IoStatus FromWin32(DWORD e) {
  switch (e) {
    case ERROR_SUCCESS: return IoStatus::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return IoStatus::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return IoStatus::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return IoStatus::SharingViolation;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return IoStatus::AlreadyExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return IoStatus::DiskFull;
    case ERROR_DIR_NOT_EMPTY: return IoStatus::NotEmpty;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return IoStatus::InvalidArgument;
    default: return IoStatus::IoError;
  }
}

// Must run directly after the failing call, before another API call can overwrite the thread's
// last error.
IoStatus LastError() { return FromWin32(GetLastError()); }

// Joins two 32-bit halves, e.g. high 1 and low 2 give 0x100000002; a FILETIME counts
// 100-nanosecond intervals.
uint64_t Join(DWORD high, DWORD low) { return (uint64_t(high) << 32) | low; }
uint64_t Join(const FILETIME& ft) { return Join(ft.dwHighDateTime, ft.dwLowDateTime); }

// Owns one handle, closed on destruction; every read and write names its own offset through an
// OVERLAPPED.
class Win32File final : public File {
 public:
  explicit Win32File(HANDLE h) : h_(h) {}
  ~Win32File() override { CloseHandle(h_); }

  // Loops because one ReadFile takes a DWORD count; each chunk is capped at 1 GiB. End of file
  // ends the loop early, so *got can be less than n while the status is Ok.
  IoStatus Read(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    *got = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (*got < n) {
      OVERLAPPED ov{};
      // The 64-bit offset is split across the two DWORDs, e.g. 0x100000010 gives OffsetHigh 1 and
      // Offset 0x10.
      uint64_t at = offset + *got;
      ov.Offset = DWORD(at);
      ov.OffsetHigh = DWORD(at >> 32);
      DWORD chunk = DWORD(std::min<size_t>(n - *got, 1u << 30)), read = 0;
      if (!ReadFile(h_, out + *got, chunk, &read, &ov)) {
        // Reading at or past the end is a short read, not an error.
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return LastError();
      }
      if (read == 0) break;
      *got += read;
    }
    return IoStatus::Ok;
  }

  IoStatus Write(uint64_t offset, const void* data, size_t n) override {
    const auto* in = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
      OVERLAPPED ov{};
      uint64_t at = offset + done;
      ov.Offset = DWORD(at);
      ov.OffsetHigh = DWORD(at >> 32);
      DWORD chunk = DWORD(std::min<size_t>(n - done, 1u << 30)), written = 0;
      if (!WriteFile(h_, in + done, chunk, &written, &ov)) return LastError();
      // A call that reports success but writes nothing would otherwise loop forever.
      if (written == 0) return IoStatus::IoError;
      done += written;
    }
    return IoStatus::Ok;
  }

  IoStatus Sync() override { return FlushFileBuffers(h_) ? IoStatus::Ok : LastError(); }

  IoStatus GetSize(uint64_t* size) override {
    LARGE_INTEGER li;
    if (!GetFileSizeEx(h_, &li)) return LastError();
    *size = uint64_t(li.QuadPart);
    return IoStatus::Ok;
  }

  IoStatus Truncate(uint64_t size) override {
    LARGE_INTEGER li;
    li.QuadPart = LONGLONG(size);
    // Sets the pointer to size and makes that the end, so the file can shrink or grow.
    if (!SetFilePointerEx(h_, li, nullptr, FILE_BEGIN) || !SetEndOfFile(h_)) return LastError();
    return IoStatus::Ok;
  }

 private:
  HANDLE h_;
};

// Owns the file handle, the mapping handle and the view. An empty file has neither a mapping nor a
// view, and bytes() then gives an empty span. Teardown unmaps the view, then closes the mapping,
// then the file.
class Win32MappedFile final : public MappedFile {
 public:
  Win32MappedFile(HANDLE file, HANDLE mapping, const void* view, size_t size)
      : file_(file), mapping_(mapping), view_(view), size_(size) {}
  ~Win32MappedFile() override {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    CloseHandle(file_);
  }
  Bytes bytes() const override { return {static_cast<const uint8_t*>(view_), size_}; }

 private:
  HANDLE file_, mapping_;
  const void* view_;
  size_t size_;
};

FileInfo InfoFrom(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite) {
  FileInfo info;
  info.attributes = attributes;
  // Folders report size 0 whatever the size fields hold.
  info.size = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : Join(sizeHigh, sizeLow);
  info.lastWrite = Join(lastWrite);
  return info;
}

// Holding the handle is holding the lock; destruction closes it and so releases the lock.
class Win32FileLock final : public FileLock {
 public:
  explicit Win32FileLock(HANDLE h) : h_(h) {}
  ~Win32FileLock() override { CloseHandle(h_); }

 private:
  HANDLE h_;
};

class Win32Env final : public Env {
 public:
  IoStatus OpenFile(std::u16string_view path, const OpenOptions& options, std::unique_ptr<File>* file) override {
    // Any access other than Read or Write asks for both; any disposition other than the two open
    // modes becomes CREATE_ALWAYS.
    DWORD access = options.access == Access::Read    ? GENERIC_READ
                   : options.access == Access::Write ? GENERIC_WRITE
                                                     : GENERIC_READ | GENERIC_WRITE;
    DWORD share = ((options.share & Share::Read) ? FILE_SHARE_READ : 0) |
                  ((options.share & Share::Write) ? FILE_SHARE_WRITE : 0) |
                  ((options.share & Share::Delete) ? FILE_SHARE_DELETE : 0);
    DWORD disposition = options.disposition == Disposition::OpenExisting ? OPEN_EXISTING
                        : options.disposition == Disposition::OpenAlways ? OPEN_ALWAYS
                                                                         : CREATE_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (options.sequential ? FILE_FLAG_SEQUENTIAL_SCAN : 0);
    HANDLE h = CreateFileW(Native(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    *file = std::make_unique<Win32File>(h);
    return IoStatus::Ok;
  }

  IoStatus MapFile(std::u16string_view path, std::unique_ptr<MappedFile>* view) override {
    // Opens read-only while sharing read, write and delete, so the mapping does not stop others
    // from writing, renaming or deleting.
    HANDLE h = CreateFileW(Native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) {
      IoStatus s = LastError();
      CloseHandle(h);
      return s;
    }
    // A file of length zero cannot be mapped, so it is returned without a mapping or view.
    if (size.QuadPart == 0) {
      *view = std::make_unique<Win32MappedFile>(h, nullptr, nullptr, 0);
      return IoStatus::Ok;
    }
    // Sizes 0,0 map the whole file. On failure, the status is read before any handle is closed, so
    // the error is kept.
    HANDLE mapping = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* address = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!address) {
      IoStatus s = LastError();
      if (mapping) CloseHandle(mapping);
      CloseHandle(h);
      return s;
    }
    *view = std::make_unique<Win32MappedFile>(h, mapping, address, size_t(size.QuadPart));
    return IoStatus::Ok;
  }

  IoStatus Move(std::u16string_view from, std::u16string_view to, bool replace) override {
    // Write-through returns only after the move has been flushed to disk.
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(Native(from).c_str(), Native(to).c_str(), flags) ? IoStatus::Ok : LastError();
  }

  IoStatus RemoveFile(std::u16string_view path) override {
    return DeleteFileW(Native(path).c_str()) ? IoStatus::Ok : LastError();
  }

  // An existing entry counts as success only if it is a folder; a file of that name keeps the
  // AlreadyExists error.
  IoStatus CreateFolder(std::u16string_view path) override {
    std::wstring native = Native(path);
    if (CreateDirectoryW(native.c_str(), nullptr)) return IoStatus::Ok;
    // Saved before GetFileAttributesW can overwrite the last error.
    DWORD e = GetLastError();
    DWORD attributes = GetFileAttributesW(native.c_str());
    if (e == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return IoStatus::Ok;
    }
    return FromWin32(e);
  }

  IoStatus RemoveFolder(std::u16string_view path) override {
    return RemoveDirectoryW(Native(path).c_str()) ? IoStatus::Ok : LastError();
  }

  IoStatus ListFolder(std::u16string_view path, const std::function<bool(const DirEntry&)>& entry) override {
    std::u16string pattern(path);
    // Adds a separator unless one ends the path, then a star to match every entry, e.g. C:\data
    // becomes C:\data\*.
    if (pattern.empty() || (pattern.back() != u'\\' && pattern.back() != u'/')) pattern.push_back(u'\\');
    pattern.push_back(u'*');
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW(Native(pattern).c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD e = GetLastError();
      return e == ERROR_FILE_NOT_FOUND ? IoStatus::Ok : FromWin32(e);  // an empty root
    }
    // One DirEntry is reused for every entry, so the callback must copy anything it keeps.
    DirEntry item;
    do {
      std::wstring_view name = fd.cFileName;
      // continue in a do-while still reaches FindNextFileW, so the walk goes on past "." and "..".
      if (name == L"." || name == L"..") continue;
      item.name.assign(name.begin(), name.end());
      item.info = InfoFrom(fd.dwFileAttributes, fd.nFileSizeHigh, fd.nFileSizeLow, fd.ftLastWriteTime);
      // For reparse points the find data's dwReserved0 carries the reparse tag.
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) item.info.reparseTag = fd.dwReserved0;
      // The callback returns false to stop early; the handle is closed either way and the status
      // is Ok.
      if (!entry(item)) break;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return IoStatus::Ok;
  }

  IoStatus GetFileInfo(std::u16string_view path, FileInfo* info) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Native(path).c_str(), GetFileExInfoStandard, &data)) return LastError();
    *info = InfoFrom(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // The tag comes only with a listing of the entry itself.
      WIN32_FIND_DATAW fd;
      // With the path itself as the pattern the listing returns just that entry; if it fails, the
      // tag keeps its default and the call still succeeds.
      HANDLE h = FindFirstFileExW(Native(path).c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
      if (h != INVALID_HANDLE_VALUE) {
        info->reparseTag = fd.dwReserved0;
        FindClose(h);
      }
    }
    return IoStatus::Ok;
  }

  IoStatus LockFile(std::u16string_view path, std::unique_ptr<FileLock>* lock) override {
    // A handle that shares nothing is the lock: no other open succeeds while it lives.
    HANDLE h = CreateFileW(Native(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // While another holder lives, the open fails, usually with a sharing violation, which becomes
    // SharingViolation.
    if (h == INVALID_HANDLE_VALUE) return LastError();
    *lock = std::make_unique<Win32FileLock>(h);
    return IoStatus::Ok;
  }

  IoStatus FreeSpace(std::u16string_view path, uint64_t* bytes) override {
    ULARGE_INTEGER available;
    std::u16string folder(path);
    // The API wants a folder name ending in a backslash; the value read is the space available to
    // the calling user, which quotas can shrink below the disk's free space.
    if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
    if (!GetDiskFreeSpaceExW(Native(folder).c_str(), &available, nullptr, nullptr)) return LastError();
    *bytes = available.QuadPart;
    return IoStatus::Ok;
  }

  // Milliseconds since system start, unaffected by changes to the wall clock.
  uint64_t MonotonicMs() override { return GetTickCount64(); }

  // Wall-clock time in FILETIME units, the same unit InfoFrom gives lastWrite.
  uint64_t NowFileTime() override {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    return Join(ft);
  }

  // Starts with 256 units and grows to the size the call asks for. A zero return means not found
  // only when the last error says so; otherwise the variable exists with an empty value.
  std::optional<std::u16string> GetEnv(std::u16string_view name) override {
    std::wstring wname(name.begin(), name.end());
    std::vector<wchar_t> buffer(256);
    for (;;) {
      // Cleared first because a zero return for an empty value need not set the last error.
      SetLastError(ERROR_SUCCESS);
      DWORD n = GetEnvironmentVariableW(wname.c_str(), buffer.data(), DWORD(buffer.size()));
      if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::u16string();
      }
      // A buffer that is too small makes the call return the size it needs, NUL included, so n
      // below the buffer size means the value fit.
      if (n < buffer.size()) return std::u16string(buffer.begin(), buffer.begin() + n);
      buffer.resize(n);
    }
  }

  bool SetBackgroundMode(bool background) override {
    HANDLE thread = GetCurrentThread();
    // Background mode lowers I/O and memory priority as well as CPU priority.
    if (SetThreadPriority(thread, background ? THREAD_MODE_BACKGROUND_BEGIN : THREAD_MODE_BACKGROUND_END)) return true;
    // Systems without the background mode (Wine, for one) still get a low CPU priority.
    return SetThreadPriority(thread, background ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_NORMAL) != 0;
  }

  // Bit i of the mask stands for drive letter 'A' + i, e.g. mask 0b101 names A: and C:; only
  // drives reported as fixed are kept, each as a root like C:\.
  std::vector<std::u16string> FixedDrives() override {
    std::vector<std::u16string> drives;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      if (!(mask & (1u << i))) continue;
      std::u16string root{char16_t(u'A' + i), u':', u'\\'};
      if (GetDriveTypeW(Wide(root).c_str()) == DRIVE_FIXED) drives.push_back(root);
    }
    return drives;
  }

  bool IsUsbAttached(std::u16string_view path) override {
    // Only drive-letter paths are checked, so anything else, such as a UNC path, gives false.
    if (path.size() < 2 || path[1] != u':') return false;
    std::wstring device = L"\\\\.\\";
    device.push_back(wchar_t(path[0]));
    device.push_back(L':');
    // Opens the volume as \\.\X: with no access rights, which is enough for the storage property
    // query.
    HANDLE h = CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    alignas(8) unsigned char out[1024] = {};
    DWORD got = 0;
    bool ok = DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, out, sizeof out, &got, nullptr);
    CloseHandle(h);
    // BusType is read only if the call returned at least 40 bytes.
    return ok && got >= 40 && reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(out)->BusType == BusTypeUsb;
  }

  std::unique_ptr<FolderWatcher> NewFolderWatcher(WatchFilter) override { return NewWin32FolderWatcher(); }
};

}  // namespace

// One Env for the process, created on first call and never deleted, so it stays usable during
// static destruction.
Env* Env::Default() {
  static Win32Env* env = new Win32Env;
  return env;
}

}  // namespace Corvan::Platform
