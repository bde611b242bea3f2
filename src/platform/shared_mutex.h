// SharedMutex: a reader/writer lock, exclusive for changes and shared for reads,
// usable with std::unique_lock and std::shared_lock.
//
// On Windows it is the system's slim reader/writer lock: the C++ runtime's own
// shared mutex there rests on a POSIX-threads emulation whose reader/writer lock let
// a reader in while a writer held it. Elsewhere it is std::shared_mutex.
#pragma once

#ifdef _WIN32
#include <cstdint>
#else
#include <shared_mutex>
#endif

namespace Corvan::Platform {

#ifdef _WIN32
class SharedMutex {
 public:
  SharedMutex() = default;
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();
  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

 private:
  void* srw_ = nullptr;  // an SRWLOCK: one pointer, zero when unlocked
};
#else
using SharedMutex = std::shared_mutex;
#endif

}  // namespace Corvan::Platform
