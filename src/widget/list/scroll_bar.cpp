/*
 * Implements an overlay scroll bar widget for one axis. Pointer presses are split by PartAt into
 * arrows, track and thumb. Track and arrow presses step immediately and repeat on a timer, while
 * thumb presses drag. Two AnimatedValues drive drawing: expansion widens the thumb while hovered,
 * pressed or dragged, and fade handles auto-hide, with a hide timer that re-arms itself until the
 * bar is at rest. ChangeValue is the only path that fires onValueChanged, so the owner's SetValue
 * calls never echo back.
 */
#include "widget/list/scroll_bar.h"

#include <algorithm>

#include "widget/accessibility.h"
#include "widget/host.h"

namespace Corvan::Widget::List {

namespace {

constexpr float kMinThumb = 20;
constexpr double kExpandSeconds = 0.12;
constexpr double kFadeInSeconds = 0.08;
constexpr double kFadeOutSeconds = 0.35;
constexpr double kHideDelaySeconds = 1;
constexpr double kRepeatSeconds = 0.06;
constexpr int kRepeatFirstTick = 6;

}  // namespace

// Expansion starts collapsed (0) and fade starts fully visible (1).
ScrollBar::ScrollBar(Orientation orientation) : orientation_(orientation), expansion_(*this, 0), fade_(*this, 1) {
  SetRole(Role::ScrollBar);
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::SetRange(double content, double viewport) {
  content_ = std::max(0.0, content);
  viewport_ = std::max(0.0, viewport);
  // The current value is re-clamped in case the new range has shrunk below it.
  value_ = std::clamp(value_, 0.0, MaxValue());
  UpdateExpansion();
  InvalidateVisual();
}

double ScrollBar::MaxValue() const { return std::max(0.0, content_ - viewport_); }

void ScrollBar::SetValue(double value) {
  double v = std::clamp(value, 0.0, MaxValue());
  // This path stays silent, so when an owner mirrors its offset here, the change does not come
  // back to it through onValueChanged.
  if (v == value_) return;
  value_ = v;
  InvalidateVisual();
}

void ScrollBar::ChangeValue(double value) {
  double v = std::clamp(value, 0.0, MaxValue());
  if (v == value_) return;
  value_ = v;
  InvalidateVisual();
  if (onValueChanged) onValueChanged(v);
}

void ScrollBar::SetArrowsShown(bool shown) {
  arrowsShown_ = shown;
  InvalidateVisual();
}

void ScrollBar::SetAutoHide(bool autoHide) {
  autoHide_ = autoHide;
  // With auto-hide the bar disappears at once (duration 0); without it, the bar is fully shown at
  // once.
  fadeTarget_ = autoHide ? 0 : 1;
  fade_.AnimateTo(fadeTarget_, 0);
  if (!autoHide && hideTimer_) {
    KillTimer(hideTimer_);
    hideTimer_ = 0;
  }
}

// Without auto-hide the bar ignores the fade animation and is always fully visible.
float ScrollBar::Visibility() const { return autoHide_ ? fade_.Value() : 1; }

void ScrollBar::Show() {
  if (!autoHide_) return;
  if (fadeTarget_ != 1) {
    fadeTarget_ = 1;
    fade_.AnimateTo(1, kFadeInSeconds, Easing::EaseOutCubic);
  }
  ArmHideTimer();
}

void ScrollBar::ArmHideTimer() {
  if (hideTimer_) KillTimer(hideTimer_);
  hideTimer_ = SetTimer(
      kHideDelaySeconds,
      [this] {
        hideTimer_ = 0;
        // While the pointer is on the bar or a drag is running, the hide is postponed by another
        // delay instead of fading.
        if (hovered() || pressed() || dragging_) {
          ArmHideTimer();
          return;
        }
        fadeTarget_ = 0;
        fade_.AnimateTo(0, kFadeOutSeconds, Easing::EaseOutCubic);
      },
      false);
}

float ScrollBar::Length() const { return orientation_ == Orientation::Vertical ? size().height : size().width; }

ScrollBar::ThumbGeometry ScrollBar::Thumb() const {
  ThumbGeometry g;
  g.track = std::max(0.0f, Length() - 2 * ArrowSpace());
  if (content_ <= 0) return g;
  // The thumb is proportional to viewport / content but never below 20 or above the track. For
  // example, track 200, viewport 100 and content 1000 give 20. Content 10000 would give 2, which
  // is raised to 20.
  g.length = std::min(std::max(float(viewport_ * g.track / content_), kMinThumb), g.track);
  double range = content_ - viewport_;
  // The fraction is the value's share of the scrollable range: value 450 of range 900 puts the
  // thumb start halfway along the track's free room.
  double fraction = range > 0 ? std::clamp(value_ / range, 0.0, 1.0) : 0;
  g.start = float((g.track - g.length) * fraction);
  return g;
}

ScrollBar::Part ScrollBar::PartAt(Point local) const {
  if (!IsScrollable()) return Part::None;
  float a = Along(local);
  // Arrow areas take the first and last kArrowLength along the bar. The rest is measured from the
  // track start against the thumb.
  if (arrowsShown_ && a < kArrowLength) return Part::LineUp;
  if (arrowsShown_ && a >= Length() - kArrowLength) return Part::LineDown;
  ThumbGeometry g = Thumb();
  float t = a - ArrowSpace();
  if (t < g.start) return Part::PageUp;
  if (t < g.start + g.length) return Part::Thumb;
  return Part::PageDown;
}

Widget* ScrollBar::HitTest(Point local) { return IsScrollable() ? Widget::HitTest(local) : nullptr; }

void ScrollBar::StepPart(Part part) {
  // A page step of 0 pages by the viewport size.
  double page = pageStep_ > 0 ? pageStep_ : viewport_;
  switch (part) {
    case Part::LineUp: ChangeValue(value_ - lineStep_); break;
    case Part::LineDown: ChangeValue(value_ + lineStep_); break;
    case Part::PageUp: ChangeValue(value_ - page); break;
    case Part::PageDown: ChangeValue(value_ + page); break;
    case Part::Thumb:
    case Part::None: break;
  }
}

bool ScrollBar::OnPointerDown(const PointerEvent& e) {
  if (e.button != PointerButton::Left || !IsScrollable()) return false;
  lastPointer_ = e.position;
  Part part = PartAt(e.position);
  pressedPart_ = part;
  if (part == Part::Thumb) {
    dragging_ = true;
    // Remembers where on the thumb the press landed, so dragging keeps that point under the
    // pointer instead of snapping the thumb start to it.
    dragOffset_ = Along(e.position) - ArrowSpace() - Thumb().start;
  } else {
    StepPart(part);
    repeatTicks_ = 0;
    repeatTimer_ = SetTimer(
        kRepeatSeconds,
        [this] {
          // The timer fires every 0.06 s, but the first five ticks are skipped, so repetition
          // begins about 0.36 s after the press.
          if (++repeatTicks_ < kRepeatFirstTick) return;
          bool page = pressedPart_ == Part::PageUp || pressedPart_ == Part::PageDown;
          // Page parts repeat only while the pointer is still over the pressed part, so track
          // paging stops once the thumb reaches the pointer.
          if (!page || PartAt(lastPointer_) == pressedPart_) StepPart(pressedPart_);
        },
        true);
  }
  UpdateExpansion();
  Show();
  return true;
}

bool ScrollBar::OnPointerMove(const PointerEvent& e) {
  lastPointer_ = e.position;
  // Outside a drag, the move counts as handled only while a part is pressed.
  if (!dragging_) return pressedPart_ != Part::None;
  ThumbGeometry g = Thumb();
  float room = g.track - g.length;
  if (room > 0) {
    float start = Along(e.position) - dragOffset_ - ArrowSpace();
    // The dragged thumb start, as a share of the free room, maps linearly onto [0, MaxValue()].
    // With no free room the value is left as it is.
    ChangeValue(std::clamp(double(start / room), 0.0, 1.0) * MaxValue());
  }
  return true;
}

bool ScrollBar::OnPointerUp(const PointerEvent&) {
  bool wasPressed = pressedPart_ != Part::None;
  // Ends both repeat and drag state; the return value reports whether this bar had the press.
  StopRepeat();
  return wasPressed;
}

void ScrollBar::OnCaptureLost() { StopRepeat(); }

void ScrollBar::StopRepeat() {
  if (repeatTimer_) KillTimer(repeatTimer_);
  repeatTimer_ = 0;
  dragging_ = false;
  pressedPart_ = Part::None;
  UpdateExpansion();
}

bool ScrollBar::OnWheel(const WheelEvent& e) {
  if (!IsScrollable()) return false;
  float delta = e.deltaY != 0 ? e.deltaY : e.deltaX;
  // Each unit of delta moves three line steps, and a positive delta lowers the value.
  ChangeValue(value_ - delta * lineStep_ * 3);
  Show();
  return true;
}

void ScrollBar::OnVisualStateChanged() { UpdateExpansion(); }

void ScrollBar::UpdateExpansion() {
  float target = (hovered() || pressed() || dragging_) && IsScrollable() ? 1 : 0;
  // Skips when the target is unchanged, so repeated calls do not restart the running animation.
  if (target == expansionTarget_) return;
  expansionTarget_ = target;
  expansion_.AnimateTo(target, kExpandSeconds, Easing::EaseOutCubic);
}

void ScrollBar::OnDetached() {
  // Timer ids are cleared so later Show or StopRepeat calls do not pass old ids to KillTimer.
  hideTimer_ = 0;
  repeatTimer_ = 0;
  dragging_ = false;
  pressedPart_ = Part::None;
}

void ScrollBar::OnRender(Canvas& canvas) {
  float visibility = Visibility();
  if (!IsScrollable() || visibility <= 0) return;
  const Theme& theme = CurrentTheme();
  float e = expansion_.Value();
  bool vertical = orientation_ == Orientation::Vertical;
  Rect bounds = Bounds();
  // The track background and the arrows are drawn only while expanded, with their alpha scaled by
  // expansion × visibility.
  if (e > 0) {
    canvas.FillRoundedRect(bounds, theme.cornerRadius,
                           theme.controlFill.WithAlpha(theme.controlFill.a * e * visibility));
    if (arrowsShown_) {
      Color arrow = theme.textSecondary.WithAlpha(theme.textSecondary.a * e * visibility);
      Rect first = {0, 0, kArrowLength, kArrowLength};
      Rect last = vertical ? Rect{0, bounds.height - kArrowLength, kArrowLength, kArrowLength}
                           : Rect{bounds.width - kArrowLength, 0, kArrowLength, kArrowLength};
      canvas.DrawIcon(vertical ? 0xE70E : 0xE76B, first, 8, arrow);
      canvas.DrawIcon(vertical ? 0xE70D : 0xE76C, last, 8, arrow);
    }
  }
  ThumbGeometry g = Thumb();
  // The thumb grows from 2 thick at rest to 6 when fully expanded. It sits 2 from the far edge
  // across the bar.
  float thickness = 2 + 4 * e;
  float across = (vertical ? bounds.width : bounds.height) - 2 - thickness;
  float along = ArrowSpace() + g.start;
  Rect thumb = vertical ? Rect{across, along, thickness, g.length} : Rect{along, across, g.length, thickness};
  Color color = theme.controlStrongStroke;
  canvas.FillRoundedRect(thumb, thickness / 2, color.WithAlpha(color.a * visibility));
}

}  // namespace Corvan::Widget::List
