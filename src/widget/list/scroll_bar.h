// ScrollBar: an overlay scroll bar for one axis. A thin thumb that widens while
// the pointer is on it, optional arrow buttons, track presses that repeat while
// held, wheel steps, and (with auto-hide) fading in when shown and out after a
// second of rest. The owner sets the range and listens to onValueChanged, which
// reports only changes made through the bar itself. UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "widget/animated_value.h"
#include "widget/widget.h"

namespace Corvan::Widget::List {

enum class Orientation : int32_t { Horizontal = 0, Vertical = 1 };

class ScrollBar : public Widget {
 public:
  enum class Part : int32_t { None = 0, LineUp = 1, LineDown = 2, PageUp = 3, PageDown = 4, Thumb = 5 };
  struct ThumbGeometry {
    float track = 0;  // along the bar, arrows excluded
    float start = 0;  // from the track's start
    float length = 0;
  };
  static constexpr float kThickness = 12;
  static constexpr float kArrowLength = 12;

  explicit ScrollBar(Orientation orientation);
  ~ScrollBar() override;

  void SetRange(double content, double viewport);
  // Clamped; does not call onValueChanged.
  void SetValue(double value);
  void SetLineStep(double step) { lineStep_ = step; }
  // 0 pages by the viewport.
  void SetPageStep(double step) { pageStep_ = step; }
  void SetArrowsShown(bool shown);
  void SetAutoHide(bool autoHide);
  // Fades the bar in and arms the hide timer (auto-hide only).
  void Show();

  Orientation orientation() const { return orientation_; }
  double content() const { return content_; }
  double viewport() const { return viewport_; }
  double value() const { return value_; }
  double MaxValue() const;
  bool IsScrollable() const { return content_ > viewport_; }
  float expansion() const { return expansion_.Value(); }
  // How visible the bar is, 0..1.
  float Visibility() const;
  bool dragging() const { return dragging_; }
  Part PartAt(Point local) const;
  ThumbGeometry Thumb() const;

  std::function<void(double)> onValueChanged;

  Widget* HitTest(Point local) override;
  bool IsTabStop() const override { return false; }
  std::u16string ClassName() const override { return u"ScrollBar"; }
  int32_t AccessOrientation() const override { return orientation_ == Orientation::Vertical ? 1 : 0; }

 protected:
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerMove(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  void OnCaptureLost() override;
  bool OnWheel(const WheelEvent& e) override;
  void OnVisualStateChanged() override;
  void OnRender(Canvas& canvas) override;
  void OnDetached() override;

 private:
  float Along(Point p) const { return orientation_ == Orientation::Vertical ? p.y : p.x; }
  float Length() const;
  float ArrowSpace() const { return arrowsShown_ ? kArrowLength : 0; }
  // Moves by user action and reports the change.
  void ChangeValue(double value);
  void StepPart(Part part);
  void StopRepeat();
  void UpdateExpansion();
  void ArmHideTimer();

  Orientation orientation_;
  double content_ = 0;
  double viewport_ = 0;
  double value_ = 0;
  double lineStep_ = 16;
  double pageStep_ = 0;
  bool arrowsShown_ = false;
  AnimatedValue expansion_;
  float expansionTarget_ = 0;
  AnimatedValue fade_;
  float fadeTarget_ = 1;
  bool autoHide_ = false;
  uint64_t hideTimer_ = 0;
  bool dragging_ = false;
  float dragOffset_ = 0;
  Part pressedPart_ = Part::None;
  Point lastPointer_;
  uint64_t repeatTimer_ = 0;
  int repeatTicks_ = 0;
};

}  // namespace Corvan::Widget::List
