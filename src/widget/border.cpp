/*
 * Lays out children inside a padding inset and paints an optional filled, stroked and possibly
 * rounded rectangle behind them, using theme colours or custom ones. Padding changes invalidate
 * the measure, while colour, outline and radius changes invalidate only the visual.
 */
#include "widget/border.h"

#include <algorithm>

namespace Corvan::Widget {

void Border::SetPadding(Thickness padding) {
  padding_ = padding;
  InvalidateMeasure();
}

void Border::SetBackground(BorderBackground kind, Color custom) {
  background_ = kind;
  customBackground_ = custom;
  InvalidateVisual();
}

void Border::SetBorder(BorderOutline kind, float thickness, Color custom) {
  outline_ = kind;
  outlineThickness_ = thickness;
  customOutline_ = custom;
  InvalidateVisual();
}

void Border::SetCornerRadius(float radius) {
  cornerRadius_ = radius;
  InvalidateVisual();
}

Size Border::MeasureOverride(Size available) {
  float padX = padding_.left + padding_.right;
  float padY = padding_.top + padding_.bottom;
  Size inner =
      Widget::MeasureOverride({std::max(0.0f, available.width - padX), std::max(0.0f, available.height - padY)});
  return {inner.width + padX, inner.height + padY};
}

void Border::ArrangeOverride(Size final) {
  Rect slot = {padding_.left, padding_.top, std::max(0.0f, final.width - padding_.left - padding_.right),
               std::max(0.0f, final.height - padding_.top - padding_.bottom)};
  // Every child gets the same inner slot, so children overlap rather than stack.
  for (Widget* c : Children()) c->Arrange(slot);
}

void Border::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  Rect rect = Bounds();
  if (background_ != BorderBackground::None) {
    // Custom, and any value without a branch below, uses the custom colour.
    Color fill = customBackground_;
    if (background_ == BorderBackground::WindowBackground) fill = theme.windowBackground;
    if (background_ == BorderBackground::LayerFill) fill = theme.layerFill;
    if (background_ == BorderBackground::SurfaceBackground) fill = theme.surfaceBackground;
    // A radius of 0 or less draws square corners.
    if (cornerRadius_ > 0) {
      canvas.FillRoundedRect(rect, cornerRadius_, fill);
    } else {
      canvas.FillRect(rect, fill);
    }
  }
  if (outline_ == BorderOutline::None) return;
  Color stroke = customOutline_;
  if (outline_ == BorderOutline::DividerStroke) stroke = theme.dividerStroke;
  if (outline_ == BorderOutline::ControlStroke) stroke = theme.controlStroke;
  // At scale 2 the minimum is 0.5, so a thickness of 0 still strokes one device pixel.
  float width = std::max(1 / canvas.Scale(), outlineThickness_);
  if (cornerRadius_ > 0) {
    canvas.StrokeRoundedRect(rect, cornerRadius_, stroke, width);
  } else {
    canvas.StrokeRect(rect, stroke, width);
  }
}

}  // namespace Corvan::Widget
