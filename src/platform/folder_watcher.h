// FolderWatcher: reports changes of files and folders below watched roots.
//
// A report names the changed path and whether it appeared there (created, or the new
// name of a move); changes of content, size or last-write time, removals and the old
// name of a move are reported with added = false. Reports carry no more than that:
// the receiver looks at the path itself to decide what happened.
//
// When the watcher cannot account for every change (its buffer overflowed, a read
// failed, a root went away, the system ran out of watches), Wait returns Lost once
// and the receiver must check everything again.
//
// Threads: one thread calls AddRoot and Wait; Interrupt may be called from any
// thread, also before Wait. Destruction must not overlap a Wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/env.h"

namespace Corvan::Platform {

class FolderWatcher {
 public:
  enum class Result : uint8_t {
    Reported,     // the reports that arrived were passed on (possibly none)
    Lost,         // as Reported, and some changes were lost
    Interrupted,  // Interrupt was called; every later Wait returns this at once
  };
  using Report = std::function<void(std::u16string_view path, bool added)>;

  FolderWatcher() = default;
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;
  virtual ~FolderWatcher() = default;
  // Starts watching `root` and what lies below it. False when the root cannot be
  // watched at all; a root watched only in part (the system ran out of watches)
  // counts as watched.
  virtual bool AddRoot(std::u16string_view root) = 0;
  // Blocks until reports arrive or Interrupt is called, and passes the reports on.
  virtual Result Wait(const Report& report) = 0;
  virtual void Interrupt() = 0;
};

}  // namespace Corvan::Platform
