/*
 * Matches typed keys against the start of row texts for type-ahead. Both sides go through
 * FoldCase, and a typed Hangul consonant may also match any syllable it begins. TypeAheadPrefix
 * folds the typed keys once and tests one row text. TypeAheadSearch gathers keys within a timeout
 * and scans rows with wrap-around from a start chosen by how many keys were typed.
 */
#include "widget/list/type_ahead.h"

#include "base/ascii.h"

#include <algorithm>

namespace Corvan::Widget::List {

namespace {

// The 19 initial consonants in syllable order, as compatibility jamo.
constexpr char16_t kInitials[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141, 0x3142, 0x3143, 0x3145,
                                    0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

bool IsInitialConsonant(char32_t c) {
  for (char16_t initial : kInitials) {
    if (c == initial) return true;
  }
  return false;
}

}  // namespace

char32_t FoldCase(char32_t c) {
  // Below 0xC0 only AsciiLower applies.
  if (c < 0xC0) return AsciiLower(c);
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c >= 0x0100 && c <= 0x017F) {
    // Pairs of capital and small letter; the odd-numbered capitals sit in
    // U+0139..U+0148 and U+0179..U+017E.
    if (c == 0x0178) return 0x00FF;
    // In these two runs the capitals have odd code points and the small letters even ones;
    // everywhere else in the block, the capitals are even.
    if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) return c % 2 == 1 ? c + 1 : c;
    if (c == 0x0130 || c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F) return c;
    return c % 2 == 0 ? c + 1 : c;
  }
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 0x20;
  if (c == 0x0386) return 0x03AC;
  if (c >= 0x0388 && c <= 0x038A) return c + 0x25;
  if (c == 0x038C) return 0x03CC;
  if (c == 0x038E || c == 0x038F) return c + 0x3F;
  if (c == 0x03C2) return 0x03C3;
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
  return c;
}

char32_t HangulInitial(char32_t syllable) {
  if (syllable < 0xAC00 || syllable > 0xD7A3) return 0;
  // Each initial consonant covers a run of 588 consecutive syllables, so the index is the
  // syllable's distance from 0xAC00 divided by 588. For example, 0xAC00 gives kInitials[0].
  return kInitials[(syllable - 0xAC00) / 588];
}

TypeAheadPrefix::TypeAheadPrefix(std::span<const char32_t> typed, bool koreanInitials) {
  for (char32_t c : typed) wanted_.push_back({FoldCase(c), koreanInitials && IsInitialConsonant(c)});
}

bool TypeAheadPrefix::Matches(std::u16string_view text) const {
  size_t i = 0;
  for (const Wanted& want : wanted_) {
    if (i >= text.size()) return false;
    char32_t have = text[i++];
    // ASCII code units take a fast path: they are lowered and compared without full folding or the
    // Hangul check.
    if (have < 0x80) {
      have = AsciiLower(have);
      if (have != want.folded) return false;
      continue;
    }
    // A high surrogate followed by a low surrogate is combined into one code point. Unpaired
    // surrogates are compared as they stand.
    if (have >= 0xD800 && have <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      have = 0x10000 + ((have - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
    }
    if (FoldCase(have) == want.folded) continue;
    // A folded consonant is left unchanged by FoldCase, so it can be compared directly with the
    // initial of the row's syllable.
    if (want.initial && HangulInitial(have) == want.folded) continue;
    return false;
  }
  // An empty typed sequence matches every text, while a text shorter than the typed keys never
  // matches.
  return true;
}

int64_t TypeAheadSearch::Find(std::span<const char32_t> typed, int64_t start, int64_t count,
                              const RowText& text) const {
  if (count <= 0) return -1;
  // Normalizes any start, including negative ones, into [0, count): with count 5, start -1 becomes
  // 4 and start 7 becomes 2.
  start = ((start % count) + count) % count;
  TypeAheadPrefix prefix(typed, koreanInitials_);
  for (int64_t i = 0; i < count; ++i) {
    int64_t row = start + i < count ? start + i : start + i - count;
    if (prefix.Matches(text(row))) return row;
  }
  return -1;
}

int64_t TypeAheadSearch::Type(char32_t c, double nowMs, int64_t current, int64_t count, const RowText& text) {
  if (!Running(nowMs)) typed_.clear();
  typed_.push_back(c);
  lastMs_ = nowMs;
  // With no current row the search starts at 0. A first key looks from the row after the current
  // one, so the same letter moves on. Later keys keep the current row, so it stays while it still
  // matches.
  int64_t start = current < 0 ? 0 : typed_.size() == 1 ? current + 1 : current;
  int64_t match = Find(typed_, start, count, text);
  bool repeated = typed_.size() > 1 && std::all_of(typed_.begin(), typed_.end(), [c](char32_t t) { return t == c; });
  // For a repeated key such as "bbb", when no row begins with the whole sequence, the search falls
  // back to the single key from the next row, cycling through rows that begin with it.
  if (match < 0 && repeated) match = Find(std::span(&c, 1), current < 0 ? 0 : current + 1, count, text);
  return match;
}

}  // namespace Corvan::Widget::List
