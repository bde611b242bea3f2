// SimpleTextBoundary ("simple"): character and word boundaries without ICU, for
// when its break iterators are unavailable.
//
// Characters are grapheme clusters by the extended rules of Unicode's text
// segmentation, over a reduced set of classes (CR, LF, Control, Extend, ZWJ,
// Regional Indicator pairs, Hangul L/V/T/LV/LVT, SpacingMark, Extended
// Pictographic). Words are runs of characters of one word class; a punctuation
// mark or an ideograph is a word by itself. Queries look only at the text near
// the index, so they stay cheap in long texts.
#pragma once

#include <cstdint>

#include "widget/models/text_boundary.h"

namespace Corvan::Widget::Models {

enum class GraphemeClass : int32_t {
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZWJ,
  RegionalIndicator,
  L,
  V,
  T,
  LV,
  LVT,
  SpacingMark,
  ExtendedPictographic,
};
GraphemeClass GraphemeClassOf(char32_t codePoint);

// 0 whitespace, 1 letters and everything else, 2 punctuation, 3 ideograph, 4 kana.
namespace WordClass {
constexpr int32_t Space = 0;
constexpr int32_t Letter = 1;
constexpr int32_t Punctuation = 2;
constexpr int32_t Ideograph = 3;
constexpr int32_t Kana = 4;
}  // namespace WordClass
int32_t WordClassOf(char32_t codePoint);

class SimpleTextBoundary : public ITextBoundary {
 public:
  size_t NextCharacter(std::u16string_view text, size_t index) override;
  size_t PreviousCharacter(std::u16string_view text, size_t index) override;
  size_t NextWord(std::u16string_view text, size_t index) override;
  size_t PreviousWord(std::u16string_view text, size_t index) override;
  std::u16string Name() const override { return u"simple"; }
};

}  // namespace Corvan::Widget::Models
