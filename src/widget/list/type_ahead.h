// Type-ahead matching for lists: whether a row's text begins with what was typed,
// comparing code points after a simple case fold, and optionally letting a typed
// Hangul consonant stand for any syllable that begins with it.
#pragma once

#include <cstdint>
#include <functional>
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

// The typed keys of one type-ahead sequence and the search they drive: a key
// more than the timeout after the last one starts a new sequence; one key looks
// from the row after the current one, several refine the current match from the
// current row, and repeating one key cycles through the rows it begins.
class TypeAheadSearch {
 public:
  // The text of a row.
  using RowText = std::function<std::u16string_view(int64_t row)>;

  explicit TypeAheadSearch(double timeoutMs = 1000) : timeoutMs_(timeoutMs) {}

  void SetKoreanInitials(bool on) { koreanInitials_ = on; }
  bool koreanInitials() const { return koreanInitials_; }
  // A sequence is under way: keys were typed at most the timeout ago.
  bool Running(double nowMs) const { return !typed_.empty() && nowMs - lastMs_ <= timeoutMs_; }
  void Clear() { typed_.clear(); }
  // Adds `c`, typed at `nowMs`, and answers the row to go to among `count` rows
  // from `current` (-1: none), wrapping; -1 when no row matches.
  int64_t Type(char32_t c, double nowMs, int64_t current, int64_t count, const RowText& text);

 private:
  int64_t Find(std::span<const char32_t> typed, int64_t start, int64_t count, const RowText& text) const;

  double timeoutMs_;
  bool koreanInitials_ = true;
  std::vector<char32_t> typed_;
  double lastMs_ = 0;
};

}  // namespace Corvan::Widget::List
