// Type-ahead matching for lists: whether a row's text begins with what was typed,
// comparing code points after a simple case fold, and optionally letting a typed
// Hangul consonant stand for any syllable that begins with it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Corvan::Widget::List {

// Capitals of ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and full-width
// Latin to their small letters, and final sigma to sigma; others unchanged.
char32_t FoldCase(char32_t c);

// The compatibility consonant (U+3131..U+314E) that begins a Hangul syllable,
// 0 for anything that is not a syllable.
char32_t HangulInitial(char32_t syllable);

bool TypeAheadMatches(std::u16string_view text, std::span<const char32_t> typed, bool koreanInitials);

}  // namespace Corvan::Widget::List
