// Animated properties of a widget, run on its host's Animator.
//
// AnimatedValue registers itself with its widget, which stops it when the widget
// leaves its host; it is normally a member of the widget it animates. Each tick
// stores the value and repaints the widget. AnimatedColor is the colour
// transition controls use for their background, outline and text. UI thread only.
#pragma once

#include <cstdint>

#include "widget/animator.h"
#include "widget/types.h"

namespace Corvan::Widget {

class Animator;
class Widget;

class AnimatedValue {
 public:
  AnimatedValue(Widget& widget, float initial);
  ~AnimatedValue();
  AnimatedValue(const AnimatedValue&) = delete;
  AnimatedValue& operator=(const AnimatedValue&) = delete;

  float Value() const { return value_; }
  bool Running() const { return id_ != 0; }
  // Animates from the current value when the widget is attached, duration > 0
  // and the value differs; otherwise jumps. Either way the widget repaints.
  void AnimateTo(float target, double duration, Easing easing = Easing::EaseOutCubic);
  void Stop();

 private:
  friend class Widget;

  Widget* widget_;
  float value_;
  Animator* animator_ = nullptr;
  uint64_t id_ = 0;
};

class AnimatedColor {
 public:
  AnimatedColor(Widget& widget, Color initial);

  // The colour shown now: from + (to - from) * progress per channel.
  Color Current() const;
  Color Target() const { return to_; }
  // Nothing when `target` was already requested. The transition starts from the
  // colour shown now; a (nearly) transparent end takes the other end's red, green
  // and blue, so fades never pass through a foreign colour. Snaps when duration
  // <= 0 or the widget is detached.
  void AnimateTo(Color target, double duration);

 private:
  Color from_;
  Color to_;
  Color requested_;  // `to_` before the transparent-end adjustment
  AnimatedValue progress_;
};

}  // namespace Corvan::Widget
