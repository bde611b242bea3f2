// SplitterBar: a thin vertical bar that reports horizontal drags, so that its
// owner can resize the neighbouring panes.
#pragma once

#include <functional>

#include "widget/widget.h"

namespace Corvan::Widget {

class SplitterBar : public Widget {
 public:
  // Horizontal pointer movement since the last report, in DIPs.
  std::function<void(float delta)> onDrag;
  // The drag ended with a release (not when capture was lost).
  std::function<void()> onDragEnd;

  bool dragging() const { return dragging_; }
  CursorKind Cursor() const override { return CursorKind::SizeWE; }
  std::u16string ClassName() const override { return u"SplitterBar"; }

 protected:
  Size MeasureOverride(Size) override { return {6, 0}; }
  void OnRender(Canvas& canvas) override;
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerMove(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  void OnCaptureLost() override;
  void OnVisualStateChanged() override { InvalidateVisual(); }

 private:
  bool dragging_ = false;
  float lastX_ = 0;  // window DIPs, since the bar itself moves with the drag
};

}  // namespace Corvan::Widget
