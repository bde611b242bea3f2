/*
 * Runs the application on the Windows message queue. Start sets up the UI thread's DPI awareness,
 * COM and graphics prewarm, then makes a message-only window whose procedure reaches this loop
 * through the window's user data. Other threads post to that window: a drain message makes the
 * application run its queued tasks, while a null message only ends a wait. The application drives
 * the loop by calling DispatchOne until the queue is empty, then WaitForMessage; DispatchOne lets
 * one pending timer go ahead of a paint and reports a quit with its code. A 60-second timer on the
 * message window releases the shared graphics device.
 */
#include "widget/win32/win32_event_loop.h"

#include <objbase.h>

#include <string>

#include "widget/application.h"
#include "widget/win32/graphics_device.h"
#include "widget/win32/win32_util.h"

namespace Corvan::Widget {

namespace {

// Timer id on the message window; each 60-second tick releases the graphics device, which
// EnsureDevice makes again when a window next renders.
constexpr UINT_PTR kIdleTrimTimer = 1;
constexpr UINT kIdleTrimMilliseconds = 60000;

// Looked up at run time, so a system without the function skips the declaration instead of failing
// to load the program.
void DeclarePerMonitorDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto set = Detail::LoadFunction<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    set(reinterpret_cast<HANDLE>(intptr_t(-4)));  // per monitor, version 2
  }
}

}  // namespace

// Destroying the message window also ends its idle-trim timer.
Win32EventLoop::~Win32EventLoop() {
  if (messageWindow_) DestroyWindow(messageWindow_);
}

// DPI awareness is declared first, before this or any other window is created; the COM result is
// not checked.
bool Win32EventLoop::Start(Application& app, const ApplicationOptions& options, std::u16string_view classPrefix) {
  app_ = &app;
  if (options.perMonitorDpi) DeclarePerMonitorDpiAware();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (options.prewarmGraphics) GraphicsDevice::Instance().StartPrewarm();

  std::wstring className = Detail::WideString(std::u16string(classPrefix) + u".Message");
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MessageProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className.c_str();
  // A failed registration surfaces through CreateWindowExW failing next, and Start then returns
  // false.
  RegisterClassExW(&wc);
  // HWND_MESSAGE as parent makes the window message-only: it is never shown and exists only to
  // receive posted and sent messages.
  messageWindow_ =
      CreateWindowExW(0, className.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!messageWindow_) return false;
  // Set only after creation, so messages delivered during CreateWindowExW find null user data and
  // go to DefWindowProcW.
  SetWindowLongPtrW(messageWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetTimer(messageWindow_, kIdleTrimTimer, kIdleTrimMilliseconds, nullptr);
  return true;
}

LRESULT CALLBACK Win32EventLoop::MessageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* loop = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Both custom cases require the loop pointer, which is null for messages that arrive before
  // Start stores it.
  if (loop && message == kDrainMessage) {
    loop->app_->DrainTasks();
    return 0;
  }
  if (loop && message == WM_TIMER && wParam == kIdleTrimTimer) {
    GraphicsDevice::Instance().ReleaseDevice();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Never blocks: returns Empty at once when nothing is queued, Quit with the code from WM_QUIT,
// otherwise Dispatched after one message.
IEventLoop::Step Win32EventLoop::DispatchOne(int& quitCode) {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return Step::Empty;
  if (msg.message == WM_PAINT) {
    // Timers before painting; the paint comes again while its region is invalid.
    MSG timer;
    // Only one timer message goes ahead per call.
    if (PeekMessageW(&timer, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) msg = timer;
  }
  if (msg.message == WM_QUIT) {
    // PostQuitMessage carries its exit code in wParam.
    quitCode = int(msg.wParam);
    return Step::Quit;
  }
  // TranslateMessage posts WM_CHAR and WM_SYSCHAR from key messages, which the windows' HandleChar
  // then receives.
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return Step::Dispatched;
}

void Win32EventLoop::WaitForMessage() {
  // MWMO_INPUTAVAILABLE also returns when input is already queued but was seen by an earlier peek,
  // so a message left behind does not stall the wait.
  MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void Win32EventLoop::PostQuit(int code) { PostQuitMessage(code); }

// Posting works from any thread; before Start succeeds nothing is posted and the wake is lost.
void Win32EventLoop::WakeToDrain() {
  if (messageWindow_) PostMessageW(messageWindow_, kDrainMessage, 0, 0);
}

// WM_NULL falls through to DefWindowProcW and does nothing; its arrival only ends WaitForMessage.
void Win32EventLoop::Wake() {
  if (messageWindow_) PostMessageW(messageWindow_, WM_NULL, 0, 0);
}

}  // namespace Corvan::Widget
