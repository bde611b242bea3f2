// SharedMutex: a reader/writer lock, exclusive for changes and shared for reads.
// ReaderLock and WriterLock hold it for a scope; it also serves std::unique_lock and
// std::shared_lock, which the thread-safety analysis (base/thread_annotations.h) does
// not follow.
//
// On Windows it is the system's slim reader/writer lock: the C++ runtime's own
// shared mutex there rests on a POSIX-threads emulation whose reader/writer lock let
// a reader in while a writer held it. Elsewhere it is std::shared_mutex.
#pragma once

#ifndef _WIN32
#include <shared_mutex>
#endif

#include "base/thread_annotations.h"

namespace Corvan::Platform {

class CAPABILITY("mutex") SharedMutex {
 public:
  SharedMutex() = default;
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

  // The wrappers themselves are not analysed: they only forward to the system's lock.
  void lock() ACQUIRE() NO_THREAD_SAFETY_ANALYSIS;
  bool try_lock() TRY_ACQUIRE(true) NO_THREAD_SAFETY_ANALYSIS;
  void unlock() RELEASE() NO_THREAD_SAFETY_ANALYSIS;
  void lock_shared() ACQUIRE_SHARED() NO_THREAD_SAFETY_ANALYSIS;
  bool try_lock_shared() TRY_ACQUIRE_SHARED(true) NO_THREAD_SAFETY_ANALYSIS;
  void unlock_shared() RELEASE_SHARED() NO_THREAD_SAFETY_ANALYSIS;

 private:
#ifdef _WIN32
  void* srw_ = nullptr;  // an SRWLOCK: one pointer, zero when unlocked
#else
  std::shared_mutex mutex_;
#endif
};

#ifndef _WIN32
inline void SharedMutex::lock() { mutex_.lock(); }
inline bool SharedMutex::try_lock() { return mutex_.try_lock(); }
inline void SharedMutex::unlock() { mutex_.unlock(); }
inline void SharedMutex::lock_shared() { mutex_.lock_shared(); }
inline bool SharedMutex::try_lock_shared() { return mutex_.try_lock_shared(); }
inline void SharedMutex::unlock_shared() { mutex_.unlock_shared(); }
#endif

// Holds a SharedMutex exclusively from construction to destruction.
class SCOPED_CAPABILITY WriterLock {
 public:
  explicit WriterLock(SharedMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~WriterLock() RELEASE() { mutex_.unlock(); }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  SharedMutex& mutex_;
};

// Holds a SharedMutex shared from construction to destruction.
class SCOPED_CAPABILITY ReaderLock {
 public:
  explicit ReaderLock(SharedMutex& mutex) ACQUIRE_SHARED(mutex) : mutex_(mutex) { mutex_.lock_shared(); }
  ~ReaderLock() RELEASE() { mutex_.unlock_shared(); }
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;

 private:
  SharedMutex& mutex_;
};

}  // namespace Corvan::Platform
