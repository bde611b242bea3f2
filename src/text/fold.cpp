// The fold, the character classes, Hangul composition and the unit search, with
// AVX2 forms where the processor has them.
#include "text/terms.h"

#include <algorithm>
#include <cstring>

#include "base/cpu.h"
#include "platform/text.h"
#include "text/text_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Compiles only the marked functions with AVX2 enabled. Defining the macro also brings in the AVX2
// code below, which UseAvx2 then picks at run time.
#define CORVAN_AVX2 __attribute__((target("avx2")))
#endif

namespace Corvan::Search {

using namespace TextTables;

bool IsCjk(char16_t unit) { return Cjk(T(), unit); }
bool IsWordChar(char16_t unit) { return Word(T(), unit); }
// A plain lookup indexed by the unit itself, so the fold of a unit never depends on its
// neighbours.
char16_t FoldUnit(char16_t unit) { return T().fold[unit]; }

namespace Scalar {
void FoldText(char16_t* units, size_t count) {
  const char16_t* fold = T().fold;
  for (size_t i = 0; i < count; ++i) units[i] = fold[units[i]];
}

size_t FindUnits(std::u16string_view text, std::u16string_view pattern, size_t from) {
  // A start past the end gives npos here, whereas find with an empty pattern at from == size
  // returns from.
  if (from > text.size()) return std::u16string_view::npos;
  return text.find(pattern, from);
}
}  // namespace Scalar

#ifdef CORVAN_AVX2
namespace {

// Unsigned lo <= v <= hi for every lane.
CORVAN_AVX2 inline __m256i InRange(__m256i v, uint16_t lo, uint16_t hi) {
  // Subtracting lo turns the range check into one unsigned test: values below lo wrap to large
  // numbers, and min(t, hi-lo) == t holds exactly when t <= hi-lo. With 'A'..'Z', 'C' gives t 2
  // (kept) and '@' gives 0xFFFF (rejected).
  __m256i t = _mm256_sub_epi16(v, _mm256_set1_epi16(int16_t(lo)));
  return _mm256_cmpeq_epi16(_mm256_min_epu16(t, _mm256_set1_epi16(int16_t(hi - lo))), t);
}

// Blocks of 16 units whose only foldable units are ASCII capitals are folded in
// registers; a block holding any other unit the table changes goes through the table.
CORVAN_AVX2 void FoldAvx2(char16_t* units, size_t count) {
  const char16_t* fold = T().fold;
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    auto* p = reinterpret_cast<__m256i*>(units + i);
    __m256i v = _mm256_loadu_si256(p);
    // Flags lanes in 0x00A0-0x052F, in 0xFF01-0xFF5E, or equal to one of three single units. If
    // any lane is flagged, the whole block goes through the table.
    __m256i special = _mm256_or_si256(_mm256_or_si256(InRange(v, 0x00A0, 0x052F), InRange(v, 0xFF01, 0xFF5E)),
                                      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(0x2007)),
                                                                      _mm256_cmpeq_epi16(v, _mm256_set1_epi16(0x202F))),
                                                      _mm256_cmpeq_epi16(v, _mm256_set1_epi16(0x3000))));
    if (!_mm256_testz_si256(special, special)) {
      for (size_t k = i; k < i + 16; ++k) units[k] = fold[units[k]];
      continue;
    }
    __m256i isUpper = InRange(v, 'A', 'Z');
    // Adding 0x20 to the 'A'-'Z' lanes agrees with the table only while the table lower-cases
    // those capitals that way and leaves every other unflagged unit unchanged.
    _mm256_storeu_si256(p, _mm256_add_epi16(v, _mm256_and_si256(isUpper, _mm256_set1_epi16(0x20))));
  }
  // The last fewer than 16 units go through the table one by one.
  for (; i < count; ++i) units[i] = fold[units[i]];
}

CORVAN_AVX2 size_t FindAvx2(std::u16string_view text, std::u16string_view pattern, size_t from) {
  const size_t n = text.size(), m = pattern.size();
  if (m == 0) return from <= n ? from : std::u16string_view::npos;
  if (from > n || n - from < m) return std::u16string_view::npos;
  const __m256i first = _mm256_set1_epi16(int16_t(pattern[0]));
  const __m256i last = _mm256_set1_epi16(int16_t(pattern[m - 1]));
  const char16_t* s = text.data();
  size_t i = from;
  // Each pass tests the 16 starts i..i+15. The second load reaches s[i+m+14], so the loop runs
  // only while that index is inside the text.
  for (; i + m + 15 <= n; i += 16) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + m - 1));
    uint32_t mask =
        uint32_t(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi16(a, first), _mm256_cmpeq_epi16(b, last))));
    while (mask) {
      size_t k = size_t(__builtin_ctz(mask)) / 2;
      // The first and last units already agree, so only the m-2 units between them are compared.
      // For m of 1, both loads test the same unit and the count is 0.
      if (std::memcmp(s + i + k + 1, pattern.data() + 1, (m > 2 ? m - 2 : 0) * sizeof(char16_t)) == 0) return i + k;
      mask &= ~(3u << (2 * k));
    }
  }
  // The scalar search finishes the starts the 16-wide loop could not cover, beginning at i.
  return Scalar::FindUnits(text, pattern, i);
}

}  // namespace
#endif

void FoldText(char16_t* units, size_t count) {
#ifdef CORVAN_AVX2
  if (UseAvx2()) return FoldAvx2(units, count);
#endif
  Scalar::FoldText(units, count);
}

void FoldText(std::u16string& text) { FoldText(text.data(), text.size()); }

size_t FindUnits(std::u16string_view text, std::u16string_view pattern, size_t from) {
#ifdef CORVAN_AVX2
  if (UseAvx2()) return FindAvx2(text, pattern, from);
#endif
  return Scalar::FindUnits(text, pattern, from);
}

void ComposeHangul(std::u16string& text) {
  // The scan for Jamo is cheap and skips normalisation for nearly all text.
  bool hasJamo = std::any_of(text.begin(), text.end(), [](char16_t u) { return u >= 0x1100 && u <= 0x11FF; });
  if (!hasJamo) return;
  std::u16string composed;
  if (Platform::NormalizeNfc(text, composed) && !composed.empty()) text = std::move(composed);
}

}  // namespace Corvan::Search
