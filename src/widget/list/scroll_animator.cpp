/*
 * Eases one scroll offset towards a target. Impulse moves the target, Step advances the position
 * by exponential decay over the elapsed time, and Jump and SetMaximum reset or re-clamp position
 * and target. Clamp keeps every value in [0, maximum_] and maps NaN to 0.
 */
#include "widget/list/scroll_animator.h"

#include <algorithm>
#include <cmath>

namespace Corvan::Widget::List {

double ScrollAnimator::Clamp(double v) const {
  if (!(v > 0)) return 0;
  return std::min(v, maximum_);
}

void ScrollAnimator::Jump(double value) {
  position_ = target_ = Clamp(value);
  velocity_ = 0;
  easing_ = false;
}

void ScrollAnimator::Impulse(double delta, double step, double nowMs) {
  double base = easing_ ? target_ : position_;
  target_ = Clamp(base + delta * step);
  // A fresh sequence times its first step from this impulse rather than from an old step time.
  if (!easing_) lastStepMs_ = nowMs;
  easing_ = target_ != position_;
}

bool ScrollAnimator::Step(double nowMs) {
  if (!easing_) return false;
  double dt = std::max(0.0, nowMs - lastStepMs_);
  lastStepMs_ = std::max(lastStepMs_, nowMs);
  double before = position_;
  // The remaining gap shrinks by exp(-dt / 70): after 70 ms, about 37% of it is left.
  position_ = target_ - std::exp(-dt / kTimeConstantMs) * (target_ - position_);
  velocity_ = dt > 0 ? (position_ - before) / dt : 0;
  if (std::fabs(target_ - position_) <= kSnapDistance) {
    position_ = target_;
    easing_ = false;
  }
  return easing_;
}

void ScrollAnimator::SetMaximum(double maximum) {
  maximum_ = std::max(0.0, maximum);
  position_ = Clamp(position_);
  target_ = Clamp(target_);
  // Stops easing when clamping has brought the target onto the position, so Step does not run with
  // nothing left to move.
  if (easing_ && target_ == position_) easing_ = false;
}

}  // namespace Corvan::Widget::List
