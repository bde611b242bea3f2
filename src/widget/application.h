// Application: the toolkit's process-wide object. It owns the UI thread's loop,
// the queue through which any thread posts work to the UI thread, and the idle
// handlers. Widgets, windows and timers all live on that one UI thread.
//
// It is also the one home of what is application-wide rather than per window:
// the input router every window offers keys to first, the hooks the program
// installs (window options, dialog shown), and the count of open modal dialogs
// per owner window.
//
// Post may be called from any thread; everything else belongs to the UI thread
// (the thread that called Init). Posted tasks run in posting order, outside the
// queue's lock, so a task may post more tasks; they run in the same drain.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "widget/event_loop.h"
#include "widget/input_router.h"
#include "widget/window_options.h"

namespace Corvan::Widget {

class Host;

// Callbacks the program installs for every window and dialog.
struct ApplicationHooks {
  // Adjusts the options of every window before it is created (park mode moves
  // windows off screen; a saved placement can be applied here).
  std::function<void(WindowOptions&)> windowOptions;
  // A modal dialog is about to run (automation captures it).
  std::function<void(Host& dialog, const std::u16string& title)> dialogShown;
};

struct ApplicationOptions {
  bool prewarmGraphics = false;
  bool perMonitorDpi = false;
};

class Application {
 public:
  // The process-wide object, created on first use with a PortableEventLoop; the
  // window layer installs its own loop before Init.
  static Application& Instance();

  explicit Application(std::unique_ptr<IEventLoop> loop = std::make_unique<PortableEventLoop>());
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Replaces the loop; only before Init.
  void SetEventLoop(std::unique_ptr<IEventLoop> loop);

  // Once per process; later calls return true and change nothing.
  bool Init(const ApplicationOptions& options, std::u16string classPrefix, std::u16string applicationName);
  bool IsUiThread() const { return uiThread_ == std::this_thread::get_id(); }

  // The main loop; returns the exit code given to Quit, or that of a quit message.
  int Run();
  // A nested loop (modal dialogs): true once `done` holds, false when the
  // application is quitting. A quit message is passed on to the enclosing loop.
  bool RunUntil(const std::function<bool()>& done);
  void Quit(int exitCode);
  bool QuitRequested() const { return quitRequested_; }

  // Any thread: `task` runs later on the UI thread.
  void Post(std::function<void()> task);
  // Runs queued tasks until the queue is empty; called by the loop.
  void DrainTasks();

  // Run when the loop has no message; returns true when it did work.
  void AddIdleHandler(std::function<bool()> handler);

  InputRouter& inputRouter() { return inputRouter_; }
  ApplicationHooks& hooks() { return hooks_; }

  // Counts a modal dialog of `owner` (null: no owner) as open while it lives.
  class ModalScope {
   public:
    ModalScope(Application& app, const Host* owner);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

   private:
    Application& app_;
    const Host* owner_;
  };
  int OpenModalDialogs(const Host* owner) const;

  const ApplicationOptions& options() const { return options_; }
  const std::u16string& classPrefix() const { return classPrefix_; }
  const std::u16string& applicationName() const { return applicationName_; }
  int exitCode() const { return exitCode_; }

 private:
  // One pass of the loop: a message, or the idle handlers and a wait. False when
  // the loop must end.
  bool Pump();
  bool RunIdleHandlers();

  std::unique_ptr<IEventLoop> loop_;
  bool initialised_ = false;
  ApplicationOptions options_;
  std::u16string classPrefix_ = u"CorvanWidget";
  std::u16string applicationName_ = u"CorvanWidget";
  int exitCode_ = 0;
  bool quitRequested_ = false;
  std::vector<std::function<bool()>> idleHandlers_;
  std::thread::id uiThread_ = std::this_thread::get_id();

  std::mutex tasksMutex_;
  std::deque<std::function<void()>> tasks_;

  InputRouter inputRouter_;
  ApplicationHooks hooks_;
  std::map<const Host*, int> openModals_;
};

// Installs hooks for its lifetime and restores the previous ones afterwards.
class ScopedApplicationHooks {
 public:
  explicit ScopedApplicationHooks(ApplicationHooks hooks, Application& app = Application::Instance());
  ~ScopedApplicationHooks();
  ScopedApplicationHooks(const ScopedApplicationHooks&) = delete;
  ScopedApplicationHooks& operator=(const ScopedApplicationHooks&) = delete;

 private:
  Application& app_;
  ApplicationHooks previous_;
};

}  // namespace Corvan::Widget
