/*
 * Runs per-frame float animations. Start records an entry with its start time taken from the
 * injected clock, and each Advance turns elapsed time into progress, eases it and reports the
 * interpolated value. An entry that reaches its end reports the end value and then its completion.
 * During a walk, entries are only flagged as finished; they are erased once the outermost walk
 * ends, so callbacks can start, cancel or finish entries while the vector is being walked.
 */
#include "widget/animator.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Corvan::Widget {

float Ease(Easing easing, float t) {
  // Clamping first makes every curve return its end points outside [0, 1]; for example,
  // EaseOutCubic at -1 gives 0.
  t = std::clamp(t, 0.0f, 1.0f);
  switch (easing) {
    case Easing::Linear: return t;
    case Easing::EaseOutQuadratic: return 1 - (1 - t) * (1 - t);
    case Easing::EaseOutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Easing::EaseInOutCubic: {
      // Two cubic halves meet at t = 0.5 with the value 0.5; t = 0.75 gives u = 0.5 and 1 - 0.125
      // / 2 = 0.9375.
      if (t < 0.5f) return 4 * t * t * t;
      float u = 2 - 2 * t;
      return 1 - u * u * u / 2;
    }
  }
  // Reached only for a value outside the enumerators, which then behaves as Linear.
  return t;
}

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Animator::Animator(Clock clock) : clock_(std::move(clock)) {}

uint64_t Animator::Start(float from, float to, double duration, Easing easing, std::function<void(float)> onTick,
                         std::function<void()> onDone, bool repeat) {
  if (duration <= 0 && !repeat) {
    if (onTick) onTick(to);
    if (onDone) onDone();
    return 0;
  }
  bool wasIdle = entries_.empty();
  // Ids start at 1, so the 0 returned for an immediate finish never names an entry, and Cancel(0)
  // matches nothing.
  uint64_t id = nextId_++;
  entries_.push_back(std::make_unique<Entry>(
      Entry{id, from, to, duration, easing, clock_(), repeat, std::move(onTick), std::move(onDone)}));
  // Only the first entry after an idle spell calls the wake callback; later ones join the frames
  // already running.
  if (wasIdle && wake_) wake_();
  return id;
}

void Animator::Cancel(uint64_t id) {
  for (auto& e : entries_) {
    if (e->id == id) e->finished = true;
  }
  // Inside a walk the flag alone hides the entry, because erasing now would shift the indices the
  // walk is using.
  if (!advancing_) RemoveFinished();
}

bool Animator::Advance(double now) {
  // This is a counter rather than a flag, so a callback that calls Advance or FinishAll does not
  // erase entries under the outer walk.
  ++advancing_;
  // Entries started by callbacks during this walk wait for the next frame.
  size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.finished) continue;
    // With start 10, duration 2 and now 11, p is 0.5; a repeating entry with duration 1 at now
    // 13.5 gets 3.5, which is wrapped below to 0.5.
    double p = e.duration > 0 ? (now - e.start) / e.duration : 1.0;
    p = std::max(0.0, p);
    if (e.repeat) {
      p -= std::floor(p);
    } else if (p >= 1) {
      Finish(e);
      continue;
    }
    if (e.onTick) e.onTick(e.from + Ease(e.easing, float(p)) * (e.to - e.from));
  }
  if (--advancing_ == 0) RemoveFinished();
  return !entries_.empty();
}

void Animator::FinishAll() {
  ++advancing_;
  size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (!e.finished && !e.repeat) Finish(e);
  }
  if (--advancing_ == 0) RemoveFinished();
}

void Animator::Finish(Entry& e) {
  // Only called during a walk, so the entry stays in place while its callbacks run.
  e.finished = true;
  if (e.onTick) e.onTick(e.to);
  if (e.onDone) e.onDone();
}

void Animator::RemoveFinished() {
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->finished; });
}

}  // namespace Corvan::Widget
