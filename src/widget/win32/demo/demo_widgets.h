// A panel of canvas shapes for the toolkit's demo program: rounded rectangles,
// ellipses, a gradient, a path and dashed strokes in theme colours.
#pragma once

#include "widget/widget.h"

namespace Corvan::Widget::Demo {

class ShapesPanel : public Widget {
 protected:
  Size MeasureOverride(Size) override { return {280, 150}; }
  void OnRender(Canvas& canvas) override;
};

}  // namespace Corvan::Widget::Demo
