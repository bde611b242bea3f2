/*
 * Keeps an in-memory Env for tests: one flat map of nodes, keyed by a normalized path, holds both
 * files and folders, and the env, every open handle and every lock share one State guarded by one
 * mutex. Calls that change the store go through Mutate, which counts them, so a test can fail the
 * nth change or crash after it. A crash rolls each file back to the bytes it held at its last Sync
 * or PutFile and bumps the epoch, which leaves every open handle dead; most calls then return
 * IoError until Restart. Tests also set per-path open and read faults, a capacity, a free-space
 * figure, a clock and environment variables.
 */
#include "platform/mem_env.h"

#include <algorithm>
#include <set>

#include "platform/text.h"

namespace Corvan::Platform {

namespace {

struct FileData {
  // The current contents, which reads and writes see.
  std::string bytes;
  // The contents as of the last Sync or PutFile; CrashNow restores these.
  std::string durable;
  // In the units of nowFileTime.
  uint64_t lastWrite = 0;
  uint32_t attributes = Attr::Archive;
};

// A failure injected for one file: `status` for the next `times` calls.
struct Fault {
  IoStatus status = IoStatus::Ok;
  uint64_t times = 0;
};

struct Node {
  std::u16string path;  // as first created, for listings
  bool folder = false;
  // Shared with every MemFile opened on it, so a handle still reads and writes this data after the
  // node is removed or replaced.
  std::shared_ptr<FileData> file;
  uint32_t folderAttributes = Attr::Directory;
};

}  // namespace

struct MemEnv::State {
  explicit State(PathStyle s) : style(s) {}

  PathStyle style;
  mutable std::mutex mu;
  // The map is sorted, so everything below a folder lies in one run starting at the folder's key
  // plus a separator; ListFolder and RemoveFolder find it with lower_bound.
  std::map<std::u16string, Node> nodes;  // by Key()
  std::map<std::u16string, std::u16string> env;
  std::set<std::u16string> locks;                          // keys of the locked files
  std::map<std::u16string, Fault> openFaults, readFaults;  // by key
  uint64_t mutations = 0;
  // 0 means no failure is due; Mutate raises mutations before comparing, so it never matches 0.
  uint64_t failAt = 0;
  IoStatus failStatus = IoStatus::IoError;
  // UINT64_MAX means no crash is due.
  uint64_t crashAt = UINT64_MAX;
  uint64_t capacity = UINT64_MAX;
  // 1 << 40 bytes unless a test sets it.
  uint64_t freeSpace = uint64_t(1) << 40;
  uint64_t epoch = 0;  // bumped by every crash; handles of older epochs are dead
  bool isCrashed = false;
  uint64_t nowMs = 1000;
  // AdvanceMs adds 10000 per millisecond, so one unit is 100 ns.
  uint64_t nowFileTime = 133000000000000000ull;
  std::vector<std::u16string> fixedDrives;

  // Separators unified, trailing separators dropped, case folded for Windows.
  std::u16string Key(std::u16string_view path) const {
    std::u16string key(path);
    for (auto& u : key) {
      if (IsPathSeparator(u, style)) u = PathSeparator(style);
    }
    while (key.size() > 1 && key.back() == PathSeparator(style)) key.pop_back();
    if (style == PathStyle::Windows) {
      const char16_t* upper = UpperCaseTable();
      for (auto& u : key) u = upper[u];
    }
    return key;
  }

  bool IsRoot(const std::u16string& key) const {
    // The empty key counts as root on both styles; on Windows a two-unit drive key such as "C:"
    // does too.
    if (key.empty()) return true;
    if (style == PathStyle::Posix) return key == u"/";
    return key.size() == 2 && key[1] == u':';
  }

  bool ParentExists(const std::u16string& key) const {
    std::u16string parent(ParentOf(key, style));
    // When ParentOf gives an empty parent for a top-level path such as "/a", the parent is taken
    // as "/", which is a root.
    if (style == PathStyle::Posix && parent.empty() && !key.empty() && key[0] == u'/') parent = u"/";
    if (IsRoot(parent)) return true;
    auto it = nodes.find(parent);
    return it != nodes.end() && it->second.folder;
  }

  // Counts current bytes, not durable ones; folders count as 0. It walks every node, so each write
  // that grows a file pays for the whole store.
  uint64_t TotalBytes() const {
    uint64_t total = 0;
    for (const auto& [key, node] : nodes) {
      if (node.file) total += node.file->bytes.size();
    }
    return total;
  }

  // Counts one mutation and says whether it may proceed.
  IoStatus Mutate() {
    // A crashed store refuses without counting the call.
    if (isCrashed) return IoStatus::IoError;
    ++mutations;
    // With mutations at 5, FailMutation(1) sets failAt to 6: the next change fails once with
    // failStatus, still counted, and failAt goes back to 0.
    if (mutations == failAt) {
      failAt = 0;
      return failStatus;
    }
    // With mutations at 5, CrashAfter(2) sets crashAt to 7: changes 6 and 7 proceed, change 8
    // crashes the store.
    if (mutations > crashAt) {
      CrashNow();
      return IoStatus::IoError;
    }
    return IoStatus::Ok;
  }

  // The injected status for one more call on `key`, Ok when none is left.
  static IoStatus TakeFault(std::map<std::u16string, Fault>& faults, const std::u16string& key) {
    auto it = faults.find(key);
    if (it == faults.end()) return IoStatus::Ok;
    IoStatus status = it->second.status;
    // Each call uses up one of the times; the entry is erased once they run out.
    if (--it->second.times == 0) faults.erase(it);
    return status;
  }

  void CrashNow() {
    for (auto& [key, node] : nodes) {
      // Undoes every write since the file's last Sync.
      if (node.file) node.file->bytes = node.file->durable;
    }
    isCrashed = true;
    // Clears the pending crash so that it does not strike again after Restart.
    crashAt = UINT64_MAX;
    // Handles remember the epoch they were opened in, so this kills all of them for good.
    ++epoch;
  }
};

namespace {

class MemFile final : public File {
 public:
  MemFile(std::shared_ptr<MemEnv::State> state, std::shared_ptr<FileData> data, Access access, std::u16string key)
      : state_(std::move(state)),
        data_(std::move(data)),
        access_(access),
        epoch_(state_->epoch),
        key_(std::move(key)) {}

  // A dead handle reports AccessDenied here but IoError in the other calls.
  IoStatus Read(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    std::lock_guard lock(state_->mu);
    *got = 0;
    if (Dead() || access_ == Access::Write) return IoStatus::AccessDenied;
    // Read faults are looked up by the key the handle was opened with, so FailReads affects
    // handles that are already open.
    if (IoStatus s = MemEnv::State::TakeFault(state_->readFaults, key_); s != IoStatus::Ok) return s;
    const std::string& bytes = data_->bytes;
    // Reading at or past the end succeeds with 0 bytes.
    if (offset >= bytes.size()) return IoStatus::Ok;
    *got = std::min<size_t>(n, bytes.size() - offset);
    std::copy_n(bytes.data() + offset, *got, static_cast<char*>(buffer));
    return IoStatus::Ok;
  }

  IoStatus Write(uint64_t offset, const void* data, size_t n) override {
    std::lock_guard lock(state_->mu);
    if (Dead()) return IoStatus::IoError;
    if (access_ == Access::Read) return IoStatus::AccessDenied;
    // The change is counted before the capacity check, so a write refused as DiskFull still counts
    // as a mutation.
    if (IoStatus s = state_->Mutate(); s != IoStatus::Ok) return s;
    std::string& bytes = data_->bytes;
    uint64_t end = offset + n;
    // Only growth is charged: with 10 bytes, offset 8 and n 5, end is 13, so 3 more bytes must fit
    // under capacity.
    if (end > bytes.size() && state_->TotalBytes() + (end - bytes.size()) > state_->capacity) {
      return IoStatus::DiskFull;
    }
    // Writing past the end fills the gap with zero bytes.
    if (end > bytes.size()) bytes.resize(end, '\0');
    std::copy_n(static_cast<const char*>(data), n, bytes.data() + offset);
    data_->lastWrite = state_->nowFileTime;
    return IoStatus::Ok;
  }

  IoStatus Sync() override {
    std::lock_guard lock(state_->mu);
    if (Dead()) return IoStatus::IoError;
    if (IoStatus s = state_->Mutate(); s != IoStatus::Ok) return s;
    // Makes the current bytes the ones a crash falls back to.
    data_->durable = data_->bytes;
    return IoStatus::Ok;
  }

  // Needs neither a mutation nor a particular access.
  IoStatus GetSize(uint64_t* size) override {
    std::lock_guard lock(state_->mu);
    if (Dead()) return IoStatus::IoError;
    *size = data_->bytes.size();
    return IoStatus::Ok;
  }

  IoStatus Truncate(uint64_t size) override {
    std::lock_guard lock(state_->mu);
    if (Dead()) return IoStatus::IoError;
    if (access_ == Access::Read) return IoStatus::AccessDenied;
    if (IoStatus s = state_->Mutate(); s != IoStatus::Ok) return s;
    std::string& bytes = data_->bytes;
    // As in Write, only growth is checked against capacity; shrinking always fits.
    if (size > bytes.size() && state_->TotalBytes() + (size - bytes.size()) > state_->capacity) {
      return IoStatus::DiskFull;
    }
    bytes.resize(size, '\0');
    return IoStatus::Ok;
  }

 private:
  // A handle opened before a crash stays dead after Restart too, because its epoch no longer
  // matches.
  bool Dead() const { return state_->isCrashed || epoch_ != state_->epoch; }

  std::shared_ptr<MemEnv::State> state_;
  std::shared_ptr<FileData> data_;
  Access access_;
  uint64_t epoch_;
  std::u16string key_;  // as opened
};

class MemMappedFile final : public MappedFile {
 public:
  explicit MemMappedFile(std::string bytes) : bytes_(std::move(bytes)) {}
  Bytes bytes() const override { return AsBytes(bytes_); }

 private:
  std::string bytes_;  // a snapshot: mapped segment files never change once written
};

}  // namespace

MemEnv::MemEnv(PathStyle style) : state_(std::make_shared<State>(style)) {}
MemEnv::~MemEnv() = default;

// n counts from now: n = 1 fails the next change.
void MemEnv::FailMutation(uint64_t n, IoStatus status) {
  std::lock_guard lock(state_->mu);
  state_->failAt = state_->mutations + n;
  state_->failStatus = status;
}

void MemEnv::FailOpens(std::u16string_view path, IoStatus status, uint64_t times) {
  std::lock_guard lock(state_->mu);
  // Replaces any earlier fault for the same key; keys are case-folded on Windows, so any spelling
  // of the path hits it.
  state_->openFaults[state_->Key(path)] = {status, times};
}

void MemEnv::FailReads(std::u16string_view path, IoStatus status, uint64_t times) {
  std::lock_guard lock(state_->mu);
  state_->readFaults[state_->Key(path)] = {status, times};
}

void MemEnv::SetCapacity(uint64_t bytes) {
  std::lock_guard lock(state_->mu);
  state_->capacity = bytes;
}

// The next n changes proceed and the one after them crashes the store; see Mutate.
void MemEnv::CrashAfter(uint64_t n) {
  std::lock_guard lock(state_->mu);
  state_->crashAt = state_->mutations + n;
}

void MemEnv::Crash() {
  std::lock_guard lock(state_->mu);
  state_->CrashNow();
}

void MemEnv::Restart() {
  std::lock_guard lock(state_->mu);
  // Files now hold their durable bytes, and handles from before the crash stay dead.
  state_->isCrashed = false;
}

bool MemEnv::Crashed() const {
  std::lock_guard lock(state_->mu);
  return state_->isCrashed;
}

uint64_t MemEnv::MutationCount() const {
  std::lock_guard lock(state_->mu);
  return state_->mutations;
}

// Bypasses Mutate, the parent check and the crash state; the bytes are durable at once, and a
// lastWrite of 0 takes the current file time.
void MemEnv::PutFile(std::u16string_view path, std::string_view bytes, uint64_t lastWrite) {
  std::lock_guard lock(state_->mu);
  Node& node = state_->nodes[state_->Key(path)];
  // A node keeps the spelling it was first made with.
  if (node.path.empty()) node.path = path;
  node.folder = false;
  // New data, so handles opened before keep the old contents.
  node.file = std::make_shared<FileData>();
  node.file->bytes = node.file->durable = bytes;
  node.file->lastWrite = lastWrite ? lastWrite : state_->nowFileTime;
}

bool MemEnv::GetFileContents(std::u16string_view path, std::string* bytes) const {
  std::lock_guard lock(state_->mu);
  auto it = state_->nodes.find(state_->Key(path));
  if (it == state_->nodes.end() || !it->second.file) return false;
  *bytes = it->second.file->bytes;
  return true;
}

bool MemEnv::Exists(std::u16string_view path) const {
  std::lock_guard lock(state_->mu);
  return state_->nodes.count(state_->Key(path)) != 0;
}

void MemEnv::SetAttributes(std::u16string_view path, uint32_t attributes) {
  std::lock_guard lock(state_->mu);
  auto it = state_->nodes.find(state_->Key(path));
  if (it == state_->nodes.end()) return;
  if (it->second.file) {
    it->second.file->attributes = attributes;
  } else {
    // A folder always keeps the Directory bit.
    it->second.folderAttributes = attributes | Attr::Directory;
  }
}

void MemEnv::SetFreeSpace(uint64_t bytes) {
  std::lock_guard lock(state_->mu);
  state_->freeSpace = bytes;
}

void MemEnv::SetEnv(std::u16string_view name, std::u16string_view value) {
  std::lock_guard lock(state_->mu);
  state_->env[std::u16string(name)] = value;
}

void MemEnv::AdvanceMs(uint64_t ms) {
  std::lock_guard lock(state_->mu);
  state_->nowMs += ms;
  // AdvanceMs(5) adds 5 to nowMs and 50000 to nowFileTime; SetNow below moves only the file time.
  state_->nowFileTime += ms * 10000;
}

void MemEnv::SetNow(uint64_t fileTime) {
  std::lock_guard lock(state_->mu);
  state_->nowFileTime = fileTime;
}

IoStatus MemEnv::OpenFile(std::u16string_view path, const OpenOptions& options, std::unique_ptr<File>* file) {
  std::lock_guard lock(state_->mu);
  State& s = *state_;
  if (s.isCrashed) return IoStatus::IoError;
  std::u16string key = s.Key(path);
  // Open faults are checked before the node is even looked up, so they also apply to paths that do
  // not exist.
  if (IoStatus st = State::TakeFault(s.openFaults, key); st != IoStatus::Ok) return st;
  auto it = s.nodes.find(key);
  if (it != s.nodes.end() && it->second.folder) return IoStatus::AccessDenied;
  bool exists = it != s.nodes.end();
  if (!exists && options.disposition == Disposition::OpenExisting) {
    return IoStatus::NotFound;
  }
  // it->second.file is set here because folders returned above.
  if (exists && (it->second.file->attributes & Attr::ReadOnly) && options.access != Access::Read) {
    return IoStatus::AccessDenied;
  }
  // Opening an existing file without CreateAlways is not a mutation; creating or replacing one is,
  // once the parent check passes.
  if (!exists || options.disposition == Disposition::CreateAlways) {
    if (!s.ParentExists(key)) return IoStatus::NotFound;
    if (IoStatus st = s.Mutate(); st != IoStatus::Ok) return st;
    Node& node = s.nodes[key];
    if (node.path.empty()) node.path = path;
    // CreateAlways on an existing file gives it fresh empty data; handles opened before keep the
    // old data.
    node.file = std::make_shared<FileData>();
    node.file->lastWrite = s.nowFileTime;
    // it may have been end() before the node was inserted.
    it = s.nodes.find(key);
  }
  *file = std::make_unique<MemFile>(state_, it->second.file, options.access, std::move(key));
  return IoStatus::Ok;
}

IoStatus MemEnv::MapFile(std::u16string_view path, std::unique_ptr<MappedFile>* view) {
  std::lock_guard lock(state_->mu);
  if (state_->isCrashed) return IoStatus::IoError;
  std::u16string key = state_->Key(path);
  if (IoStatus st = State::TakeFault(state_->openFaults, key); st != IoStatus::Ok) return st;
  auto it = state_->nodes.find(key);
  if (it == state_->nodes.end()) return IoStatus::NotFound;
  if (it->second.folder) return IoStatus::AccessDenied;
  *view = std::make_unique<MemMappedFile>(it->second.file->bytes);
  return IoStatus::Ok;
}

IoStatus MemEnv::Move(std::u16string_view from, std::u16string_view to, bool replace) {
  std::lock_guard lock(state_->mu);
  State& s = *state_;
  if (s.isCrashed) return IoStatus::IoError;
  std::u16string src = s.Key(from), dst = s.Key(to);
  auto it = s.nodes.find(src);
  if (it == s.nodes.end() || !s.ParentExists(dst)) return IoStatus::NotFound;
  auto target = s.nodes.find(dst);
  // Replacing is allowed only for a file over a file; moving a node onto its own key never
  // conflicts.
  if (target != s.nodes.end() && src != dst) {
    if (!replace || target->second.folder || it->second.folder) return IoStatus::AlreadyExists;
  }
  if (IoStatus st = s.Mutate(); st != IoStatus::Ok) return st;
  if (src == dst) {
    // The same key under another spelling, such as a change of case on Windows, only renames the
    // node.
    it->second.path = to;
    return IoStatus::Ok;
  }
  // A folder moves with everything below it.
  std::u16string prefix = src + PathSeparator(s.style);
  std::map<std::u16string, Node> moved;
  for (auto i = s.nodes.begin(); i != s.nodes.end();) {
    if (i->first == src || i->first.starts_with(prefix)) {
      std::u16string rest = i->first.substr(src.size());
      Node node = std::move(i->second);
      // From "/a" to "/b", the node "/a/x" gets key "/b/x" and spelling "/b/x".
      node.path = std::u16string(to) + node.path.substr(std::min(node.path.size(), from.size()));
      moved[dst + rest] = std::move(node);
      i = s.nodes.erase(i);
    } else {
      ++i;
    }
  }
  // Inserting only after the loop keeps the loop from meeting the new keys, which may sort after
  // src.
  for (auto& [key, node] : moved) s.nodes[key] = std::move(node);
  return IoStatus::Ok;
}

IoStatus MemEnv::RemoveFile(std::u16string_view path) {
  std::lock_guard lock(state_->mu);
  State& s = *state_;
  if (s.isCrashed) return IoStatus::IoError;
  auto it = s.nodes.find(s.Key(path));
  if (it == s.nodes.end()) return IoStatus::NotFound;
  // Folders are refused here and must go through RemoveFolder.
  if (it->second.folder) return IoStatus::AccessDenied;
  if (IoStatus st = s.Mutate(); st != IoStatus::Ok) return st;
  s.nodes.erase(it);
  return IoStatus::Ok;
}

IoStatus MemEnv::CreateFolder(std::u16string_view path) {
  std::lock_guard lock(state_->mu);
  State& s = *state_;
  if (s.isCrashed) return IoStatus::IoError;
  std::u16string key = s.Key(path);
  // Roots always exist.
  if (s.IsRoot(key)) return IoStatus::Ok;
  auto it = s.nodes.find(key);
  // An existing folder is success; an existing file is a conflict.
  if (it != s.nodes.end()) return it->second.folder ? IoStatus::Ok : IoStatus::AlreadyExists;
  // Only one level is created: the parent must already exist.
  if (!s.ParentExists(key)) return IoStatus::NotFound;
  if (IoStatus st = s.Mutate(); st != IoStatus::Ok) return st;
  Node& node = s.nodes[key];
  node.path = path;
  node.folder = true;
  return IoStatus::Ok;
}

IoStatus MemEnv::RemoveFolder(std::u16string_view path) {
  std::lock_guard lock(state_->mu);
  State& s = *state_;
  if (s.isCrashed) return IoStatus::IoError;
  std::u16string key = s.Key(path);
  auto it = s.nodes.find(key);
  if (it == s.nodes.end()) return IoStatus::NotFound;
  if (!it->second.folder) return IoStatus::InvalidArgument;
  std::u16string prefix = key + PathSeparator(s.style);
  // lower_bound gives the first key at or after the prefix, so the folder is empty exactly when
  // that key does not start with it.
  auto child = s.nodes.lower_bound(prefix);
  if (child != s.nodes.end() && child->first.starts_with(prefix)) return IoStatus::NotEmpty;
  if (IoStatus st = s.Mutate(); st != IoStatus::Ok) return st;
  s.nodes.erase(it);
  return IoStatus::Ok;
}

IoStatus MemEnv::ListFolder(std::u16string_view path, const std::function<bool(const DirEntry&)>& entry) {
  // Entries are collected under the lock and passed on after it is released, so the callback may
  // call this env again, as FolderBytes does when it recurses, without blocking on the mutex.
  std::vector<DirEntry> items;
  {
    std::lock_guard lock(state_->mu);
    State& s = *state_;
    if (s.isCrashed) return IoStatus::IoError;
    std::u16string key = s.Key(path);
    if (!s.IsRoot(key)) {
      auto it = s.nodes.find(key);
      if (it == s.nodes.end()) return IoStatus::NotFound;
      if (!it->second.folder) return IoStatus::InvalidArgument;
    }
    std::u16string prefix = key;
    // A Posix root key "/" already ends in the separator; an empty root key becomes just the
    // separator.
    if (prefix.empty() || prefix.back() != PathSeparator(s.style)) prefix.push_back(PathSeparator(s.style));
    for (auto it = s.nodes.lower_bound(prefix); it != s.nodes.end() && it->first.starts_with(prefix); ++it) {
      // A further separator after the prefix marks something deeper down, which is skipped.
      if (it->first.find(PathSeparator(s.style), prefix.size()) != std::u16string::npos) continue;
      DirEntry item;
      // The name comes from the stored spelling, not the case-folded key; no "." or ".." entries
      // are made.
      item.name = FileNameOf(it->second.path, s.style);
      if (it->second.folder) {
        item.info.attributes = it->second.folderAttributes;
      } else {
        item.info = {it->second.file->bytes.size(), it->second.file->lastWrite, it->second.file->attributes};
      }
      items.push_back(std::move(item));
    }
  }
  for (const auto& item : items) {
    // The callback stops the listing by returning false.
    if (!entry(item)) break;
  }
  return IoStatus::Ok;
}

IoStatus MemEnv::GetFileInfo(std::u16string_view path, FileInfo* info) {
  std::lock_guard lock(state_->mu);
  State& s = *state_;
  if (s.isCrashed) return IoStatus::IoError;
  std::u16string key = s.Key(path);
  if (s.IsRoot(key)) {
    *info = {0, 0, Attr::Directory};
    return IoStatus::Ok;
  }
  auto it = s.nodes.find(key);
  if (it == s.nodes.end()) return IoStatus::NotFound;
  if (it->second.folder) {
    *info = {0, 0, it->second.folderAttributes};
  } else {
    *info = {it->second.file->bytes.size(), it->second.file->lastWrite, it->second.file->attributes};
  }
  return IoStatus::Ok;
}

namespace {
class MemFileLock final : public FileLock {
 public:
  MemFileLock(std::shared_ptr<MemEnv::State> state, std::u16string key)
      : state_(std::move(state)), key_(std::move(key)) {}
  ~MemFileLock() override;

 private:
  std::shared_ptr<MemEnv::State> state_;
  std::u16string key_;
};
}  // namespace

MemFileLock::~MemFileLock() {
  std::lock_guard lock(state_->mu);
  // Releases the key so that the next LockFile on it succeeds.
  state_->locks.erase(key_);
}

IoStatus MemEnv::LockFile(std::u16string_view path, std::unique_ptr<FileLock>* lock) {
  std::unique_ptr<File> file;
  // OpenAlways creates the file when it is missing, which counts as a mutation; opening an
  // existing one does not.
  OpenOptions options{Access::ReadWrite, Disposition::OpenAlways, Share::All, false};
  if (IoStatus s = OpenFile(path, options, &file); s != IoStatus::Ok) return s;
  // OpenFile takes the mutex itself, so it is locked only after that call returns; the opened
  // handle is dropped on return.
  std::lock_guard guard(state_->mu);
  std::u16string key = state_->Key(path);
  // A second lock of the same key fails until the first MemFileLock is destroyed.
  if (!state_->locks.insert(key).second) return IoStatus::SharingViolation;
  *lock = std::make_unique<MemFileLock>(state_, std::move(key));
  return IoStatus::Ok;
}

IoStatus MemEnv::FreeSpace(std::u16string_view, uint64_t* bytes) {
  std::lock_guard lock(state_->mu);
  if (state_->isCrashed) return IoStatus::IoError;
  uint64_t used = state_->TotalBytes();
  // The path is ignored. With capacity 100 and 30 bytes used, 70 remain; the smaller of this and
  // freeSpace is reported.
  uint64_t byCapacity =
      state_->capacity == UINT64_MAX ? UINT64_MAX : state_->capacity - std::min(used, state_->capacity);
  *bytes = std::min(state_->freeSpace, byCapacity);
  return IoStatus::Ok;
}

uint64_t MemEnv::MonotonicMs() {
  std::lock_guard lock(state_->mu);
  return state_->nowMs;
}

uint64_t MemEnv::NowFileTime() {
  std::lock_guard lock(state_->mu);
  return state_->nowFileTime;
}

std::optional<std::u16string> MemEnv::GetEnv(std::u16string_view name) {
  std::lock_guard lock(state_->mu);
  auto it = state_->env.find(std::u16string(name));
  if (it == state_->env.end()) return std::nullopt;
  return it->second;
}

// Ignores the request and reports success.
bool MemEnv::SetBackgroundMode(bool) { return true; }

void MemEnv::SetFixedDrives(std::vector<std::u16string> drives) {
  std::lock_guard lock(state_->mu);
  state_->fixedDrives = std::move(drives);
}

std::vector<std::u16string> MemEnv::FixedDrives() {
  std::lock_guard lock(state_->mu);
  return state_->fixedDrives;
}

}  // namespace Corvan::Platform
