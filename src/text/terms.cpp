// Document terms: CJK bigrams, words, joined numbers and identifier parts.
#include "text/terms.h"

#include <algorithm>
#include <cstring>
#include <memory>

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
// branch-free pass spares it the scan of every word run.
bool MayHoldIdentifierParts(std::u16string_view text) {
  auto letter = [](char16_t u) { return char16_t((u | 0x20) - u'a') < 26; };
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    any |= (u == u'_') | (i > 0 && char16_t(u - u'A') < 26 && letter(text[i - 1]));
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
