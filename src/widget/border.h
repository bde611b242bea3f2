// Border: padding, a background and an outline around its children. Without a
// background it is transparent to the pointer.
#pragma once

#include <cstdint>

#include "widget/widget.h"

namespace Corvan::Widget {

enum class BorderBackground : int32_t {
  None = 0,
  WindowBackground = 1,
  LayerFill = 2,
  SurfaceBackground = 3,
  Custom = 4,
};

// Any value other than the first three means the custom colour.
enum class BorderOutline : int32_t { None = 0, DividerStroke = 1, ControlStroke = 2, Custom = 3 };

class Border : public Widget {
 public:
  void SetPadding(Thickness padding);
  void SetBackground(BorderBackground kind, Color custom = {});
  // The outline is at least one device pixel wide.
  void SetBorder(BorderOutline kind, float thickness, Color custom = {});
  void SetCornerRadius(float radius);

  const Thickness& padding() const { return padding_; }
  std::u16string ClassName() const override { return u"Border"; }

 protected:
  Size MeasureOverride(Size available) override;
  void ArrangeOverride(Size final) override;
  void OnRender(Canvas& canvas) override;
  bool IsHitTestVisible() const override { return background_ != BorderBackground::None; }

 private:
  Thickness padding_;
  BorderBackground background_ = BorderBackground::None;
  Color customBackground_;
  BorderOutline outline_ = BorderOutline::None;
  float outlineThickness_ = 0;
  Color customOutline_;
  float cornerRadius_ = 0;
};

}  // namespace Corvan::Widget
