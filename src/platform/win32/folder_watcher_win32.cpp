/*
 * Watches directory trees for changes with one overlapped, recursive ReadDirectoryChangesW per
 * root, and turns each finished read into report callbacks. Each Watch owns a directory handle, a
 * manual-reset event and the buffer the system writes into. AddRoot opens the folder and starts
 * the first read. Wait blocks on the interrupt event plus every watch event, decodes the finished
 * buffer through PassOn and restarts the read. Interrupt sets the manual-reset interrupt event,
 * and nothing here resets it, so once it is set every later Wait returns Interrupted.
 */
#include "platform/win32/folder_watcher_win32.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/path.h"

namespace Corvan::Platform {
namespace {

// MAXIMUM_WAIT_OBJECTS is 64, and the interrupt event takes one slot of the wait list, so 63
// watches fit.
constexpr size_t kMaxWatches = MAXIMUM_WAIT_OBJECTS - 1;
constexpr DWORD kBufferBytes = 65536;
// Name, size and write-time changes are reported; attribute and security changes are not.
constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_LAST_WRITE;

// wchar_t is 16 bits on Windows, so each char16_t unit copies one for one.
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

struct Watch {
  std::u16string root;
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED overlapped{};
  bool reading = false;  // a read is outstanding and may still write into the buffer
  // The buffer is aligned so that the FILE_NOTIFY_INFORMATION records PassOn reads from it start
  // on a DWORD boundary, as the call requires.
  alignas(32) unsigned char buffer[kBufferBytes];

  bool StartRead() {
    // The event is reset before the read is queued, so that the previous completion's signal
    // cannot wake Wait before the new read finishes.
    ResetEvent(event);
    overlapped = {};
    overlapped.hEvent = event;
    // The TRUE argument watches the whole subtree. When the read cannot be queued, reading stays
    // false and the caller sees the failure.
    reading = ReadDirectoryChangesW(folder, buffer, kBufferBytes & ~3u, TRUE, kFilter, nullptr, &overlapped, nullptr);
    return reading;
  }
};

class Win32FolderWatcher final : public FolderWatcher {
 public:
  explicit Win32FolderWatcher(HANDLE interrupt) : interrupt_(interrupt) {}
  ~Win32FolderWatcher() override {
    for (auto& watch : watches_) {
      DWORD bytes = 0;
      if (watch->reading) {
        // The buffer must outlive the read: wait for the cancelled read to complete.
        CancelIoEx(watch->folder, &watch->overlapped);
        // Waiting with TRUE blocks until the cancelled read has really completed.
        GetOverlappedResult(watch->folder, &watch->overlapped, &bytes, TRUE);
      }
      CloseHandle(watch->event);
      CloseHandle(watch->folder);
    }
    CloseHandle(interrupt_);
  }

  bool AddRoot(std::u16string_view root) override {
    if (watches_.size() >= kMaxWatches) return false;
    auto watch = std::make_unique<Watch>();
    watch->root = root;
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory, and FILE_FLAG_OVERLAPPED lets the
    // read run asynchronously. The share modes let other programs rename and delete files inside
    // the tree.
    watch->folder = CreateFileW(Wide(ToLongPath(root)).c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (watch->folder == INVALID_HANDLE_VALUE) return false;
    watch->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!watch->event || !watch->StartRead()) {
      if (watch->event) CloseHandle(watch->event);
      CloseHandle(watch->folder);
      return false;
    }
    // Each Watch lives on the heap, so its buffer and OVERLAPPED keep their addresses while the
    // vector grows, and the outstanding read holds those addresses.
    watches_.push_back(std::move(watch));
    return true;
  }

  Result Wait(const Report& report) override {
    // The interrupt is slot 0, so watch i waits in slot i + 1.
    std::vector<HANDLE> handles{interrupt_};
    for (const auto& watch : watches_) handles.push_back(watch->event);
    DWORD signalled = WaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE, INFINITE);
    if (signalled == WAIT_OBJECT_0 || signalled == WAIT_FAILED) return Result::Interrupted;
    // For example, signalled = WAIT_OBJECT_0 + 3 gives index 2. Abandoned or other codes fall
    // outside the range and return Reported with nothing passed on.
    size_t index = signalled - WAIT_OBJECT_0 - 1;
    if (signalled < WAIT_OBJECT_0 + 1 || index >= watches_.size()) return Result::Reported;
    Watch& watch = *watches_[index];
    DWORD bytes = 0;
    // Zero bytes means the changes overflowed the buffer and were dropped, so the caller is told
    // Lost.
    bool lost = !GetOverlappedResult(watch.folder, &watch.overlapped, &bytes, FALSE) || bytes == 0;
    watch.reading = false;
    // The buffer is parsed before StartRead, because the next read writes into the same buffer.
    if (!lost) PassOn(watch, bytes, report);
    // A read that cannot be restarted (the volume went away) leaves the watch silent.
    if (!watch.StartRead()) ResetEvent(watch.event);
    return lost ? Result::Lost : Result::Reported;
  }

  void Interrupt() override { SetEvent(interrupt_); }

 private:
  // Walks the chain of records. Each record must fit inside `bytes`, and added or renamed-to names
  // report true, while removals, modifications and renamed-from names report false.
  static void PassOn(const Watch& watch, DWORD bytes, const Report& report) {
    std::u16string path;
    for (DWORD offset = 0; offset + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
      const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watch.buffer + offset);
      size_t units = record->FileNameLength / sizeof(WCHAR);
      if (offset + offsetof(FILE_NOTIFY_INFORMATION, FileName) + record->FileNameLength > bytes) break;
      std::u16string_view name(reinterpret_cast<const char16_t*>(record->FileName), units);
      path = JoinPath(watch.root, name, PathStyle::Windows);
      bool added = record->Action == FILE_ACTION_ADDED || record->Action == FILE_ACTION_RENAMED_NEW_NAME;
      report(path, added);
      // A NextEntryOffset of zero marks the last record.
      if (record->NextEntryOffset == 0) break;
      offset += record->NextEntryOffset;
    }
  }

  HANDLE interrupt_;
  std::vector<std::unique_ptr<Watch>> watches_;
};

}  // namespace

// Creates a manual-reset event, so an Interrupt stays signalled until the watcher is destroyed.
std::unique_ptr<FolderWatcher> NewWin32FolderWatcher() {
  HANDLE interrupt = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!interrupt) return nullptr;
  return std::make_unique<Win32FolderWatcher>(interrupt);
}

}  // namespace Corvan::Platform
