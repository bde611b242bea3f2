/*
 * Implements the scrolling base for row-drawing list views. Every offset change ends in
 * ApplyOffset, which updates the RowScrollModel, mirrors the value into the vertical ScrollBar and
 * notifies derived views. Smooth scrolling keeps a ScrollAnimator whose target gathers wheel
 * impulses, and a repeating entry on the host's animator supplies the frames that Step it. When
 * nothing is easing, the ScrollAnimator is kept at the model's offset, so the next impulse starts
 * from what is shown.
 */
#include "widget/list/virtual_rows_view.h"

#include <algorithm>

#include "widget/accessibility.h"
#include "widget/host.h"

namespace Corvan::Widget::List {

VirtualRowsView::VirtualRowsView() {
  verticalBar_ = AddChild(std::make_unique<ScrollBar>(Orientation::Vertical));
  verticalBar_->SetAutoHide(true);
  // Bar drags and clicks jump without animation, and they arrive here only through ChangeValue,
  // never from the SetValue calls below.
  verticalBar_->onValueChanged = [this](double value) { SetVerticalOffset(value, false); };
}

// Cancels the host animator entry, whose callback captures this.
VirtualRowsView::~VirtualRowsView() { StopScrollAnimation(); }

void VirtualRowsView::SetRowHeight(float height) {
  rowHeightOverride_ = height;
  InvalidateMeasure();
}

float VirtualRowsView::RowHeight() const {
  return std::isnan(rowHeightOverride_) ? CurrentTheme().controlHeight : rowHeightOverride_;
}

void VirtualRowsView::SetHoverRow(int64_t row) {
  if (row == hoverRow_) return;
  hoverRow_ = row;
  InvalidateVisual();
}

void VirtualRowsView::SetHighlightRow(int64_t row) {
  if (row == highlightRow_) return;
  highlightRow_ = row;
  InvalidateVisual();
}

void VirtualRowsView::DropRowsPast(int64_t count) {
  if (hoverRow_ >= count) hoverRow_ = -1;
  if (highlightRow_ >= count) highlightRow_ = -1;
}

// The host's time is scaled by 1000 to milliseconds. Without a host the time is 0.
double VirtualRowsView::NowMs() const { return host() ? host()->Now() * 1000 : 0; }

void VirtualRowsView::UpdateRowMetrics(int64_t rowCount) {
  rows_.SetRowCount(rowCount);
  rows_.SetRowHeight(RowHeight());
  rows_.SetViewportHeight(std::max(0.0f, size().height - HeaderHeight()));
  verticalBar_->SetRange(double(rows_.rowCount()) * rows_.rowHeight(), rows_.viewportHeight());
  verticalBar_->SetLineStep(rows_.rowHeight());
  verticalBar_->SetValue(rows_.offset());
  animator_.SetMaximum(rows_.MaxOffset());
  // While easing, SetMaximum has already clamped the target. Otherwise the animator is aligned
  // with the freshly clamped model offset.
  if (!animator_.Easing()) animator_.Jump(rows_.offset());
}

void VirtualRowsView::ArrangeOverride(Size final) {
  UpdateRowMetrics(rows_.rowCount());
  float header = HeaderHeight();
  // The bar runs along the right edge, between the header and the footer.
  verticalBar_->Arrange(
      {final.width - kBarThickness, header, kBarThickness, std::max(0.0f, final.height - header - FooterHeight())});
}

void VirtualRowsView::ApplyOffset(double offset) {
  rows_.SetOffset(offset);
  // Goes through the model so the bar receives the clamped offset, not the requested one.
  verticalBar_->SetValue(rows_.offset());
  OnScrolled();
  OnViewportChanged();
  InvalidateVisual();
}

void VirtualRowsView::SetVerticalOffset(double offset, bool animate) {
  if (!animate || !smoothScrolling_ || !host()) {
    // Stopping first may jump the animator to the shown offset. The jump below then replaces that
    // with the clamped request, and the offset is applied only when it changes.
    StopScrollAnimation();
    animator_.Jump(rows_.ClampOffset(offset));
    if (animator_.position() != rows_.offset()) ApplyOffset(animator_.position());
    return;
  }
  double base = animator_.Easing() ? animator_.target() : animator_.position();
  // With step 1, the delta from the current target makes the new target equal `offset` (clamped).
  // For example, target 300 and offset 500 give a delta of 200.
  animator_.Impulse(offset - base, 1, NowMs());
  StartScrollAnimation();
}

void VirtualRowsView::ScrollIntoView(int64_t row, ScrollIntoViewMode mode, bool animate) {
  if (row < 0 || row >= rows_.rowCount()) return;
  // While easing, the check is made against where scrolling will end, so a row already coming into
  // view is left alone.
  double from = animator_.Easing() ? animator_.target() : rows_.offset();
  double target = rows_.OffsetToShow(row, mode, from);
  if (target == from) return;
  SetVerticalOffset(target, animate);
}

void VirtualRowsView::StartScrollAnimation() {
  // Nothing starts when an entry is already running or when there is nothing to ease. Without a
  // host, the view jumps straight to the target.
  if (scrollAnimation_ || !animator_.Easing()) return;
  if (!host()) {
    SetVerticalOffset(animator_.target(), false);
    return;
  }
  scrollAnimationOwner_ = &host()->animator();
  // A repeating entry only supplies frames; the ScrollAnimator decides the motion.
  scrollAnimation_ = scrollAnimationOwner_->Start(
      0, 1, 1, Easing::Linear, [this](float) { StepScrollAnimation(); }, {}, true);
}

void VirtualRowsView::StepScrollAnimation() {
  bool easing = animator_.Step(NowMs());
  // Once Step has snapped to the target, easing is off, so stopping only cancels the entry and the
  // final position is still applied.
  if (!easing) StopScrollAnimation();
  ApplyOffset(animator_.position());
}

void VirtualRowsView::StopScrollAnimation() {
  if (scrollAnimation_ && scrollAnimationOwner_) scrollAnimationOwner_->Cancel(scrollAnimation_);
  scrollAnimation_ = 0;
  scrollAnimationOwner_ = nullptr;
  // An animation cut short freezes at the offset on screen instead of keeping a stale target.
  if (animator_.Easing()) animator_.Jump(rows_.offset());
}

void VirtualRowsView::OnDetached() { StopScrollAnimation(); }

void VirtualRowsView::OnScrolled() { verticalBar_->Show(); }

int64_t VirtualRowsView::RowAtPoint(Point local) const {
  if (local.x < 0 || local.x >= size().width) return -1;
  return rows_.RowAtY(local.y - HeaderHeight());
}

bool VirtualRowsView::OnWheel(const WheelEvent& e) {
  // A horizontal delta or Shift is offered to the derived view first. The event falls through to
  // vertical scrolling only when the derived view declines it.
  if ((e.deltaX != 0 || (e.modifiers & Modifier::Shift)) && OnHorizontalWheel(e, e.precise)) return true;
  // Unhandled when there is no vertical delta or nothing to scroll.
  if (e.deltaY == 0 || rows_.MaxOffset() <= 0) return false;
  // For example, 3 rows per notch at height 32 move 96 per unit of delta.
  double step = double(wheelRowsPerNotch_) * rows_.rowHeight();
  // Precise deltas and disabled smooth scrolling apply at once. Other wheel input adds to the
  // animated target.
  if (!e.precise && smoothScrolling_ && host()) {
    animator_.Impulse(-e.deltaY, step, NowMs());
    StartScrollAnimation();
  } else {
    SetVerticalOffset(rows_.offset() - e.deltaY * step, false);
  }
  OnScrolled();
  return true;
}

// ---- Accessibility ----

AccessScrollInfo VirtualRowsView::AccessScrollState() const {
  AccessScrollInfo info;
  double content = double(rows_.rowCount()) * rows_.rowHeight();
  if (rows_.MaxOffset() > 0) {
    info.verticallyScrollable = true;
    // MaxOffset > 0 implies content > 0, so both divisions are defined. For example, offset 450 of
    // 900 reports 50%.
    info.verticalPercent = rows_.offset() / rows_.MaxOffset() * 100;
    info.verticalViewSize = rows_.viewportHeight() / content * 100;
  }
  return info;
}

bool VirtualRowsView::AccessScrollBy(ScrollAmount, ScrollAmount vertical) {
  double delta = 0;
  switch (vertical) {
    case ScrollAmount::LargeDecrement: delta = -rows_.viewportHeight(); break;
    case ScrollAmount::SmallDecrement: delta = -rows_.rowHeight(); break;
    case ScrollAmount::LargeIncrement: delta = rows_.viewportHeight(); break;
    case ScrollAmount::SmallIncrement: delta = rows_.rowHeight(); break;
    case ScrollAmount::None: break;
  }
  // The horizontal amount is ignored. Large steps move by the viewport and small steps by a row,
  // and SetVerticalOffset clamps the result.
  SetVerticalOffset(rows_.offset() + delta, false);
  return true;
}

bool VirtualRowsView::AccessSetScrollPercent(double, double vertical) {
  // A negative vertical value leaves the offset unchanged, and values above 100 are limited to
  // 100. For example, 25 goes to a quarter of MaxOffset.
  if (vertical >= 0) SetVerticalOffset(rows_.MaxOffset() * std::min(vertical, 100.0) / 100, false);
  return true;
}

}  // namespace Corvan::Widget::List
