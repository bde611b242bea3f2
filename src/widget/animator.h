// Animator: the time-based animations of one Host, advanced once per frame.
//
// Each entry interpolates a float from `from` to `to` over a duration with an
// easing curve and reports every step through its onTick callback. Callbacks may
// start, cancel or finish animations, including their own. The clock is injectable
// (tests drive it by hand); the default is a monotonic counter in seconds.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Corvan::Widget {

enum class Easing : int32_t {
  Linear = 0,
  EaseOutQuadratic = 1,
  EaseOutCubic = 2,
  EaseInOutCubic = 3,
};

// The eased progress for t, which is clamped to [0, 1] first.
float Ease(Easing easing, float t);

using Clock = std::function<double()>;

// Seconds from a monotonic high-resolution counter.
double MonotonicSeconds();

class Animator {
 public:
  explicit Animator(Clock clock = MonotonicSeconds);
  Animator(const Animator&) = delete;
  Animator& operator=(const Animator&) = delete;

  // Returns the new entry's id. With duration <= 0 and no repeat, onTick(to) and
  // onDone run at once and 0 is returned. A repeating entry starts over each
  // duration and never calls onDone.
  uint64_t Start(float from, float to, double duration, Easing easing, std::function<void(float)> onTick,
                 std::function<void()> onDone = {}, bool repeat = false);
  // Drops the entry without calling it again. Unknown ids are ignored.
  void Cancel(uint64_t id);
  // Ticks every running entry for `now`; true while entries remain.
  bool Advance(double now);
  // Every non-repeating entry jumps to its end: onTick(to), then onDone.
  void FinishAll();
  bool HasRunning() const { return !entries_.empty(); }

  double Now() const { return clock_(); }
  // Called when an animation starts while none was running (the host asks for a frame).
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

 private:
  struct Entry {
    uint64_t id;
    float from;
    float to;
    double duration;
    Easing easing;
    double start;
    bool repeat;
    std::function<void(float)> onTick;
    std::function<void()> onDone;
    bool finished = false;
  };

  void Finish(Entry& e);
  void RemoveFinished();

  Clock clock_;
  std::function<void()> wake_;
  // Entries are held by pointer so that callbacks may start new ones while a walk
  // holds a reference to the current entry.
  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
  int advancing_ = 0;
};

}  // namespace Corvan::Widget
