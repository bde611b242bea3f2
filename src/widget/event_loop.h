// IEventLoop: the operating system's half of the application loop. Application
// runs the loop logic (idle handlers, quit, nested loops, posted tasks) over it;
// the Windows message loop implements it with a hidden message window, and
// PortableEventLoop implements it with a mutex-guarded message queue for systems
// without a window layer and for tests.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

namespace Corvan::Widget {

class Application;
struct ApplicationOptions;

class IEventLoop {
 public:
  enum class Step { Empty, Dispatched, Quit };

  virtual ~IEventLoop() = default;
  // Prepares the UI thread (DPI awareness, COM, the hidden window). The loop
  // later asks `app` to drain its posted tasks. False when nothing could be set
  // up; posting then only queues.
  virtual bool Start(Application& app, const ApplicationOptions& options, std::u16string_view classPrefix) = 0;
  // Takes and handles one waiting message without blocking. Quit reports a quit
  // message and its code; the message is consumed.
  virtual Step DispatchOne(int& quitCode) = 0;
  // Blocks until a message is waiting.
  virtual void WaitForMessage() = 0;
  // Queues a quit message with `code` (so an enclosing loop sees one too).
  virtual void PostQuit(int code) = 0;
  // Any thread: makes the UI thread call Application::DrainTasks soon.
  virtual void WakeToDrain() = 0;
  // Queues an empty message so that a waiting loop looks at its state again.
  virtual void Wake() = 0;
};

// An in-process message queue. Deliver, DeliverQuit, WakeToDrain and Wake may be
// called from any thread; the rest from the UI thread.
class PortableEventLoop : public IEventLoop {
 public:
  bool Start(Application& app, const ApplicationOptions& options, std::u16string_view classPrefix) override;
  Step DispatchOne(int& quitCode) override;
  void WaitForMessage() override;
  void PostQuit(int code) override { DeliverQuit(code); }
  void WakeToDrain() override;
  void Wake() override;

  // A message that runs `handler` when dispatched, as a window message would.
  void Deliver(std::function<void()> handler);
  void DeliverQuit(int code);

 private:
  struct Message {
    enum Kind { Call, Drain, Quit, Empty } kind;
    std::function<void()> handler;
    int code = 0;
  };
  void Push(Message message);

  Application* app_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Message> messages_;
};

}  // namespace Corvan::Widget
