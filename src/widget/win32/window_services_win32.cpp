/*
 * Serves the toolkit's popups and modal dialogs with real windows. Win32PopupSurface wraps a
 * SurfacePopup set up as an owned window that is not activated and not resizable. Open rounds the
 * requested rectangle and takes the pointer capture when screen routing is on. While a screen
 * handler is set, SurfacePopup's message hook turns capture losses and mouse messages into
 * ScreenPointerEvents in screen pixels before the Popup sees them. Win32DialogWindow passes its
 * calls to a Dialog and, for a Window owner, follows that owner's theme through its HostLink.
 */
#include "widget/win32/window_services_win32.h"

#include <windowsx.h>

#include <cmath>

#include "widget/win32/dialog.h"
#include "widget/win32/message_translation.h"
#include "widget/win32/popup.h"

namespace Corvan::Widget {

namespace {

// Null for a null host or one that is not a Window, which leaves the popup with owner 0, meaning
// no owner.
HWND HandleOf(Host* host) {
  auto* window = dynamic_cast<Window*>(host);
  return window ? window->handle() : nullptr;
}

// A Popup that can hand its pointer input over by screen position.
class SurfacePopup : public Popup {
 public:
  std::function<void(const ScreenPointerEvent&)> screenHandler;

  void TakeCapture() {
    if (handle()) SetCapture(handle());
  }
  void DropCapture() { ReleasePlatformCapture(); }

 protected:
  // Without a handler, or for a message that makes no screen event, the Popup handles the message
  // as usual.
  MessageResult OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!screenHandler) return Popup::OnMessage(message, wParam, lParam);
    std::optional<ScreenPointerEvent> e = ScreenEventFrom(message, wParam, lParam);
    if (!e) return Popup::OnMessage(message, wParam, lParam);
    // The copy keeps the callable alive while it runs, even if it empties screenHandler through
    // RouteScreenPointer.
    auto handler = screenHandler;  // the handler may end the routing
    handler(*e);
    // Marked handled, so the Popup's widget tree never sees a routed pointer message.
    return {true, 0};
  }

 private:
  std::optional<ScreenPointerEvent> ScreenEventFrom(UINT message, WPARAM wParam, LPARAM lParam) {
    using Kind = ScreenPointerEvent::Kind;
    ScreenPointerEvent e;
    if (message == WM_CAPTURECHANGED) {
      // lParam is the window that gains the capture. Neither this window's own release nor this
      // window regaining the capture counts as a loss.
      if (ReleasingCapture() || reinterpret_cast<HWND>(lParam) == handle()) return std::nullopt;
      e.kind = Kind::CaptureLost;
      return e;
    }
    // Move and button messages carry client pixels and are converted below. The wheel message
    // already carries screen pixels.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (message == WM_MOUSEWHEEL) {
      e.kind = Kind::Wheel;
      // A delta of -120 gives -1 notch, and 240 gives 2.
      e.wheelDelta = float(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
    } else if (message == WM_MOUSEMOVE) {
      e.kind = Kind::Move;
      ClientToScreen(handle(), &pt);
    } else if (std::optional<Detail::ButtonMessage> button = Detail::ButtonMessageFrom(message)) {
      e.kind = button->down ? Kind::Down : Kind::Up;
      e.button = button->button;
      e.clickCount = button->clickCount;
      ClientToScreen(handle(), &pt);
    } else {
      // Keyboard and other messages fall through to the Popup.
      return std::nullopt;
    }
    e.position = {float(pt.x), float(pt.y)};
    return e;
  }
};

class Win32PopupSurface : public IPopupSurface {
 public:
  explicit Win32PopupSurface(Host* owner) {
    WindowOptions options;
    options.owner = reinterpret_cast<uintptr_t>(HandleOf(owner));
    options.showActivated = false;
    options.activatable = false;
    options.resizable = false;
    popup_.SetOptions(options);
    popup_.SetDismissOnOutsideClick(false);
    // The control sets the theme; creation keeps it.
    popup_.SetThemeProvider([this] { return popup_.theme(); });
    // The close result is ignored. quiet_ tells an explicit Close apart from a dismissal, so only
    // dismissals reach onDismissed_.
    popup_.SetOnClosed([this](int32_t) {
      if (!quiet_ && onDismissed_) onDismissed_();
    });
  }

  Host& host() override { return popup_; }

  bool Open(Rect screenPixels) override {
    // Each edge is rounded to whole pixels, so 10.4 becomes 10 and 10.5 becomes 11.
    // ScreenScreenRect reports this rounded rectangle.
    rect_ = {std::round(screenPixels.x), std::round(screenPixels.y), std::round(screenPixels.width),
             std::round(screenPixels.height)};
    if (!popup_.Open(rect_)) return false;
    // Routing that was set before the window existed takes the capture only now, once there is a
    // handle.
    if (popup_.screenHandler) popup_.TakeCapture();
    return true;
  }

  void Close() override {
    // Open-ended Close runs no callback, so the flag silences the closed handler for the length of
    // this call.
    quiet_ = true;
    popup_.Close();
    quiet_ = false;
  }

  bool IsOpen() const override { return popup_.open(); }
  Rect ScreenRect() const override { return rect_; }

  void SetDismissOnOutsideClick(bool dismiss, std::function<void()> onDismissed) override {
    popup_.SetDismissOnOutsideClick(dismiss);
    onDismissed_ = std::move(onDismissed);
  }

  void RouteScreenPointer(std::function<void(const ScreenPointerEvent&)> handler) override {
    bool routing = bool(handler);
    popup_.screenHandler = std::move(handler);
    // A routing handler installed on a closed popup takes the capture later, in Open.
    if (routing && popup_.open()) popup_.TakeCapture();
    // This release does not produce a CaptureLost, because ReleasingCapture makes the hook ignore
    // the capture-changed message that follows.
    if (!routing) popup_.DropCapture();
  }

 private:
  SurfacePopup popup_;
  Rect rect_;
  bool quiet_ = false;
  std::function<void()> onDismissed_;
};

class Win32DialogWindow : public IDialogWindow {
 public:
  explicit Win32DialogWindow(const WindowOptions& options) { dialog_.SetOptions(options); }

  Host& host() override { return dialog_; }
  void SetDefaultButton(Widget* button) override { dialog_.SetDefaultButton(button); }
  void SetCancelButton(Widget* button) override { dialog_.SetCancelButton(button); }
  void SetInitialFocus(Widget* widget) override { dialog_.SetInitialFocus(widget); }

  int32_t ShowModal(Host* owner) override {
    // A null owner, or one that is not a Window, sets no theme provider and passes null to
    // ShowModal.
    auto* window = dynamic_cast<Window*>(owner);
    if (window) {
      std::shared_ptr<HostLink> link = window->Link();
      // The link is captured by value, so the provider stays valid after the owner is gone. It
      // then falls back to ChooseTheme.
      dialog_.SetThemeProvider([link] { return link->host ? link->host->theme() : ChooseTheme(); });
    }
    return dialog_.ShowModal(window);
  }

 private:
  Dialog dialog_;
};

}  // namespace

std::unique_ptr<IPopupSurface> Win32WindowServices::MakePopup(Host* owner) {
  return std::make_unique<Win32PopupSurface>(owner);
}

std::unique_ptr<IDialogWindow> Win32WindowServices::MakeDialog(const WindowOptions& options) {
  return std::make_unique<Win32DialogWindow>(options);
}

}  // namespace Corvan::Widget
