// Document terms: CJK bigrams, words, joined numbers and identifier parts.
#include "text/terms.h"

#include <algorithm>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/utf.h"
#include "text/text_tables.h"

namespace Corvan::Search {

using namespace TextTables;

namespace {

// The scan over folded text: CJK bigrams, words and joined numbers. `emit` may see a
// term more than once.
template <typename Emit>
void ScanFolded(std::u16string_view t, Emit&& emit) {
  const Tables& tables = T();
  const size_t n = t.size();
  size_t p = 0, joinedUpTo = 0;
  char16_t joined[kMaxTermUnits];
  while (p < n) {
    char16_t u = t[p];
    if (Cjk(tables, u)) {
      size_t e = p + 1;
      while (e < n && Cjk(tables, t[e])) ++e;
      for (size_t s = p; s + 2 <= e; ++s) emit(t.substr(s, 2));
      emit(t.substr(e - 1, 1));
      if (e < n) {
        size_t k = e;
        while (k < n && k - e < 4 && IsBridgeSpace(t[k])) ++k;
        if (k > e && k < n && Cjk(tables, t[k])) {
          char16_t bridge[2] = {t[e - 1], t[k]};
          emit(std::u16string_view(bridge, 2));
        }
      }
      p = e;
    } else if (Word(tables, u)) {
      size_t e = p + 1;
      bool allDigits = IsAsciiDigit(u);
      while (e < n && Word(tables, t[e]) && !Cjk(tables, t[e])) {
        allDigits = allDigits && IsAsciiDigit(t[e]);
        ++e;
      }
      emit(t.substr(p, std::min(e - p, kMaxTermUnits)));
      if (p >= joinedUpTo && allDigits && e + 1 < n && IsNumberSeparator(t[e]) && IsAsciiDigit(t[e + 1])) {
        size_t length = 0, j = e;
        auto append = [&](char16_t d) {
          if (length < kMaxTermUnits) joined[length] = d;
          ++length;
        };
        for (size_t i = p; i < e; ++i) append(t[i]);
        while (j + 1 < n && IsNumberSeparator(t[j]) && IsAsciiDigit(t[j + 1])) {
          ++j;
          while (j < n && IsAsciiDigit(t[j])) append(t[j++]);
        }
        joinedUpTo = j;
        emit(std::u16string_view(joined, std::min(length, kMaxTermUnits)));
      }
      p = e;
    } else {
      ++p;
    }
  }
}

template <typename Emit>
void ScanIdentifierParts(std::u16string_view text, Emit&& emit) {
  char16_t folded[kMaxTermUnits];
  ForEachWordRun(text, [&](size_t b, size_t e) {
    SplitRun(text, b, e, JoinedCjkParts(text, b, e), [&](size_t pb, size_t pe) {
      if (pe - pb < 2) return;
      size_t len = std::min(pe - pb, kMaxTermUnits);
      for (size_t i = 0; i < len; ++i) folded[i] = FoldUnit(text[pb + i]);
      emit(std::u16string_view(folded, len));
    });
  });
}

// Whether some run of the text may split into identifier parts: that takes an
// underscore, or an ASCII capital after an ASCII letter. Prose has neither, so one
// branch-free pass (eight units at a time where SSE2 is there) spares it the scan of
// every word run.
bool MayHoldIdentifierParts(std::u16string_view text) {
  const char16_t* t = text.data();
  const size_t n = text.size();
  if (n == 0) return false;
  bool any = t[0] == u'_';
  size_t i = 1;
#ifdef __SSE2__
  // x - first < 26 unsigned, lane by lane: the saturating x - first - 25 is zero.
  auto inRange = [](__m128i x, char16_t first) {
    return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(x, _mm_set1_epi16(short(first))), _mm_set1_epi16(25)),
                           _mm_setzero_si128());
  };
  __m128i found = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i unit = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i - 1));
    const __m128i afterLetter = inRange(_mm_or_si128(before, _mm_set1_epi16(0x20)), u'a');
    found = _mm_or_si128(found, _mm_cmpeq_epi16(unit, _mm_set1_epi16(u'_')));
    found = _mm_or_si128(found, _mm_and_si128(inRange(unit, u'A'), afterLetter));
  }
  any = any || _mm_movemask_epi8(found) != 0;
#endif
  for (; i < n; ++i) {
    const bool capital = char16_t(t[i] - u'A') < 26;
    const bool afterLetter = char16_t((t[i - 1] | 0x20) - u'a') < 26;
    any = any || t[i] == u'_' || (capital && afterLetter);
  }
  return any;
}

template <typename Emit>
void ScanTerms(std::u16string_view text, Emit&& emit) {
  thread_local std::u16string folded;
  folded.assign(text);
  FoldText(folded);
  ScanFolded(folded, emit);
  if (MayHoldIdentifierParts(text)) ScanIdentifierParts(text, emit);
  if (folded.capacity() > (1u << 20)) std::u16string().swap(folded);  // don't keep a huge buffer per thread
}

}  // namespace

void CollectIdentifierParts(std::u16string_view text, TermSet& set) {
  ScanIdentifierParts(text, [&](std::u16string_view term) { set.Insert(term); });
}

void CollectTerms(std::u16string_view text, TermSet& set) {
  ScanTerms(text, [&](std::u16string_view term) { set.Insert(term); });
}

void CollectTerms(std::u16string_view text, TermSink& sink) {
  ScanTerms(text, [&](std::u16string_view term) { sink.Term(term); });
}

}  // namespace Corvan::Search
