// What the fold, the document terms and the query tokens share inside text/: the
// character class and fold tables (built once, on first use) and the walks over word
// runs and identifier parts. Not for use outside src/text/.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace Corvan::Search::TextTables {

inline constexpr uint8_t kWord = 1, kCjk = 2;

inline bool InCjkRanges(uint32_t u) {
  return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3130 && u <= 0x318F) ||
         (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) ||
         (u >= 0xF900 && u <= 0xFAFF);
}

struct Tables {
  uint8_t classes[65536];
  char16_t fold[65536];

  Tables() {
    for (uint32_t u = 0; u < 65536; ++u) {
      uint8_t c = 0;
      if (u < 0x80) {
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_') c = kWord;
      } else if (InCjkRanges(u)) {
        c = kWord | kCjk;
      } else if (!(u >= 0xD800 && u <= 0xDFFF) && Platform::IsAlphaNumeric(char16_t(u))) {
        c = kWord;
      }
      classes[u] = c;
      fold[u] = FoldOne(char16_t(u));
    }
  }

  static char16_t FoldOne(char16_t u) {
    if (u >= 'A' && u <= 'Z') return u + 0x20;
    if (u == 0x00A0 || u == 0x2007 || u == 0x202F || u == 0x3000) return 0x20;
    if (u >= 0x00C0 && u <= 0x00DE && u != 0x00D7) return u + 0x20;
    if (u >= 0x0370 && u <= 0x052F) return Platform::SimpleLowerCase(u);
    if (u >= 0xFF21 && u <= 0xFF3A) return u - 0xFF21 + 0x61;
    if (u >= 0xFF01 && u <= 0xFF5E) return u - 0xFEE0;
    return u;
  }
};

inline const Tables& T() {
  static const auto* tables = new Tables;
  return *tables;
}

inline bool Cjk(const Tables& t, char16_t u) { return t.classes[u] & kCjk; }
inline bool Word(const Tables& t, char16_t u) { return t.classes[u] & kWord; }

// Calls part(begin, end) for each identifier part of the run [b, e) of `text`, but
// only when the run splits into at least two parts. `cjkParts` counts the CJK text
// joined to the run by an underscore (0 to 2) as parts of their own: they split the
// run but give no part here, since the CJK scan indexes them.
template <typename F>
void SplitRun(std::u16string_view text, size_t b, size_t e, size_t cjkParts, F&& part) {
  auto upper = [](char16_t u) { return u >= 'A' && u <= 'Z'; };
  auto lower = [](char16_t u) { return u >= 'a' && u <= 'z'; };
  bool trigger = cjkParts > 0;
  for (size_t j = b + 1; j < e && !trigger; ++j) {
    trigger = text[j] == u'_' || (upper(text[j]) && (lower(text[j - 1]) || upper(text[j - 1])));
  }
  if (!trigger) return;
  auto walk = [&](auto&& emit) {
    size_t c = b;
    for (size_t i = b; i < e; ++i) {
      char16_t u = text[i];
      if (u == u'_') {
        if (i > c) emit(c, i);
        c = i + 1;
      } else if (upper(u) && c < i) {
        char16_t prev = text[i - 1];
        if (lower(prev) || (upper(prev) && i + 1 < e && lower(text[i + 1]))) {
          emit(c, i);
          c = i;
        }
      }
    }
    if (e > c) emit(c, e);
  };
  size_t count = cjkParts;
  walk([&](size_t, size_t) { ++count; });
  if (count >= 2) walk(part);
}

// How many CJK neighbours the word run [b, e) is joined to by an underscore: a name
// such as 부동산_report then yields "report" as a part.
inline size_t JoinedCjkParts(std::u16string_view text, size_t b, size_t e) {
  const Tables& t = T();
  bool before = b > 0 && text[b] == u'_' && Cjk(t, text[b - 1]);
  bool after = e < text.size() && e > b && text[e - 1] == u'_' && Cjk(t, text[e]);
  return size_t(before) + size_t(after);
}

// Calls run(b, e) for every maximal run of non-CJK word characters.
template <typename F>
void ForEachWordRun(std::u16string_view text, F&& run) {
  const Tables& t = T();
  size_t n = text.size(), p = 0;
  while (p < n) {
    if (!Word(t, text[p]) || Cjk(t, text[p])) {
      ++p;
      continue;
    }
    size_t e = p + 1;
    while (e < n && Word(t, text[e]) && !Cjk(t, text[e])) ++e;
    run(p, e);
    p = e;
  }
}

}  // namespace Corvan::Search::TextTables
