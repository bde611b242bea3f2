/*
 * Icon draws one icon-font glyph through the canvas and measures as a square of its effective
 * size. Glyph and colour changes only repaint, while a size change remeasures. A widget in a
 * disabled tree uses the theme's disabled text colour.
 */
#include "widget/icon.h"

#include "widget/accessibility.h"

namespace Corvan::Widget {

Icon::Icon(char32_t glyph, float size, ColorKind kind) : glyph_(glyph), size_(size), kind_(kind) {
  SetRole(Role::Image);
}

void Icon::SetGlyph(char32_t glyph) {
  glyph_ = glyph;
  InvalidateVisual();
}

void Icon::SetSize(float size) {
  size_ = size;
  InvalidateMeasure();
}

void Icon::SetColorKind(ColorKind kind) {
  kind_ = kind;
  InvalidateVisual();
}

// Any size at or below zero, including the default 0, is resolved to the theme's icon size on each
// call.
float Icon::EffectiveSize() const { return size_ > 0 ? size_ : CurrentTheme().iconSize; }

Size Icon::MeasureOverride(Size) {
  float s = EffectiveSize();
  return {s, s};
}

void Icon::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  canvas.DrawIcon(glyph_, Bounds(), EffectiveSize(),
                  IsEnabledInTree() ? ColorOfKind(theme, kind_) : theme.textDisabled);
}

}  // namespace Corvan::Widget
