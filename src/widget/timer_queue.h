// TimerQueue: the toolkit timers of one Host, served by a single platform timer.
//
// Entries are kept in creation order; each has an owner widget (may be null) whose
// removal drops its timers. The queue knows nothing of the clock or the platform:
// the host passes the time in and arms its one platform timer for EarliestDue.
// Callbacks may add and remove entries freely, and may destroy the host that owns
// the queue. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Corvan::Widget {

class Widget;

class TimerQueue {
 public:
  // Returns the new entry's id, never 0.
  uint64_t Add(Widget* owner, double now, double seconds, std::function<void()> callback, bool repeat);
  // False when no entry has that id.
  bool Remove(uint64_t id);
  // False when `owner` had no timers.
  bool RemoveOwnedBy(const Widget* owner);
  void Clear() { entries_.clear(); }

  // Runs every entry due at `now` (read once by the caller). A repeating entry is
  // due again max(interval, 1 ms) later; a one-shot entry is removed before its
  // callback runs. Stops at once, touching nothing, when `alive` turns false.
  void RunDue(double now, const std::shared_ptr<bool>& alive);

  // The earliest due time, nullopt when empty.
  std::optional<double> EarliestDue() const;
  // True while RunDue is calling callbacks; re-arming waits until it ends.
  bool Dispatching() const { return dispatching_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uint64_t id;
    Widget* owner;
    double due;
    double interval;
    bool repeat;
    std::function<void()> callback;
  };

  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  bool dispatching_ = false;
};

}  // namespace Corvan::Widget
