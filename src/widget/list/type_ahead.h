// Type-ahead matching for lists: whether a row's text begins with what was typed,
// comparing code points after a simple case fold, and optionally letting a typed
// Hangul consonant stand for any syllable that begins with it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Corvan::Widget::List {

// Capitals of ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and full-width
// Latin to their small letters, and final sigma to sigma; others unchanged.
char32_t FoldCase(char32_t c);

// The compatibility consonant (U+3131..U+314E) that begins a Hangul syllable,
// 0 for anything that is not a syllable.
char32_t HangulInitial(char32_t syllable);

// What was typed, folded once, matched against the beginnings of row texts.
class TypeAheadPrefix {
 public:
  TypeAheadPrefix(std::span<const char32_t> typed, bool koreanInitials);
  bool Matches(std::u16string_view text) const;

 private:
  struct Wanted {
    char32_t folded;
    bool initial;  // a Hangul consonant that also matches syllables it begins
  };
  std::vector<Wanted> wanted_;
};

}  // namespace Corvan::Widget::List
