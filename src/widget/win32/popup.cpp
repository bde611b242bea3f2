/*
 * Opens and closes the popup window, and while it holds the dismiss capture, turns presses outside
 * its client area or losing the capture into a Close.
 */
#include "widget/win32/popup.h"

#include <windowsx.h>

namespace Corvan::Widget {

bool Popup::Open(Rect screenPixels) {
  if (!IsCreated() && !Create(options())) return false;
  result_ = 0;
  SetWindowPos(handle(), HWND_TOPMOST, int(screenPixels.x), int(screenPixels.y), int(screenPixels.width),
               int(screenPixels.height), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  open_ = true;
  if (dismissOnOutsideClick_) SetCapture(handle());
  return true;
}

void Popup::Close(int32_t result) {
  // open_ is cleared first, so any message raised while the capture is being released finds the
  // popup closed and does not call Close again.
  if (!open_) return;
  open_ = false;
  result_ = result;
  ReleasePlatformCapture();
  CaptureLost();
  Hide();
  // The callback is copied before it is called, so it may replace or clear onClosed_ itself.
  if (auto onClosed = onClosed_) onClosed(result);
}

// The dismiss capture spans the whole time the popup is open; the host's own
// capture requests ride on it.
void Popup::SetPointerCapture(bool capture) {
  if (!HoldsDismissCapture()) Window::SetPointerCapture(capture);
}

Window::MessageResult Popup::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  if (!HoldsDismissCapture()) return {};
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT client;
      GetClientRect(handle(), &client);
      // A press inside the client area goes on to normal handling; a press outside closes the
      // popup and is consumed.
      if (PtInRect(&client, pt)) return {};
      Close();
      return {true, 0};
    }
    case WM_CAPTURECHANGED:
      // For this message, lParam is the window that gains the capture. A change caused by our own
      // release, or one that hands the capture back to this window, leaves the popup open.
      if (!ReleasingCapture() && reinterpret_cast<HWND>(lParam) != handle()) {
        Close();
        return {true, 0};
      }
      return {};
    default: return {};
  }
}

}  // namespace Corvan::Widget
