/*
 * Producers on any thread append Message records to a deque under the mutex and notify the
 * condition variable. The UI thread blocks in WaitForMessage and takes one message per
 * DispatchOne.
 */
#include "widget/event_loop.h"

#include "widget/application.h"

namespace Corvan::Widget {

// Start only records the application; it ignores the options and prefix and always returns true.
bool PortableEventLoop::Start(Application& app, const ApplicationOptions&, std::u16string_view) {
  app_ = &app;
  return true;
}

IEventLoop::Step PortableEventLoop::DispatchOne(int& quitCode) {
  Message m;
  {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return Step::Empty;
    m = std::move(messages_.front());
    messages_.pop_front();
  }
  switch (m.kind) {
    // The handler runs after the lock is released, so it may queue further messages without
    // deadlocking.
    case Message::Call: m.handler(); break;
    case Message::Drain:
      // A drain message that arrives before Start has no application to call and is dropped.
      if (app_) app_->DrainTasks();
      break;
    case Message::Quit: quitCode = m.code; return Step::Quit;
    case Message::Empty: break;
  }
  return Step::Dispatched;
}

void PortableEventLoop::WaitForMessage() {
  std::unique_lock lock(mutex_);
  // The predicate returns at once if messages are already queued, and it rides out spurious
  // wakeups.
  ready_.wait(lock, [this] { return !messages_.empty(); });
}

void PortableEventLoop::WakeToDrain() { Push({Message::Drain, {}, 0}); }
void PortableEventLoop::Wake() { Push({Message::Empty, {}, 0}); }
void PortableEventLoop::Deliver(std::function<void()> handler) { Push({Message::Call, std::move(handler), 0}); }
void PortableEventLoop::DeliverQuit(int code) { Push({Message::Quit, {}, code}); }

void PortableEventLoop::Push(Message message) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  ready_.notify_one();
}

}  // namespace Corvan::Widget
