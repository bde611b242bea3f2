#include <sys/mman.h>

#include <cstdlib>

#include "platform/large_pages.h"

namespace Corvan::Platform {
namespace {
constexpr size_t kLargePage = size_t(2) << 20;
}  // namespace

// Blocks of a large page or more come aligned to one, with the hint given before
// any page is touched; Linux then backs them with large pages where it can.
void* AllocateLargePageMemory(size_t bytes) {
  if (bytes < kLargePage) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* p = std::aligned_alloc(kLargePage, rounded);
  if (!p) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(p, rounded, MADV_HUGEPAGE);
#endif
  return p;
}

void FreeLargePageMemory(void* p, size_t) noexcept { std::free(p); }

}  // namespace Corvan::Platform
