/*
 * Implements the combining operations, bit counting and the Bitmap members with bodies. Combine
 * picks the AVX2 loop when built for x86-64 and UseAvx2() holds at the call, else the scalar twin;
 * both cover only the shorter span's words. Resize and SetAll keep bits at or above BitCount()
 * clear, which Count and ForEach rely on.
 */
#include "base/bitmap.h"

#include <algorithm>

#include "base/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Enables AVX2 for the vector routine alone; where undefined, only the scalar path is built.
#define CORVAN_AVX2_TARGET __attribute__((target("avx2")))
#endif

namespace Corvan {
namespace Scalar {

void AndWords(std::span<uint64_t> dst, std::span<const uint64_t> src) {
  size_t n = std::min(dst.size(), src.size());
  for (size_t i = 0; i < n; ++i) dst[i] &= src[i];
}
void OrWords(std::span<uint64_t> dst, std::span<const uint64_t> src) {
  size_t n = std::min(dst.size(), src.size());
  for (size_t i = 0; i < n; ++i) dst[i] |= src[i];
}
void AndNotWords(std::span<uint64_t> dst, std::span<const uint64_t> src) {
  size_t n = std::min(dst.size(), src.size());
  for (size_t i = 0; i < n; ++i) dst[i] &= ~src[i];
}

}  // namespace Scalar

namespace {

enum class Op { And, Or, AndNot };

#ifdef CORVAN_AVX2_TARGET
template <Op op>
CORVAN_AVX2_TARGET void CombineAvx2(uint64_t* d, const uint64_t* s, size_t n) {
  size_t i = 0;
  // Four words per 256-bit step with unaligned loads and stores; for n = 5 one step covers words
  // 0-3 and the tail loop does word 4.
  for (; i + 4 <= n; i += 4) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i r = op == Op::And  ? _mm256_and_si256(a, b)
                : op == Op::Or ? _mm256_or_si256(a, b)
                               : _mm256_andnot_si256(b, a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), r);
  }
  for (; i < n; ++i) d[i] = op == Op::And ? d[i] & s[i] : op == Op::Or ? d[i] | s[i] : d[i] & ~s[i];
}
#endif

template <Op op, typename ScalarFn>
void Combine(std::span<uint64_t> dst, std::span<const uint64_t> src, ScalarFn scalar) {
#ifdef CORVAN_AVX2_TARGET
  if (UseAvx2()) {
    CombineAvx2<op>(dst.data(), src.data(), std::min(dst.size(), src.size()));
    return;
  }
#endif
  scalar(dst, src);
}

}  // namespace

void AndWords(std::span<uint64_t> dst, std::span<const uint64_t> src) { Combine<Op::And>(dst, src, Scalar::AndWords); }
void OrWords(std::span<uint64_t> dst, std::span<const uint64_t> src) { Combine<Op::Or>(dst, src, Scalar::OrWords); }
void AndNotWords(std::span<uint64_t> dst, std::span<const uint64_t> src) {
  Combine<Op::AndNot>(dst, src, Scalar::AndNotWords);
}

size_t CountBits(std::span<const uint64_t> words) {
  size_t n = 0;
  for (uint64_t w : words) n += size_t(__builtin_popcountll(w));
  return n;
}

bool AnyBit(std::span<const uint64_t> words) {
  return std::any_of(words.begin(), words.end(), [](uint64_t w) { return w != 0; });
}

void Bitmap::Resize(size_t bitCount) {
  words_.resize((bitCount + 63) / 64, 0);
  // Growing needs no mask, since new words are zero; shrinking 130 to 65 bits keeps 2 words and
  // masks word 1 down to bit 0.
  if (bitCount < bits_ && (bitCount & 63)) words_.back() &= (uint64_t(1) << (bitCount & 63)) - 1;
  bits_ = bitCount;
}

void Bitmap::ClearAll() { std::fill(words_.begin(), words_.end(), 0); }

void Bitmap::SetAll() {
  std::fill(words_.begin(), words_.end(), ~uint64_t(0));
  // With 130 bits this sets word 2 to 0b11; an empty map skips it because 0 & 63 is 0.
  if (bits_ & 63) words_.back() = (uint64_t(1) << (bits_ & 63)) - 1;
}

}  // namespace Corvan
