// Dialog: a Window with a modal loop, a result, a default and a cancel button.
//
// ShowModal creates the window owned by `owner` (when not made yet), sizes it to
// its content at the options' width, centres it on the owner (or the work area),
// disables the owner, focuses the initial widget, the default button or the
// first tab stop, shows itself, tells the application's dialog-shown hook, and
// runs a nested loop until EndModal; then it re-enables the owner, hides and returns the result. Closing
// the window ends it with 2; Enter invokes the default button and Escape the
// cancel button (or ends with 2) when no widget took the key. While it runs the
// owner counts one more open modal dialog. UI thread only.
#pragma once

#include <string>

#include "widget/win32/window.h"

namespace Corvan::Widget {

class Dialog : public Window {
 public:
  static constexpr int32_t kCancelled = 2;

  // 2 when the window cannot be made or the application is quitting.
  int32_t ShowModal(Window* owner);
  // Ignored unless running and not ending yet.
  void EndModal(int32_t result) override;
  void SetDefaultButton(Widget* button) { defaultButton_ = button ? button->Link() : nullptr; }
  void SetCancelButton(Widget* button) { cancelButton_ = button ? button->Link() : nullptr; }
  // Focused when the dialog shows, before the default button.
  void SetInitialFocus(Widget* widget) { initialFocus_ = widget ? widget->Link() : nullptr; }
  bool running() const { return running_; }

 protected:
  bool OnUnhandledKey(const KeyEvent& e) override;
  void OnCloseAllowed() override { EndModal(kCancelled); }
  // A window destroyed under a running loop (its owner went away) ends it with 2.
  MessageResult OnMessage(UINT message, WPARAM, LPARAM) override;

 private:
  void SizeToContent();
  void Centre(HWND owner);

  bool running_ = false;
  bool ending_ = false;
  int32_t result_ = kCancelled;
  std::shared_ptr<WidgetLink> defaultButton_;
  std::shared_ptr<WidgetLink> cancelButton_;
  std::shared_ptr<WidgetLink> initialFocus_;
};

}  // namespace Corvan::Widget
