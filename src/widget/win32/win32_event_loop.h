// Win32EventLoop: the application loop on the Windows message queue.
//
// Start makes the process per-monitor DPI aware (version 2) when asked,
// initialises COM for the UI thread, starts the graphics prewarm when asked, and
// creates the hidden message-only window (class prefix + ".Message") through
// which any thread wakes the UI thread to drain posted tasks. A paint waits while
// a timer message is pending, so timers are never starved by repainting. The
// message window also carries the idle-trim timer that frees graphics memory
// while no window is shown.
#pragma once

#include <windows.h>

#include "widget/event_loop.h"

namespace Corvan::Widget {

class Win32EventLoop : public IEventLoop {
 public:
  // The message that drains the posted tasks.
  static constexpr UINT kDrainMessage = WM_APP + 1;

  ~Win32EventLoop() override;

  bool Start(Application& app, const ApplicationOptions& options, std::u16string_view classPrefix) override;
  Step DispatchOne(int& quitCode) override;
  void WaitForMessage() override;
  void PostQuit(int code) override;
  void WakeToDrain() override;
  void Wake() override;

  HWND messageWindow() const { return messageWindow_; }

 private:
  static LRESULT CALLBACK MessageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  Application* app_ = nullptr;
  HWND messageWindow_ = nullptr;
};

}  // namespace Corvan::Widget
