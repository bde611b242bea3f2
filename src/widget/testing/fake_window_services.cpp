/*
 * Fakes the platform's popups and modal dialogs for tests, each wrapping a test host that takes
 * its clock from the shared services. Each popup adds itself to the services' shared list when
 * built and removes itself on destruction, so AdvanceTime and OpenPopups see only live popups.
 * Pointer input in screen pixels goes either whole to a routed handler or, mapped into DIPs, to
 * the popup's host. ShowModal lays out and focuses a dialog, then runs the test's onDialog script
 * and returns the first modal result.
 */
#include "widget/testing/fake_window_services.h"

#include <algorithm>

#include "widget/application.h"

namespace Corvan::Widget::Testing {

// ---- FakePopupSurface ----

FakePopupSurface::FakePopupSurface(FakeWindowServices& services, Host* owner)
    : testHost(owner ? &owner->inputRouter() : nullptr, rect), owner(owner), registry_(services.popups_) {
  // The host holds `rect` by reference, so its ToScreen follows every later Open; a null owner
  // gives it no input router and skips SetDpi, keeping the host's own DPI.
  testHost.now = services.now;
  if (owner) testHost.SetDpi(owner->dpi());
  services.popups_->push_back(this);
}

FakePopupSurface::~FakePopupSurface() {
  // The services own the list through a shared pointer; if they are destroyed first, the lock
  // fails and nothing is erased.
  if (auto registry = registry_.lock()) std::erase(*registry, this);
}

bool FakePopupSurface::Open(Rect screenPixels) {
  rect = screenPixels;
  open = true;
  ++openCalls;
  // Screen pixels become DIPs by dividing by dpi/96: at dpi 144 a 300x150 rectangle gives a
  // 200x100 client area.
  float scale = testHost.dpi() / 96;
  testHost.SetClientSize({rect.width / scale, rect.height / scale});
  testHost.Layout();  // as the first frame would
  return true;
}

void FakePopupSurface::Close() {
  open = false;
  // Closing also sends a capture loss into the popup's host.
  testHost.CaptureLost();
}

void FakePopupSurface::SetDismissOnOutsideClick(bool dismiss, std::function<void()> dismissed) {
  dismissOnOutsideClick = dismiss;
  onDismissed = std::move(dismissed);
}

void FakePopupSurface::RouteScreenPointer(std::function<void(const ScreenPointerEvent&)> handler) {
  screenHandler = std::move(handler);
}

void FakePopupSurface::SendPointer(ScreenPointerEvent e) {
  if (screenHandler) {
    auto handler = screenHandler;  // the handler may end the routing
    handler(e);
    return;
  }
  // Without a handler, a closed popup drops all input; outside the rectangle only a press (as
  // PressOutside) and a move (as a leave) take effect, and up, wheel and capture-loss events are
  // dropped.
  if (!open) return;
  if (!rect.Contains(e.position)) {
    if (e.kind == ScreenPointerEvent::Kind::Down) PressOutside(e.position);
    if (e.kind == ScreenPointerEvent::Kind::Move) testHost.PointerLeave();
    return;
  }
  float scale = testHost.dpi() / 96;
  // Example: with the rectangle at (100, 50) and dpi 144, a pointer at (160, 80) becomes local
  // (40, 20).
  Point local = {(e.position.x - rect.x) / scale, (e.position.y - rect.y) / scale};
  PointerEvent p = {local, e.button, e.modifiers, e.clickCount};
  switch (e.kind) {
    case ScreenPointerEvent::Kind::Move: testHost.PointerMove(p); break;
    case ScreenPointerEvent::Kind::Down: testHost.PointerDown(p); break;
    case ScreenPointerEvent::Kind::Up: testHost.PointerUp(p); break;
    case ScreenPointerEvent::Kind::Wheel: testHost.ScrollWheel(local, e.wheelDelta); break;
    case ScreenPointerEvent::Kind::CaptureLost: testHost.CaptureLost(); break;
  }
}

void FakePopupSurface::PressAt(Point screen, PointerButton button) {
  SendPointer({ScreenPointerEvent::Kind::Down, screen, button});
}

void FakePopupSurface::ReleaseAt(Point screen, PointerButton button) {
  SendPointer({ScreenPointerEvent::Kind::Up, screen, button});
}

void FakePopupSurface::ClickAt(Point screen, PointerButton button) {
  MoveTo(screen);
  PressAt(screen, button);
  ReleaseAt(screen, button);
}

void FakePopupSurface::PressOutside(Point screen) {
  // With routing on, the press goes to the handler as a left Down instead of dismissing the popup.
  if (screenHandler) {
    SendPointer({ScreenPointerEvent::Kind::Down, screen, PointerButton::Left});
    return;
  }
  if (!open || !dismissOnOutsideClick) return;
  // The popup is closed before the callback runs, and the callback is a local copy, so it may
  // destroy this popup.
  Close();
  if (auto dismissed = onDismissed) dismissed();
}

void FakePopupSurface::LoseCapture() {
  if (screenHandler) {
    SendPointer({ScreenPointerEvent::Kind::CaptureLost});
    return;
  }
  // Capture loss dismisses like an outside press: only an open, dismissable popup closes and
  // reports it.
  if (!open || !dismissOnOutsideClick) return;
  Close();
  if (auto dismissed = onDismissed) dismissed();
}

Point FakePopupSurface::ScreenOf(const Widget* w, Point local) const {
  Point window = w->LocalToWindow(local);
  float scale = testHost.dpi() / 96;
  // The inverse of SendPointer's mapping: window DIPs times dpi/96, plus the rectangle's origin.
  return {rect.x + window.x * scale, rect.y + window.y * scale};
}

Point FakePopupSurface::ScreenCentreOf(const Widget* w) const {
  return ScreenOf(w, {w->size().width / 2, w->size().height / 2});
}

// ---- FakeDialogWindow ----

FakeDialogWindow::FakeDialogWindow(FakeWindowServices& services, const WindowOptions& options)
    : options(options), services_(services) {
  testHost.now = services.now;
  // The dialog's own key rules, as the real dialog has them.
  testHost.unhandledKey = [this](const KeyEvent& e) {
    // Chords with Ctrl or Alt are never taken by the dialog.
    if (e.modifiers & (Modifier::Ctrl | Modifier::Alt)) return false;
    Widget* button = e.key == Key::Enter ? DefaultButton() : e.key == Key::Escape ? CancelButton() : nullptr;
    // Enter goes to the default button and Escape to the cancel button, and the key counts as
    // handled only if that button is enabled in its tree and its invoke succeeds; otherwise Escape
    // alone ends the dialog with 2.
    if (button && button->IsEnabledInTree() && button->AccessInvoke()) return true;
    if (e.key != Key::Escape) return false;
    testHost.EndModal(2);
    return true;
  };
}

int32_t FakeDialogWindow::ShowModal(Host* owner) {
  ++services_.dialogsShown;
  Application& app = Application::Instance();
  Application::ModalScope counted(app, owner);
  // Results from an earlier showing are cleared so they cannot become this one's result.
  testHost.modalResults.clear();
  // Width comes from the options; height is the root's desired height at that width with unbounded
  // height, or 100 when there is no root.
  testHost.SetClientSize(
      {options.clientSize.width,
       testHost.root() ? testHost.root()->Measure({options.clientSize.width, INFINITY}).height : 100});
  testHost.Layout();
  // Focus falls back from the initial-focus widget to the default button, then to the next focus
  // stop when neither exists or focusing fails.
  Widget* first = initialFocus && initialFocus->widget ? initialFocus->widget : DefaultButton();
  if (!first || !first->Focus(FocusReason::Programmatic)) testHost.MoveFocus(true);
  // running is true only while the shown hook and the test script run.
  running = true;
  if (const auto& hook = app.hooks().dialogShown) hook(testHost, options.title);
  if (auto script = services_.onDialog) script(*this);
  running = false;
  // front() is the first result recorded during the script; with none the dialog ends with 2, as
  // Escape does.
  return testHost.modalResults.empty() ? 2 : testHost.modalResults.front();
}

// ---- FakeWindowServices ----

std::unique_ptr<IPopupSurface> FakeWindowServices::MakePopup(Host* owner) {
  // A refused popup is not counted in popupsMade.
  if (failPopups) return nullptr;
  ++popupsMade;
  return std::make_unique<FakePopupSurface>(*this, owner);
}

std::unique_ptr<IDialogWindow> FakeWindowServices::MakeDialog(const WindowOptions& options) {
  return std::make_unique<FakeDialogWindow>(*this, options);
}

void FakeWindowServices::AdvanceTime(double seconds) {
  now += seconds;
  // A timer may destroy popups: walk a copy and look each up again.
  std::vector<FakePopupSurface*> snapshot = *popups_;
  for (FakePopupSurface* popup : snapshot) {
    // Popups created by a timer are not in the snapshot and wait for the next AdvanceTime.
    if (std::find(popups_->begin(), popups_->end(), popup) == popups_->end()) continue;
    popup->testHost.now = now;
    if (popup->testHost.TimerCount()) popup->testHost.RunDueTimers();
  }
}

std::vector<FakePopupSurface*> FakeWindowServices::OpenPopups() const {
  std::vector<FakePopupSurface*> open;
  for (FakePopupSurface* p : *popups_) {
    if (p->open) open.push_back(p);
  }
  return open;
}

}  // namespace Corvan::Widget::Testing
