/*
 * Moves a float or a colour over time on the host's Animator. Each tick stores the value and
 * repaints the widget. An AnimatedValue adds itself to its widget's animation list and removes
 * itself on destruction. AnimatedColor drives one 0-to-1 progress value and mixes its two end
 * colours by it.
 */
#include "widget/animated_value.h"

#include <algorithm>

#include "widget/host.h"
#include "widget/widget.h"

namespace Corvan::Widget {

AnimatedValue::AnimatedValue(Widget& widget, float initial) : widget_(&widget), value_(initial) {
  widget.animations_.push_back(this);
}

AnimatedValue::~AnimatedValue() {
  Stop();
  // Removed from the list so the widget never reaches a destroyed value.
  if (widget_) std::erase(widget_->animations_, this);
}

void AnimatedValue::AnimateTo(float target, double duration, Easing easing) {
  // Stopping first keeps an earlier animation's ticks from overwriting the new value.
  Stop();
  Host* host = widget_ ? widget_->host() : nullptr;
  if (host && duration > 0 && value_ != target) {
    animator_ = &host->animator();
    id_ = animator_->Start(
        value_, target, duration, easing,
        [this](float v) {
          value_ = v;
          if (widget_) widget_->InvalidateVisual();
        },
        [this] {
          // Clearing the id makes Running false and keeps Stop from cancelling an id that has
          // already finished.
          id_ = 0;
          animator_ = nullptr;
        });
    return;
  }
  value_ = target;
  if (widget_) widget_->InvalidateVisual();
}

void AnimatedValue::Stop() {
  if (id_ && animator_) animator_->Cancel(id_);
  id_ = 0;
  animator_ = nullptr;
}

AnimatedColor::AnimatedColor(Widget& widget, Color initial)
    : from_(initial), to_(initial), requested_(initial), progress_(widget, 1) {}

Color AnimatedColor::Current() const { return Lerp(from_, to_, progress_.Value()); }

void AnimatedColor::AnimateTo(Color target, double duration) {
  // A repeated target is ignored even while the earlier transition is still running.
  if (target == requested_) return;
  requested_ = target;
  constexpr float kInvisible = 0.001f;
  from_ = Current();
  // Example: fading from transparent black to opaque red starts from red at alpha 0, so only the
  // alpha changes.
  if (from_.a <= kInvisible) from_ = target.WithAlpha(from_.a);
  if (target.a <= kInvisible) target = from_.WithAlpha(target.a);
  to_ = target;
  // A zero duration jumps, so the new transition starts exactly at from_.
  progress_.AnimateTo(0, 0);
  progress_.AnimateTo(1, duration, Easing::EaseOutCubic);
}

}  // namespace Corvan::Widget
