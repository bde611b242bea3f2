// Icon: one glyph of the icon font, centred in a square of its size.
#pragma once

#include "widget/color_kind.h"
#include "widget/widget.h"

namespace Corvan::Widget {

class Icon : public Widget {
 public:
  // A size <= 0 follows the theme's icon size.
  explicit Icon(char32_t glyph, float size = 0, ColorKind kind = ColorKind::TextPrimary);

  void SetGlyph(char32_t glyph);
  void SetSize(float size);
  void SetColorKind(ColorKind kind);
  char32_t glyph() const { return glyph_; }
  float EffectiveSize() const;

  bool IsTabStop() const override { return false; }
  std::u16string ClassName() const override { return u"Icon"; }

 protected:
  Size MeasureOverride(Size) override;
  void OnRender(Canvas& canvas) override;

 private:
  char32_t glyph_;
  float size_;
  ColorKind kind_;
};

}  // namespace Corvan::Widget
