// ScrollViewer: a viewport onto one content widget (its first child), scrolled by
// the wheel, by dragging the overlay thumbs, and into view when a descendant
// takes focus. Offsets survive layouts and are clamped to the content each time.
#pragma once

#include <cstdint>
#include <functional>

#include "widget/accessibility.h"
#include "widget/widget.h"

namespace Corvan::Widget {

enum class ScrollMode : int32_t {
  Auto = 0,      // scrolls when the content is larger; bar shown
  Disabled = 1,  // the content is measured to the viewport and never scrolls
  Hidden = 2,    // scrolls, but no bar is drawn
};

class ScrollViewer : public Widget {
 public:
  ScrollViewer();

  // Removes every child, resets the offsets and adds `content`.
  Widget* SetContent(std::unique_ptr<Widget> content);
  template <class T>
  T* SetContent(std::unique_ptr<T> content) {
    return static_cast<T*>(SetContent(std::unique_ptr<Widget>(std::move(content))));
  }
  Widget* Content() const { return ChildCount() ? ChildAt(0) : nullptr; }
  void SetVerticalMode(ScrollMode mode);
  void SetHorizontalMode(ScrollMode mode);
  void ScrollTo(float x, float y);
  // Scrolls the least distance that shows `descendant` (its leading edge when it
  // does not fit).
  void ScrollIntoView(Widget* descendant);
  bool CanScrollHorizontally() const;
  bool CanScrollVertically() const;

  Point offset() const { return {offsetX_, offsetY_}; }
  Size extent() const { return extent_; }
  Size viewport() const { return viewport_; }
  float step() const { return step_; }
  bool barHovered() const { return barHovered_; }

  std::function<void()> onScrolled;

  Widget* HitTest(Point local) override;
  std::u16string ClassName() const override { return u"ScrollViewer"; }
  bool AccessCanScroll() const override { return CanScrollHorizontally() || CanScrollVertically(); }
  AccessScrollInfo AccessScrollState() const override;
  bool AccessScrollBy(ScrollAmount horizontal, ScrollAmount vertical) override;
  bool AccessSetScrollPercent(double horizontal, double vertical) override;

 protected:
  Size MeasureOverride(Size available) override;
  void ArrangeOverride(Size final) override;
  void OnRenderOverlay(Canvas& canvas) override;
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerMove(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  void OnPointerLeave() override;
  void OnCaptureLost() override;
  bool OnWheel(const WheelEvent& e) override;
  void OnDescendantFocused(Widget* focused) override;

 private:
  enum class Drag : int32_t { None = 0, Vertical = 1, Horizontal = 2 };
  // One axis of the overlay bar: thumb start and length along the track.
  struct Thumb {
    float start = 0;
    float length = 0;
  };
  static Thumb ThumbFor(float viewport, float extent, float offset);
  bool HasVerticalBar() const;
  bool HasHorizontalBar() const;
  Thumb VerticalThumb() const;
  Thumb HorizontalThumb() const;
  bool OnVerticalThumb(Point p) const;
  bool OnHorizontalThumb(Point p) const;
  float MaxOffsetX() const;
  float MaxOffsetY() const;
  void ArrangeContent();

  ScrollMode verticalMode_ = ScrollMode::Auto;
  ScrollMode horizontalMode_ = ScrollMode::Disabled;
  float offsetX_ = 0;
  float offsetY_ = 0;
  Size extent_;
  Size viewport_;
  float step_ = 48;
  Drag drag_ = Drag::None;
  float grabOffset_ = 0;
  bool barHovered_ = false;
};

}  // namespace Corvan::Widget
