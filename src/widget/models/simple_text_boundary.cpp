/*
 * Finds character and word boundaries in UTF-16 text without ICU, using small code-point tables
 * and a subset of the grapheme-cluster rules. GraphemeClassOf classifies a code point. PairBreaks
 * and CertainBreak decide from two neighbouring classes, and ClusterEnd adds the emoji-sequence
 * and regional-indicator state that needs more context. That state only runs forwards, so both
 * character queries first step back with SafeStart to a boundary no earlier text can move, then
 * walk whole clusters from there. Word queries group clusters by the WordClassOf class of each
 * cluster's first code point.
 */
#include "widget/models/simple_text_boundary.h"

#include <algorithm>
#include <iterator>

#include "base/utf.h"

namespace Corvan::Widget::Models {

namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Combining marks, variation selectors, emoji modifiers and tags.
constexpr CodeRange kExtend[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05C7},   {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0670, 0x0670}, {0x06D6, 0x06DC},   {0x06DF, 0x06E4},   {0x06E7, 0x06ED},   {0x0711, 0x0711}, {0x0730, 0x074A},
    {0x0900, 0x0902}, {0x093A, 0x093A},   {0x093C, 0x093C},   {0x0941, 0x0948},   {0x094D, 0x094D}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200C, 0x200C}, {0x20D0, 0x20F0},   {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFF9E, 0xFF9F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};
// Adding or removing a range requires updating this count.
static_assert(std::size(kExtend) == 34);

// Emoji and the symbols that take part in emoji sequences. Regional indicators
// (U+1F1E6..U+1F1FF) and the modifiers are classified before this table is asked.
constexpr CodeRange kPictographic[] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122},   {0x2139, 0x2139},
    {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23FA},   {0x24C2, 0x24C2},
    {0x25AA, 0x25FE}, {0x2600, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B55}, {0x1F000, 0x1F1E5}, {0x1F201, 0x1FFFD},
};
static_assert(std::size(kPictographic) == 18);

// Covers CR, LF and every surrogate unit. GraphemeClassOf tests CR and LF first, and DecodeAt
// turns valid pairs into code points above 0xFFFF, so only lone surrogates reach the surrogate
// range here.
constexpr CodeRange kControl[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD},   {0x061C, 0x061C}, {0x180E, 0x180E},
    {0x200B, 0x200B}, {0x200E, 0x200F}, {0x2028, 0x202E},   {0x2060, 0x206F}, {0xD800, 0xDFFF},
    {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFB}, {0xE0000, 0xE001F},
};

template <size_t N>
bool InTable(const CodeRange (&table)[N], char32_t c) {
  for (const CodeRange& r : table) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

// The code point starting at `i` and its length in units; a lone surrogate stands
// for itself.
struct Decoded {
  char32_t codePoint;
  size_t length;
};
Decoded DecodeAt(std::u16string_view text, size_t i) {
  char16_t u = text[i];
  if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return {0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00), 2};
  }
  return {u, 1};
}

size_t PreviousStart(std::u16string_view text, size_t i) {
  // Requires i > 0. A lead unit followed by its trail is skipped as one pair; anything else,
  // including a lone surrogate, is one unit.
  if (i >= 2 && IsLowSurrogate(text[i - 1]) && IsHighSurrogate(text[i - 2])) return i - 2;
  return i - 1;
}

// `i` moved back to the start of the surrogate pair it points into.
size_t AlignDown(std::u16string_view text, size_t i) {
  if (i > 0 && i < text.size() && IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1])) return i - 1;
  return i;
}

GraphemeClass ClassAt(std::u16string_view text, size_t i) { return GraphemeClassOf(DecodeAt(text, i).codePoint); }

bool IsControlLike(GraphemeClass c) {
  return c == GraphemeClass::Control || c == GraphemeClass::CR || c == GraphemeClass::LF;
}

// The rules that need only the two code points on either side.
bool PairBreaks(GraphemeClass a, GraphemeClass b) {
  using G = GraphemeClass;
  // CR LF must be checked before the control rule, since both are control-like and would otherwise
  // be split.
  if (a == G::CR && b == G::LF) return false;
  if (IsControlLike(a) || IsControlLike(b)) return true;
  if (a == G::L && (b == G::L || b == G::V || b == G::LV || b == G::LVT)) return false;
  if ((a == G::LV || a == G::V) && (b == G::V || b == G::T)) return false;
  if ((a == G::LVT || a == G::T) && b == G::T) return false;
  if (b == G::Extend || b == G::ZWJ || b == G::SpacingMark) return false;
  return true;
}

// A break between `a` and `b` that no earlier context can undo.
bool CertainBreak(GraphemeClass a, GraphemeClass b) {
  using G = GraphemeClass;
  // Whether these two pairs break depends on what comes before them, so they never count as
  // certain breaks.
  if (a == G::ZWJ && b == G::ExtendedPictographic) return false;
  if (a == G::RegionalIndicator && b == G::RegionalIndicator) return false;
  return PairBreaks(a, b);
}

// A character boundary at or before `i` (which starts a code point).
size_t SafeStart(std::u16string_view text, size_t i) {
  // For a run of regional indicators the walk goes back past the whole run, because pairing
  // depends on parity counted from its first indicator.
  size_t s = i;
  while (s > 0) {
    size_t p = PreviousStart(text, s);
    if (CertainBreak(ClassAt(text, p), ClassAt(text, s))) return s;
    s = p;
  }
  return 0;
}

// The end of the cluster that begins at the boundary `start` (< length).
size_t ClusterEnd(std::u16string_view text, size_t start) {
  using G = GraphemeClass;
  Decoded first = DecodeAt(text, start);
  G previous = GraphemeClassOf(first.codePoint);
  // Emoji sequence state: 1 after a pictograph and its extenders, 2 after their ZWJ.
  int emoji = previous == G::ExtendedPictographic ? 1 : 0;
  // Counts consecutive indicators. An odd count lets the next one join, so three indicators split
  // as two plus one.
  int regional = previous == G::RegionalIndicator ? 1 : 0;
  size_t pos = start + first.length;
  while (pos < text.size()) {
    Decoded d = DecodeAt(text, pos);
    G current = GraphemeClassOf(d.codePoint);
    // PairBreaks covers the local rules; the two extra terms rejoin ZWJ-pictograph and indicator
    // pairs that it would split.
    bool joins = !PairBreaks(previous, current) || (emoji == 2 && current == G::ExtendedPictographic) ||
                 (regional % 2 == 1 && current == G::RegionalIndicator);
    if (!joins) return pos;
    if (current == G::ExtendedPictographic) {
      emoji = 1;
    } else if (emoji == 1 && current == G::ZWJ) {
      emoji = 2;
    } else if (!(emoji == 1 && current == G::Extend)) {
      emoji = 0;
    }
    regional = current == G::RegionalIndicator ? regional + 1 : 0;
    previous = current;
    pos += d.length;
  }
  return text.size();
}

int32_t WordClassAt(std::u16string_view text, size_t i) { return WordClassOf(DecodeAt(text, i).codePoint); }

bool IsSingleCharacterWord(int32_t wordClass) {
  return wordClass == WordClass::Punctuation || wordClass == WordClass::Ideograph;
}

}  // namespace

GraphemeClass GraphemeClassOf(char32_t c) {
  using G = GraphemeClass;
  if (c == 0x0D) return G::CR;
  if (c == 0x0A) return G::LF;
  if (c == 0x200D) return G::ZWJ;
  if (InTable(kControl, c)) return G::Control;
  if (InTable(kExtend, c)) return G::Extend;
  if (c >= 0x1F1E6 && c <= 0x1F1FF) return G::RegionalIndicator;
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C)) return G::L;
  if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6)) return G::V;
  if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB)) return G::T;
  // Example: 0xAC00 gives remainder 0 and LV, while 0xAC01 gives 1 and LVT.
  if (c >= 0xAC00 && c <= 0xD7A3) return (c - 0xAC00) % 28 == 0 ? G::LV : G::LVT;
  if (c == 0x0903 || (c >= 0x093E && c <= 0x0940) || (c >= 0x0949 && c <= 0x094C)) return G::SpacingMark;
  if (InTable(kPictographic, c)) return G::ExtendedPictographic;
  return G::Other;
}

int32_t WordClassOf(char32_t c) {
  // Spaces are tested first because several of them also fall in the ASCII and 0x2000..0x206F
  // punctuation ranges below.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
      c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000) {
    return WordClass::Space;
  }
  if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x20000 && c <= 0x2FFFF)) {
    return WordClass::Ideograph;
  }
  bool asciiWord = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  // Any ASCII code point other than a digit, letter or underscore is punctuation. Non-ASCII code
  // points outside these ranges and kana count as letters.
  if ((c < 0x80 && !asciiWord) || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
      (c >= 0xFF00 && c <= 0xFF0F)) {
    return WordClass::Punctuation;
  }
  if (c >= 0x3040 && c <= 0x30FF) return WordClass::Kana;
  return WordClass::Letter;
}

size_t SimpleTextBoundary::NextCharacter(std::u16string_view text, size_t index) {
  if (index >= text.size()) return text.size();
  // An index inside a pair moves to the pair's start. Clusters are then walked from a safe
  // boundary until one ends past index, so the result is always greater than index.
  size_t i = AlignDown(text, index);
  size_t b = SafeStart(text, i);
  while (b <= index) b = ClusterEnd(text, b);
  return b;
}

size_t SimpleTextBoundary::PreviousCharacter(std::u16string_view text, size_t index) {
  if (index == 0 || text.empty()) return 0;
  size_t limit = std::min(index, text.size());
  size_t i = AlignDown(text, limit);
  if (i == 0) return 0;
  // Starting from the code point before i makes the loop return the start of the cluster that
  // reaches limit, not limit itself.
  size_t b = SafeStart(text, PreviousStart(text, i));
  for (;;) {
    size_t e = ClusterEnd(text, b);
    if (e >= limit) return b;
    b = e;
  }
}

size_t SimpleTextBoundary::NextWord(std::u16string_view text, size_t index) {
  if (index >= text.size()) return text.size();
  size_t end = NextCharacter(text, index);
  size_t start = PreviousCharacter(text, end);
  int32_t wordClass = WordClassAt(text, start);
  // Punctuation and ideographs end after one cluster. Other classes, including runs of spaces,
  // extend while the next cluster's first code point has the same class.
  if (IsSingleCharacterWord(wordClass)) return end;
  while (end < text.size() && WordClassAt(text, end) == wordClass) end = NextCharacter(text, end);
  return end;
}

size_t SimpleTextBoundary::PreviousWord(std::u16string_view text, size_t index) {
  if (index == 0 || text.empty()) return 0;
  size_t start = PreviousCharacter(text, std::min(index, text.size()));
  int32_t wordClass = WordClassAt(text, start);
  // Mirror of NextWord: the class comes from the cluster before index, and the run extends
  // backwards while earlier clusters share it.
  if (IsSingleCharacterWord(wordClass)) return start;
  while (start > 0) {
    size_t previous = PreviousCharacter(text, start);
    if (WordClassAt(text, previous) != wordClass) break;
    start = previous;
  }
  return start;
}

}  // namespace Corvan::Widget::Models
