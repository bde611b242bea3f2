/*
 * Draws a one-DIP divider centred in the bar and turns left-button drags into horizontal deltas
 * for onDrag, measured in window coordinates. A release ends the drag and calls onDragEnd; a lost
 * capture only ends it.
 */
#include "widget/splitter_bar.h"

namespace Corvan::Widget {

void SplitterBar::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  // The stronger stroke marks the bar as active while it is hovered or being dragged.
  Color color = hovered() || dragging_ ? theme.controlStrongStroke : theme.dividerStroke;
  canvas.FillRect({size().width / 2 - 0.5f, 0, 1, size().height}, color);
}

bool SplitterBar::OnPointerDown(const PointerEvent& e) {
  if (e.button != PointerButton::Left) return false;
  dragging_ = true;
  lastX_ = LocalToWindow(e.position).x;
  InvalidateVisual();
  return true;
}

bool SplitterBar::OnPointerMove(const PointerEvent& e) {
  if (!dragging_) return false;
  float x = LocalToWindow(e.position).x;
  float delta = x - lastX_;
  lastX_ = x;
  // Zero deltas are swallowed so that onDrag fires only on real movement, but the move is still
  // reported as handled.
  if (delta != 0 && onDrag) onDrag(delta);
  return true;
}

bool SplitterBar::OnPointerUp(const PointerEvent&) {
  if (!dragging_) return false;
  dragging_ = false;
  InvalidateVisual();
  if (onDragEnd) onDragEnd();
  return true;
}

void SplitterBar::OnCaptureLost() {
  dragging_ = false;
  InvalidateVisual();
}

}  // namespace Corvan::Widget
