// LargePageAllocator: memory for big tables that are read at random (hash tables of
// megabytes), asked for in large pages where the system gives them on request, so
// that their lookups do not also miss the address translation cache. Small blocks
// and systems without the request get ordinary memory.
#pragma once

#include <cstddef>
#include <new>

namespace Corvan::Platform {

// Allocates `bytes` (of any size) with the large-page hint where it helps; free with
// FreeLargePageMemory.
void* AllocateLargePageMemory(size_t bytes);
void FreeLargePageMemory(void* p, size_t bytes) noexcept;

template <typename T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLargePageMemory(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { FreeLargePageMemory(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace Corvan::Platform
