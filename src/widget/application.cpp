/*
 * Drives the UI thread: Run and RunUntil repeat Pump, which dispatches one loop message or, when
 * none is waiting, runs the idle handlers and then blocks until a message arrives. Quit sets a
 * flag that every Pump checks first, so all nested loops unwind. A quit message from the loop is
 * instead re-posted, so each enclosing loop sees it in turn. Post is the cross-thread entry: it
 * queues under a mutex, and the loop later calls DrainTasks. ModalScope keeps a per-owner count of
 * open dialogs in a map.
 */
#include "widget/application.h"

namespace Corvan::Widget {

Application& Application::Instance() {
  static Application app;
  return app;
}

Application::Application(std::unique_ptr<IEventLoop> loop) : loop_(std::move(loop)) {}

void Application::SetEventLoop(std::unique_ptr<IEventLoop> loop) {
  // Ignored after Init or when given null, so the loop that Init started stays in use.
  if (!initialised_ && loop) loop_ = std::move(loop);
}

bool Application::Init(const ApplicationOptions& options, std::u16string classPrefix, std::u16string applicationName) {
  if (initialised_) return true;
  initialised_ = true;
  options_ = options;
  classPrefix_ = std::move(classPrefix);
  applicationName_ = std::move(applicationName);
  uiThread_ = std::this_thread::get_id();
  loop_->Start(*this, options_, classPrefix_);
  return true;
}

int Application::Run() {
  // Cleared so Run can start again after an earlier Quit.
  quitRequested_ = false;
  while (Pump()) {
  }
  return exitCode_;
}

bool Application::RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (!Pump()) return false;
  }
  return true;
}

// Quit requests end nested loops too: otherwise a quit arriving while a modal
// dialog is open would leave the dialog's loop waiting forever.
bool Application::Pump() {
  if (quitRequested_) return false;
  int code = 0;
  switch (loop_->DispatchOne(code)) {
    case IEventLoop::Step::Quit:
      // A code already given to Quit takes precedence over the message's code.
      if (!quitRequested_) exitCode_ = code;
      loop_->PostQuit(code);
      return false;
    case IEventLoop::Step::Dispatched: return true;
    case IEventLoop::Step::Empty: break;
  }
  // When a handler did work, Pump polls again at once instead of sleeping.
  if (RunIdleHandlers()) return true;
  // An idle handler that called Quit must not leave the thread blocked; the next Pump then returns
  // false.
  if (!quitRequested_) loop_->WaitForMessage();
  return true;
}

bool Application::RunIdleHandlers() {
  bool didWork = false;
  // The size is read on each pass, so a handler added by another handler runs in the same pass.
  for (size_t i = 0; i < idleHandlers_.size(); ++i) {
    if (idleHandlers_[i]()) didWork = true;
  }
  return didWork;
}

void Application::Quit(int exitCode) {
  exitCode_ = exitCode;
  quitRequested_ = true;
  loop_->Wake();
}

void Application::Post(std::function<void()> task) {
  {
    std::lock_guard lock(tasksMutex_);
    tasks_.push_back(std::move(task));
  }
  // The wake is sent after the lock is released.
  loop_->WakeToDrain();
}

void Application::DrainTasks() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(tasksMutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // The task runs outside the lock, so it can Post without deadlocking, and workers can queue
    // tasks meanwhile.
    task();
  }
}

void Application::AddIdleHandler(std::function<bool()> handler) { idleHandlers_.push_back(std::move(handler)); }

Application::ModalScope::ModalScope(Application& app, const Host* owner) : app_(app), owner_(owner) {
  ++app_.openModals_[owner_];
}

Application::ModalScope::~ModalScope() {
  auto it = app_.openModals_.find(owner_);
  // The matching constructor created or incremented this entry. Erasing it at zero lets
  // OpenModalDialogs report 0 through a map miss.
  if (--it->second == 0) app_.openModals_.erase(it);
}

int Application::OpenModalDialogs(const Host* owner) const {
  auto it = openModals_.find(owner);
  return it == openModals_.end() ? 0 : it->second;
}

ScopedApplicationHooks::ScopedApplicationHooks(ApplicationHooks hooks, Application& app)
    : app_(app), previous_(std::move(app.hooks())) {
  app_.hooks() = std::move(hooks);
}

ScopedApplicationHooks::~ScopedApplicationHooks() { app_.hooks() = std::move(previous_); }

}  // namespace Corvan::Widget
