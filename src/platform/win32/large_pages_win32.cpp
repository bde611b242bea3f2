#include <cstdlib>

#include "platform/large_pages.h"

namespace Corvan::Platform {

// Large pages on Windows need a privilege a user's program does not hold: ordinary
// memory.
void* AllocateLargePageMemory(size_t bytes) {
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

void FreeLargePageMemory(void* p, size_t) noexcept { std::free(p); }

}  // namespace Corvan::Platform
