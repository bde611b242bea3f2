// ScrollAnimator: smooth scrolling of one offset. Wheel impulses move a target;
// each step moves the position exponentially towards it (time constant 70 ms)
// and snaps once within a quarter DIP. Times are milliseconds.
#pragma once

namespace Corvan::Widget::List {

class ScrollAnimator {
 public:
  static constexpr double kTimeConstantMs = 70;
  static constexpr double kSnapDistance = 0.25;

  // Position and target become `value` (clamped) and easing stops.
  void Jump(double value);
  // Adds delta * step to the target (the current target while easing, else the
  // position); starts easing unless the target equals the position.
  void Impulse(double delta, double step, double nowMs);
  // Moves towards the target for time `nowMs`; true while still easing.
  bool Step(double nowMs);
  // Clamps position and target into [0, maximum].
  void SetMaximum(double maximum);

  bool Easing() const { return easing_; }
  double position() const { return position_; }
  double target() const { return target_; }
  double velocity() const { return velocity_; }
  double maximum() const { return maximum_; }

 private:
  double Clamp(double v) const;

  double maximum_ = 0;
  double position_ = 0;
  double target_ = 0;
  double velocity_ = 0;  // DIPs per ms
  double lastStepMs_ = 0;
  bool easing_ = false;
};

}  // namespace Corvan::Widget::List
