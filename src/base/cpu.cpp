/*
 * Detects AVX2 once per process and lets tests turn the vector paths off at run time through an
 * atomic flag that UseAvx2 reads on each call.
 */
#include "base/cpu.h"

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define CORVAN_X86 1
#endif

namespace Corvan {
namespace {

bool DetectAvx2() {
#if CORVAN_X86
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool osxsave = c & (1u << 27), avx = c & (1u << 28);
  if (!osxsave || !avx) return false;
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 0x6) != 0x6) return false;  // XMM and YMM state enabled by the OS
  // Leaf 7 must exist before it is queried; its EBX bit 5 reports AVX2.
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return b & (1u << 5);
#else
  return false;
#endif
}

std::atomic<bool> g_forceScalar{false};

}  // namespace

bool HasAvx2() {
  static const bool has = DetectAvx2();
  return has;
}

bool ForceScalar(bool scalar) { return g_forceScalar.exchange(scalar); }

bool UseAvx2() { return HasAvx2() && !g_forceScalar.load(std::memory_order_relaxed); }

}  // namespace Corvan
