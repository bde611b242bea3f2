// Popup: an owned, top-most window that never takes activation, for menus,
// combo-box lists and tooltips.
//
// Open places it at a screen rectangle and shows it without activating it. While
// open with dismiss-on-outside-click it holds the pointer capture: a button press
// outside its client area closes it (the press goes nowhere else), and losing
// the capture to another window closes it too. Closing releases the capture,
// hides the window and tells the closed callback. UI thread only.
#pragma once

#include <functional>

#include "widget/win32/window.h"

namespace Corvan::Widget {

class Popup : public Window {
 public:
  // Creates the window when needed (with the options given to Create or
  // SetOptions), moves it to `screenPixels` and shows it without activation.
  bool Open(Rect screenPixels);
  void Close(int32_t result = 0);
  bool open() const { return open_; }
  void SetDismissOnOutsideClick(bool dismiss) { dismissOnOutsideClick_ = dismiss; }
  int32_t result() const { return result_; }
  // Called after the popup closed, with its result (combo boxes listen here).
  void SetOnClosed(std::function<void(int32_t)> onClosed) { onClosed_ = std::move(onClosed); }

 protected:
  bool IsPopup() const override { return true; }
  MessageResult OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetPointerCapture(bool capture) override;

 private:
  bool HoldsDismissCapture() const { return open_ && dismissOnOutsideClick_; }

  bool open_ = false;
  bool dismissOnOutsideClick_ = true;
  int32_t result_ = 0;
  std::function<void(int32_t)> onClosed_;
};

}  // namespace Corvan::Widget
