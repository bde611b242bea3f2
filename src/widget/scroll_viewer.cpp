/*
 * Scrolls one child widget: measuring gives the content unbounded room on scrollable axes to learn
 * its extent, and arranging clamps the offsets and places the content at minus the offset. Wheel,
 * thumb drags, focus on a descendant and accessibility requests all move through ScrollTo, which
 * clamps, re-arranges, repaints and notifies. Thumbs are overlay drawings, thin at rest and wide
 * while hovered or dragged, and hit testing gives thumb points to the viewer before its children.
 * Disabled axes never scroll, while Hidden axes scroll without drawing a bar.
 */
#include "widget/scroll_viewer.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/host.h"

namespace Corvan::Widget {

namespace {
// Shortest thumb length, used when viewport squared over extent would be smaller.
constexpr float kMinThumb = 24;
constexpr float kBarInset = 8;  // the bar's leading edge from the viewport's far edge
constexpr float kBarWidth = 6;
constexpr float kThinInset = 4;  // the resting thumb: a thin line along the outer edge
constexpr float kThinWidth = 2;
constexpr float kBarZone = 12;  // pointer distance from the far edge that counts as on the bar

// Half-open range: lo is inside, hi is not.
bool Within(float v, float lo, float hi) { return v >= lo && v < hi; }
}  // namespace

ScrollViewer::ScrollViewer() {
  SetClipToBounds(true);
  SetTabStop(false);
}

Widget* ScrollViewer::SetContent(std::unique_ptr<Widget> content) {
  ClearChildren();
  // New content starts at the top left.
  offsetX_ = 0;
  offsetY_ = 0;
  return AddChild(std::move(content));
}

void ScrollViewer::SetVerticalMode(ScrollMode mode) {
  verticalMode_ = mode;
  InvalidateMeasure();
}

void ScrollViewer::SetHorizontalMode(ScrollMode mode) {
  horizontalMode_ = mode;
  InvalidateMeasure();
}

bool ScrollViewer::CanScrollHorizontally() const {
  // The half-pixel margin keeps sub-pixel overflow from counting as scrollable; an extent of 100.4
  // in a viewport of 100 is not.
  return horizontalMode_ != ScrollMode::Disabled && extent_.width > viewport_.width + 0.5f;
}

bool ScrollViewer::CanScrollVertically() const {
  return verticalMode_ != ScrollMode::Disabled && extent_.height > viewport_.height + 0.5f;
}

float ScrollViewer::MaxOffsetX() const {
  // Zero on a disabled axis; otherwise extent minus viewport, never below zero.
  return horizontalMode_ == ScrollMode::Disabled ? 0 : std::max(0.0f, extent_.width - viewport_.width);
}

float ScrollViewer::MaxOffsetY() const {
  return verticalMode_ == ScrollMode::Disabled ? 0 : std::max(0.0f, extent_.height - viewport_.height);
}

Size ScrollViewer::MeasureOverride(Size available) {
  extent_ = {};
  Widget* content = Content();
  if (!content) return {};
  // Scrollable axes measure the content with unbounded room so its full size becomes the extent.
  Size limit = {horizontalMode_ == ScrollMode::Disabled ? available.width : INFINITY,
                verticalMode_ == ScrollMode::Disabled ? available.height : INFINITY};
  extent_ = content->Measure(limit);
  // The viewer asks for the content's size, capped by what is available.
  return {std::min(available.width, extent_.width), std::min(available.height, extent_.height)};
}

void ScrollViewer::ArrangeOverride(Size final) {
  viewport_ = final;
  // The viewport may have grown or the extent shrunk, so old offsets are clamped back into range.
  offsetX_ = std::clamp(offsetX_, 0.0f, MaxOffsetX());
  offsetY_ = std::clamp(offsetY_, 0.0f, MaxOffsetY());
  ArrangeContent();
}

void ScrollViewer::ArrangeContent() {
  Widget* content = Content();
  if (!content) return;
  // On scrollable axes the content is never smaller than the viewport; on disabled ones it is
  // exactly the viewport.
  float width = horizontalMode_ == ScrollMode::Disabled ? viewport_.width : std::max(viewport_.width, extent_.width);
  float height = verticalMode_ == ScrollMode::Disabled ? viewport_.height : std::max(viewport_.height, extent_.height);
  content->Arrange({-offsetX_, -offsetY_, width, height});
}

void ScrollViewer::ScrollTo(float x, float y) {
  x = std::clamp(x, 0.0f, MaxOffsetX());
  y = std::clamp(y, 0.0f, MaxOffsetY());
  // Nothing happens, and no callback fires, when the clamped target equals the current offset.
  if (x == offsetX_ && y == offsetY_) return;
  offsetX_ = x;
  offsetY_ = y;
  ArrangeContent();
  InvalidateVisual();
  if (onScrolled) onScrolled();
  if (host()) host()->RaiseAccessibilityEvent(this, AccessEvent::ScrollChanged);
}

void ScrollViewer::ScrollIntoView(Widget* descendant) {
  if (!descendant || !IsAncestorOf(descendant)) return;
  // Both points are in window coordinates, so their difference is the descendant's position
  // relative to the visible area.
  Point from = LocalToWindow({0, 0});
  Point at = descendant->LocalToWindow({0, 0});
  Size size = descendant->size();
  // Scrolls by the least amount that brings the far edge in, or aligns the near
  // edge when it is before the viewport or the widget does not fit.
  auto distance = [](float d, float length, float viewport) {
    // Examples with a viewport of 60: d = -10 scrolls by -10; d = 50 with length 30 scrolls by 20;
    // d = 10 with length 30 does not scroll; length 80 aligns the near edge by scrolling d.
    if (d < 0 || length > viewport) return d;
    return d + length > viewport ? d + length - viewport : 0.0f;
  };
  float dx = distance(at.x - from.x, size.width, viewport_.width);
  float dy = distance(at.y - from.y, size.height, viewport_.height);
  if (dx != 0 || dy != 0) ScrollTo(offsetX_ + dx, offsetY_ + dy);
}

void ScrollViewer::OnDescendantFocused(Widget* focused) { ScrollIntoView(focused); }

// ---- Bars ----

ScrollViewer::Thumb ScrollViewer::ThumbFor(float viewport, float extent, float offset) {
  // For a viewport of 200, an extent of 800 and an offset of 300: length 50, range 600, start (200
  // - 50) * 300 / 600 = 75.
  float length = std::max(kMinThumb, viewport * viewport / extent);
  float range = extent - viewport;
  return {range > 0 ? (viewport - length) * offset / range : 0, length};
}

bool ScrollViewer::HasVerticalBar() const { return CanScrollVertically() && verticalMode_ != ScrollMode::Hidden; }

bool ScrollViewer::HasHorizontalBar() const { return CanScrollHorizontally() && horizontalMode_ != ScrollMode::Hidden; }

ScrollViewer::Thumb ScrollViewer::VerticalThumb() const { return ThumbFor(viewport_.height, extent_.height, offsetY_); }

ScrollViewer::Thumb ScrollViewer::HorizontalThumb() const { return ThumbFor(viewport_.width, extent_.width, offsetX_); }

bool ScrollViewer::OnVerticalThumb(Point p) const {
  if (!HasVerticalBar()) return false;
  float barX = viewport_.width - kBarInset;
  Thumb t = VerticalThumb();
  // The x band runs from 4 before to 10 after the bar's edge and is cut to the last 12 pixels;
  // with a width of 300 that is 288 to 302.
  return Within(p.x, barX - 4, barX + 10) && p.x >= viewport_.width - kBarZone &&
         Within(p.y, t.start, t.start + t.length);
}

bool ScrollViewer::OnHorizontalThumb(Point p) const {
  if (!HasHorizontalBar()) return false;
  float barY = viewport_.height - kBarInset;
  Thumb t = HorizontalThumb();
  return Within(p.y, barY - 4, barY + 10) && p.y >= viewport_.height - kBarZone &&
         Within(p.x, t.start, t.start + t.length);
}

Widget* ScrollViewer::HitTest(Point local) {
  if (!visible() || !Bounds().Contains(local)) return nullptr;
  // While dragging, every point inside the bounds hits the viewer itself, so the drag keeps
  // receiving moves.
  if (drag_ != Drag::None || OnVerticalThumb(local) || OnHorizontalThumb(local)) return this;
  return Widget::HitTest(local);
}

bool ScrollViewer::OnPointerDown(const PointerEvent& e) {
  if (e.button != PointerButton::Left) return false;
  if (OnVerticalThumb(e.position)) {
    drag_ = Drag::Vertical;
    // The grab offset keeps the same point of the thumb under the pointer for the whole drag.
    grabOffset_ = e.position.y - VerticalThumb().start;
    return true;
  }
  if (OnHorizontalThumb(e.position)) {
    drag_ = Drag::Horizontal;
    grabOffset_ = e.position.x - HorizontalThumb().start;
    return true;
  }
  return false;
}

bool ScrollViewer::OnPointerMove(const PointerEvent& e) {
  // The bar widens when the pointer is within the bar zone of a visible bar, not only over the
  // thumb.
  bool overBar = (HasVerticalBar() && e.position.x >= viewport_.width - kBarZone) ||
                 (HasHorizontalBar() && e.position.y >= viewport_.height - kBarZone);
  if (overBar != barHovered_) {
    barHovered_ = overBar;
    InvalidateVisual();
  }
  if (drag_ == Drag::Vertical) {
    float track = viewport_.height - VerticalThumb().length;
    // Maps the thumb's new start over the track to the offset range; with track 150, extent 800,
    // viewport 200, pointer 100 and grab 25: 75 / 150 * 600 = 300.
    if (track > 0) ScrollTo(offsetX_, (e.position.y - grabOffset_) / track * (extent_.height - viewport_.height));
  } else if (drag_ == Drag::Horizontal) {
    float track = viewport_.width - HorizontalThumb().length;
    if (track > 0) ScrollTo((e.position.x - grabOffset_) / track * (extent_.width - viewport_.width), offsetY_);
  }
  // Moves are reported as handled only during a drag.
  return drag_ != Drag::None;
}

bool ScrollViewer::OnPointerUp(const PointerEvent&) {
  if (drag_ == Drag::None) return false;
  drag_ = Drag::None;
  InvalidateVisual();
  return true;
}

void ScrollViewer::OnPointerLeave() {
  barHovered_ = false;
  InvalidateVisual();
}

// A drag whose release went elsewhere must not keep following the pointer.
void ScrollViewer::OnCaptureLost() {
  if (drag_ == Drag::None) return;
  drag_ = Drag::None;
  InvalidateVisual();
}

bool ScrollViewer::OnWheel(const WheelEvent& e) {
  float dx = e.deltaX * step_;
  // A positive deltaY scrolls up, toward smaller offsets.
  float dy = -e.deltaY * step_;
  // Shift turns a purely vertical wheel into horizontal scrolling, but only when the viewer can
  // scroll horizontally.
  if ((e.modifiers & Modifier::Shift) && dx == 0 && CanScrollHorizontally()) {
    dx = dy;
    dy = 0;
  }
  Point before = offset();
  // Each axis goes through its own ScrollTo, so a diagonal wheel may call onScrolled twice.
  if (dy != 0 && CanScrollVertically()) ScrollTo(offsetX_, offsetY_ + dy);
  if (dx != 0 && CanScrollHorizontally()) ScrollTo(offsetX_ + dx, offsetY_);
  // The wheel counts as handled only if the offset moved, so at the end of the range it is not
  // consumed.
  return offset() != before;
}

void ScrollViewer::OnRenderOverlay(Canvas& canvas) {
  if (verticalMode_ == ScrollMode::Hidden && horizontalMode_ == ScrollMode::Hidden) return;
  Color color = CurrentTheme().textSecondary;
  // Thumbs use the secondary text color at 70 percent of its alpha.
  color.a *= 0.7f;
  bool wide = barHovered_ || drag_ != Drag::None;
  // A corner radius of half the shorter side gives a pill shape.
  auto fill = [&](Rect r) { canvas.FillRoundedRect(r, std::min(r.width, r.height) / 2, color); };
  if (HasVerticalBar()) {
    Thumb t = VerticalThumb();
    fill(wide ? Rect{viewport_.width - kBarInset, t.start, kBarWidth, t.length}
              : Rect{viewport_.width - kThinInset, t.start, kThinWidth, t.length});
  }
  if (HasHorizontalBar()) {
    Thumb t = HorizontalThumb();
    fill(wide ? Rect{t.start, viewport_.height - kBarInset, t.length, kBarWidth}
              : Rect{t.start, viewport_.height - kThinInset, t.length, kThinWidth});
  }
}

// ---- Accessibility ----

AccessScrollInfo ScrollViewer::AccessScrollState() const {
  AccessScrollInfo info;
  if (CanScrollHorizontally()) {
    info.horizontallyScrollable = true;
    // Percent of the scroll range and view size as a percent of the extent: an offset of 300 of a
    // 600 range is 50, and a viewport of 200 in an extent of 800 is 25.
    info.horizontalPercent = double(offsetX_) / (extent_.width - viewport_.width) * 100;
    info.horizontalViewSize = double(viewport_.width) / extent_.width * 100;
  }
  if (CanScrollVertically()) {
    info.verticallyScrollable = true;
    info.verticalPercent = double(offsetY_) / (extent_.height - viewport_.height) * 100;
    info.verticalViewSize = double(viewport_.height) / extent_.height * 100;
  }
  return info;
}

bool ScrollViewer::AccessScrollBy(ScrollAmount horizontal, ScrollAmount vertical) {
  auto delta = [this](ScrollAmount amount, float page) {
    // Large steps move one viewport length and small steps move step_; ScrollTo then clamps the
    // result.
    switch (amount) {
      case ScrollAmount::LargeDecrement: return -page;
      case ScrollAmount::SmallDecrement: return -step_;
      case ScrollAmount::LargeIncrement: return page;
      case ScrollAmount::SmallIncrement: return step_;
      case ScrollAmount::None: break;
    }
    return 0.0f;
  };
  ScrollTo(offsetX_ + delta(horizontal, viewport_.width), offsetY_ + delta(vertical, viewport_.height));
  return true;
}

bool ScrollViewer::AccessSetScrollPercent(double horizontal, double vertical) {
  float x = offsetX_;
  float y = offsetY_;
  // A negative percent, or an axis that cannot scroll, leaves that axis's offset unchanged.
  if (horizontal >= 0 && CanScrollHorizontally()) x = float((extent_.width - viewport_.width) * horizontal / 100);
  if (vertical >= 0 && CanScrollVertically()) y = float((extent_.height - viewport_.height) * vertical / 100);
  ScrollTo(x, y);
  return true;
}

}  // namespace Corvan::Widget
