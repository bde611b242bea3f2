// FakeWindowServices: popups and dialogs for tests. Every popup is a TestHost
// with a screen rectangle; the popups share one clock that AdvanceTime moves on,
// running the timers that fall due in each. A test plays the user: it sends
// pointer input by screen position, clicks outside, takes the capture away, and
// answers dialogs through `onDialog`, which runs while the dialog is "modal".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "widget/testing/test_host.h"
#include "widget/window_services.h"

namespace Corvan::Widget::Testing {

class FakeWindowServices;

// A TestHost whose client area lies at the popup's screen rectangle.
class PopupTestHost : public TestHost {
 public:
  explicit PopupTestHost(InputRouter* router, const Rect& screenRect) : TestHost(router), screenRect_(screenRect) {}
  Point ToScreen(Point p) const override {
    float scale = dpi() / 96;
    return {screenRect_.x + p.x * scale, screenRect_.y + p.y * scale};
  }

 private:
  const Rect& screenRect_;
};

class FakePopupSurface : public IPopupSurface {
 public:
  FakePopupSurface(FakeWindowServices& services, Host* owner);
  ~FakePopupSurface() override;

  Host& host() override { return testHost; }
  bool Open(Rect screenPixels) override;
  void Close() override;
  bool IsOpen() const override { return open; }
  Rect ScreenRect() const override { return rect; }
  void SetDismissOnOutsideClick(bool dismiss, std::function<void()> onDismissed) override;
  void RouteScreenPointer(std::function<void(const ScreenPointerEvent&)> handler) override;

  // ---- Playing the user ----
  // As the platform would deliver it: to the screen handler when one is set,
  // else to the tree in DIPs when inside the popup; a move outside is a leave and
  // a press outside is PressOutside.
  void SendPointer(ScreenPointerEvent e);
  void MoveTo(Point screen) { SendPointer({ScreenPointerEvent::Kind::Move, screen}); }
  void PressAt(Point screen, PointerButton button = PointerButton::Left);
  void ReleaseAt(Point screen, PointerButton button = PointerButton::Left);
  void ClickAt(Point screen, PointerButton button = PointerButton::Left);
  // A press outside the popup: closes a dismissable popup.
  void PressOutside(Point screen);
  // Another window took the pointer capture.
  void LoseCapture();
  // The screen position of a local point of `w` (a widget inside this popup).
  Point ScreenOf(const Widget* w, Point local) const;
  Point ScreenCentreOf(const Widget* w) const;

  Rect rect;
  PopupTestHost testHost;
  bool open = false;
  int openCalls = 0;
  bool dismissOnOutsideClick = false;
  std::function<void()> onDismissed;
  std::function<void(const ScreenPointerEvent&)> screenHandler;
  Host* owner;

 private:
  std::weak_ptr<std::vector<FakePopupSurface*>> registry_;
};

class FakeDialogWindow : public IDialogWindow {
 public:
  FakeDialogWindow(FakeWindowServices& services, const WindowOptions& options);

  Host& host() override { return testHost; }
  void SetDefaultButton(Widget* button) override { defaultButton = button ? button->Link() : nullptr; }
  void SetCancelButton(Widget* button) override { cancelButton = button ? button->Link() : nullptr; }
  void SetInitialFocus(Widget* widget) override { initialFocus = widget ? widget->Link() : nullptr; }
  int32_t ShowModal(Host* owner) override;

  Widget* DefaultButton() const { return defaultButton ? defaultButton->widget : nullptr; }
  Widget* CancelButton() const { return cancelButton ? cancelButton->widget : nullptr; }

  TestHost testHost;
  WindowOptions options;
  std::shared_ptr<WidgetLink> defaultButton;
  std::shared_ptr<WidgetLink> cancelButton;
  std::shared_ptr<WidgetLink> initialFocus;
  bool running = false;

 private:
  FakeWindowServices& services_;
};

class FakeWindowServices : public IWindowServices {
 public:
  std::unique_ptr<IPopupSurface> MakePopup(Host* owner) override;
  std::unique_ptr<IDialogWindow> MakeDialog(const WindowOptions& options) override;

  // Moves the popups' clock on and runs their due timers.
  void AdvanceTime(double seconds);
  // The live popups, oldest first.
  const std::vector<FakePopupSurface*>& popups() const { return *popups_; }
  // The live popups that are open, oldest first.
  std::vector<FakePopupSurface*> OpenPopups() const;

  double now = 1000;
  bool failPopups = false;
  int popupsMade = 0;
  // Runs while a dialog is modal; what it does to the dialog (clicks, keys) decides
  // the result. Without it dialogs end with 2.
  std::function<void(FakeDialogWindow&)> onDialog;
  int dialogsShown = 0;

 private:
  friend class FakePopupSurface;
  std::shared_ptr<std::vector<FakePopupSurface*>> popups_ = std::make_shared<std::vector<FakePopupSurface*>>();
};

// Installs a fresh FakeWindowServices for its lifetime and restores the previous
// services afterwards.
class ScopedFakeWindowServices {
 public:
  ScopedFakeWindowServices() : installed_(&services_) {}
  FakeWindowServices& services() { return services_; }
  FakeWindowServices* operator->() { return &services_; }

 private:
  FakeWindowServices services_;
  ScopedWindowServices installed_;
};

}  // namespace Corvan::Widget::Testing
