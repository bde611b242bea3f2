/*
 * Stores timers in a vector in creation order and runs the due ones when the host passes in the
 * current time. RunDue works from a snapshot of due ids and looks each one up again, because
 * callbacks may add or remove entries or destroy the queue.
 */
#include "widget/timer_queue.h"

#include <algorithm>

namespace Corvan::Widget {

uint64_t TimerQueue::Add(Widget* owner, double now, double seconds, std::function<void()> callback, bool repeat) {
  uint64_t id = nextId_++;
  entries_.push_back({id, owner, now + seconds, seconds, repeat, std::move(callback)});
  return id;
}

bool TimerQueue::Remove(uint64_t id) {
  return std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }) > 0;
}

bool TimerQueue::RemoveOwnedBy(const Widget* owner) {
  return std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; }) > 0;
}

void TimerQueue::RunDue(double now, const std::shared_ptr<bool>& alive) {
  dispatching_ = true;
  std::vector<uint64_t> due;
  for (const Entry& e : entries_) {
    if (e.due <= now) due.push_back(e.id);
  }
  // Entries added during this pass are not in the snapshot and wait for the next call.
  for (uint64_t id : due) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) continue;  // removed by an earlier callback
    // Copied because erase destroys the stored function.
    std::function<void()> callback = it->callback;
    if (it->repeat) {
      // Timed from now, not the old due time, so late runs do not pile up; an interval of 0
      // becomes 1 ms.
      it->due = now + std::max(it->interval, 0.001);
    } else {
      entries_.erase(it);
    }
    callback();
    if (!*alive) return;
  }
  dispatching_ = false;
}

std::optional<double> TimerQueue::EarliestDue() const {
  if (entries_.empty()) return std::nullopt;
  double earliest = entries_.front().due;
  for (const Entry& e : entries_) earliest = std::min(earliest, e.due);
  return earliest;
}

}  // namespace Corvan::Widget
