/*
 * Runs a Window as a modal dialog. ShowModal creates, sizes and centres the window, disables the
 * owner, sets focus, shows the dialog and runs the application's nested loop. EndModal, the Enter
 * and Escape keys, closing the window or destroying it end that loop. running_, ending_ and
 * result_ carry the outcome from those paths back to ShowModal. The default, cancel and
 * initial-focus widgets are held through WidgetLinks, so a widget destroyed meanwhile reads as
 * null rather than as a dangling pointer.
 */
#include "widget/win32/dialog.h"

#include <cmath>

#include "widget/application.h"

namespace Corvan::Widget {

namespace {

// A null link or a link whose widget is gone both give nullptr.
Widget* Alive(const std::shared_ptr<WidgetLink>& link) { return link ? link->widget : nullptr; }

}  // namespace

int32_t Dialog::ShowModal(Window* owner) {
  HWND ownerHandle = owner ? owner->handle() : nullptr;
  // A dialog that was already created is reused as it is; the owner handle only affects a first
  // creation.
  if (!IsCreated()) {
    WindowOptions options = this->options();
    options.owner = reinterpret_cast<uintptr_t>(ownerHandle);
    if (!Create(options)) return kCancelled;
  }
  SizeToContent();
  // An explicit position or client rectangle in the options wins over centring.
  if (!options().hasPosition && !options().hasClientRect) Centre(ownerHandle);

  Application& app = Application::Instance();
  // Keeps the owner counted as having one more open modal dialog for the lifetime of this scope,
  // including the early return below.
  Application::ModalScope counted(app, owner);
  running_ = true;
  ending_ = false;
  // The result is reset to 2 each run, so a loop that ends without EndModal (the application
  // quitting) returns 2.
  result_ = kCancelled;
  // Only an owner that was enabled is disabled and re-enabled afterwards, so an owner already
  // disabled by someone else stays disabled.
  bool ownerWasEnabled = ownerHandle && IsWindowEnabled(ownerHandle);
  if (ownerWasEnabled) EnableWindow(ownerHandle, FALSE);
  Widget* first = Alive(initialFocus_) ? Alive(initialFocus_) : Alive(defaultButton_);
  // Falls back to the first tab stop when neither widget exists or the chosen one refuses focus.
  if (!first || !first->Focus(FocusReason::Programmatic)) MoveFocus(true);
  Show();
  // The link outlives the window; its host becomes null once the window is gone, which the loop
  // condition and the check after it rely on.
  auto link = Link();
  if (const auto& hook = app.hooks().dialogShown) hook(*this, options().title);
  if (link->host) app.RunUntil([&] { return !link->host || ending_; });
  if (ownerWasEnabled) EnableWindow(ownerHandle, TRUE);
  // The window was destroyed under the loop, so there is nothing to hide and the result is 2.
  if (!link->host) return kCancelled;
  running_ = false;
  Hide();
  return result_;
}

void Dialog::EndModal(int32_t result) {
  // Only the first EndModal of a run counts, so a later close or Escape cannot overwrite the
  // result.
  if (!running_ || ending_) return;
  result_ = result;
  ending_ = true;
  // WM_NULL does nothing itself. It gives the queue a message, so a loop waiting for messages gets
  // to check ending_ again.
  if (handle()) PostMessageW(handle(), WM_NULL, 0, 0);
}

Window::MessageResult Dialog::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY) EndModal(kCancelled);
  return {};
}

bool Dialog::OnUnhandledKey(const KeyEvent& e) {
  // Ctrl and Alt combinations are left to other handlers.
  if (e.modifiers & (Modifier::Ctrl | Modifier::Alt)) return false;
  if (e.key == Key::Enter) {
    Widget* button = Alive(defaultButton_);
    // A disabled default button leaves Enter unhandled rather than ending the dialog.
    return button && button->IsEnabledInTree() && button->AccessInvoke();
  }
  if (e.key == Key::Escape) {
    Widget* button = Alive(cancelButton_);
    if (button && button->IsEnabledInTree() && button->AccessInvoke()) return true;
    // Escape is always consumed: without a usable cancel button it ends the dialog with 2.
    EndModal(kCancelled);
    return true;
  }
  return false;
}

// The root measured at the options' width with unbounded height decides the
// client height.
void Dialog::SizeToContent() {
  // Without a root the window keeps its current size.
  if (!root()) return;
  float width = options().clientSize.width;
  Size desired = root()->Measure({width, INFINITY});
  float scale = PixelScale();
  // The width comes from the options and the height from the content, both scaled to pixels and
  // rounded. For example, width 300 and height 100 at scale 1.5 give a 450 by 150 client area,
  // which FrameAroundClient grows by the window frame.
  RECT frame = FrameAroundClient({0, 0, LONG(std::lround(width * scale)), LONG(std::lround(desired.height * scale))});
  SetWindowPos(handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Dialog::Centre(HWND owner) {
  RECT window;
  GetWindowRect(handle(), &window);
  // The size includes the frame, because the whole window is what gets centred.
  Size size = {float(window.right - window.left), float(window.bottom - window.top)};
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  // The monitor of the owner is used when there is one, otherwise the monitor of the dialog
  // itself.
  GetMonitorInfoW(MonitorFromWindow(owner ? owner : handle(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& w = monitor.rcWork;
  Rect work = {float(w.left), float(w.top), float(w.right - w.left), float(w.bottom - w.top)};
  Rect over = work;
  RECT ownerRect;
  if (owner && GetWindowRect(owner, &ownerRect)) {
    over = {float(ownerRect.left), float(ownerRect.top), float(ownerRect.right - ownerRect.left),
            float(ownerRect.bottom - ownerRect.top)};
  }
  // Centres over the owner's window rectangle, or over the work area when there is no owner or its
  // rectangle cannot be read; the work area is passed as well.
  Point at = Detail::CenteredPosition(size, over, work);
  SetWindowPos(handle(), nullptr, int(at.x), int(at.y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace Corvan::Widget
