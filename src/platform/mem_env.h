// MemEnv: an Env that keeps files and folders in memory, for tests.
//
// It models durability: a file's bytes become durable at Sync(); creating, moving
// and deleting entries is durable at once. A crash (CrashAfter or Crash) throws away
// everything not durable and makes every later call fail, as if the process died,
// until Restart() — the reboot after which a store reopens its files.
//
// Failures can be injected: one failing mutation, failing opens or reads of one file,
// a disk capacity, a crash after a given number of mutations. Mutations are OpenFile calls that create, Write, Sync,
// Truncate, Move, RemoveFile, CreateFolder and RemoveFolder; MutationCount() tells
// how many ran, so a test can crash at every point of an operation in turn.
//
// The clock is manual (AdvanceMs, SetNow) and the environment is a private table.
// Thread-safe.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/env.h"
#include "platform/path.h"

namespace Corvan::Platform {

class MemEnv final : public Env {
 public:
  explicit MemEnv(PathStyle style = kHostPathStyle);
  ~MemEnv() override;

  // --- fault injection
  // The n-th mutation from now (1 = the next) fails once with `status`.
  void FailMutation(uint64_t n, IoStatus status = IoStatus::IoError);
  // The next `times` opens of `path` (OpenFile, MapFile, LockFile) fail with `status`.
  void FailOpens(std::u16string_view path, IoStatus status, uint64_t times = 1);
  // The next `times` reads through any handle of `path` fail with `status`.
  void FailReads(std::u16string_view path, IoStatus status, uint64_t times = 1);
  // Writes and truncations that would make all files together larger fail with DiskFull.
  void SetCapacity(uint64_t bytes);
  // After `n` more mutations succeed, the process "crashes" (see Crash).
  void CrashAfter(uint64_t n);
  // Reverts every file to its durable bytes; all later calls fail until Restart().
  void Crash();
  // Ends the crashed state. Handles opened before the crash stay dead.
  void Restart();
  bool Crashed() const;
  uint64_t MutationCount() const;

  // --- test conveniences (durable at once, ignore injected faults)
  void PutFile(std::u16string_view path, std::string_view bytes, uint64_t lastWrite = 0);
  bool GetFileContents(std::u16string_view path, std::string* bytes) const;
  bool Exists(std::u16string_view path) const;
  void SetAttributes(std::u16string_view path, uint32_t attributes);
  void SetFreeSpace(uint64_t bytes);
  void SetEnv(std::u16string_view name, std::u16string_view value);
  void AdvanceMs(uint64_t ms);
  void SetNow(uint64_t fileTime);
  // What FixedDrives reports.
  void SetFixedDrives(std::vector<std::u16string> drives);

  // --- Env
  IoStatus OpenFile(std::u16string_view path, const OpenOptions& options, std::unique_ptr<File>* file) override;
  IoStatus MapFile(std::u16string_view path, std::unique_ptr<MappedFile>* view) override;
  IoStatus Move(std::u16string_view from, std::u16string_view to, bool replace) override;
  IoStatus RemoveFile(std::u16string_view path) override;
  IoStatus CreateFolder(std::u16string_view path) override;
  IoStatus RemoveFolder(std::u16string_view path) override;
  IoStatus ListFolder(std::u16string_view path, const std::function<bool(const DirEntry&)>& entry) override;
  IoStatus GetFileInfo(std::u16string_view path, FileInfo* info) override;
  IoStatus LockFile(std::u16string_view path, std::unique_ptr<FileLock>* lock) override;
  IoStatus FreeSpace(std::u16string_view path, uint64_t* bytes) override;
  uint64_t MonotonicMs() override;
  uint64_t NowFileTime() override;
  std::optional<std::u16string> GetEnv(std::u16string_view name) override;
  bool SetBackgroundMode(bool background) override;
  std::vector<std::u16string> FixedDrives() override;

  struct State;  // shared with open handles

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Corvan::Platform
