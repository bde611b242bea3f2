// Host: the platform-neutral half of a top-level window.
//
// A Host owns the widget tree through its root, receives already-translated input
// events and routes them through the tree (after offering keys, characters and
// IME events to the application's input router), and owns focus, pointer
// capture, hover, tooltips, timers and the animation clock. The window classes derive from it and
// implement the protected virtual operations that reach the operating system; a
// test host does the same with recording doubles.
//
// Handlers called during routing may remove or destroy any widget, and may destroy
// the host itself; routing then stops and reports the event unhandled. UI thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widget/animator.h"
#include "widget/canvas.h"
#include "widget/events.h"
#include "widget/input_router.h"
#include "widget/theme.h"
#include "widget/timer_queue.h"
#include "widget/tooltip_controller.h"
#include "widget/widget.h"

namespace Corvan::Widget {

class Host;

// Through which deferred work reaches the window; cleared when the host goes.
struct HostLink {
  Host* host = nullptr;
};

class Host {
 public:
  using TooltipPresenter = TooltipController::Presenter;

  // Keys, characters and IME events go to `router` before the tree; by default
  // the application's.
  explicit Host(Clock clock = MonotonicSeconds, InputRouter* router = nullptr);
  virtual ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // ---- Operations the window implements ----
  // Copies the theme, tells every widget and lays out again.
  virtual void SetTheme(const Theme& theme);
  // Client DIPs to screen pixels.
  virtual Point ToScreen(Point p) const { return p; }
  virtual void EndModal(int32_t) {}
  virtual void RaiseAccessibilityEvent(Widget*, int32_t /*event*/, int32_t /*detail*/ = 0) {}
  // Ends the IME composition in progress, committing what was composed or
  // cancelling it (a text box calls this before clicks, arrows and Escape).
  virtual void EndComposition(bool /*commit*/) {}
  // The focused widget's text-input acceptance or caret changed: the window
  // enables or disables the IME and moves its windows to the caret. The host
  // calls it after every focus change.
  virtual void UpdateTextInput() {}

  // ---- Events from the window ----
  bool PointerDown(const PointerEvent& e);
  bool PointerUp(const PointerEvent& e);
  bool PointerMove(const PointerEvent& e);
  bool Wheel(const WheelEvent& e);
  void PointerLeave();
  // The platform gave pointer capture to another window.
  void CaptureLost();
  bool KeyDown(const KeyEvent& e);
  bool KeyUp(const KeyEvent& e);
  bool Char(const CharEvent& e);
  bool Ime(const ImeEvent& e);
  void SetActive(bool active);
  void SetDpi(float dpi);
  void SetClientSize(Size size);
  void SetKeyboardCuesAlways(bool always);
  // The platform timer armed through ScheduleTimer fired.
  void RunDueTimers();
  // Each frame: Layout, then Paint onto a canvas cleared by the window.
  void Layout();
  void Paint(Canvas& canvas);
  CursorKind Cursor() const;
  // Replaces (and destroys) the old root; returns the new one.
  Widget* SetRoot(std::unique_ptr<Widget> root);
  template <class T>
  T* SetRoot(std::unique_ptr<T> root) {
    return static_cast<T*>(SetRoot(std::unique_ptr<Widget>(std::move(root))));
  }
  void SetTooltipPresenter(TooltipPresenter presenter) { tooltips_.SetPresenter(std::move(presenter)); }

  // ---- Services for the tree ----
  // False (focus unchanged) for a widget of another host, one that is not
  // focusable, or one with a hidden or disabled ancestor. Null clears focus.
  bool SetFocus(Widget* widget, FocusReason reason);
  // Tab order: pre-order over the tree, wrapping.
  void MoveFocus(bool forward);
  // Returns the timer id; `owner` (may be null) drops its timers when removed.
  uint64_t SetTimer(Widget* owner, double seconds, std::function<void()> callback, bool repeat);
  void KillTimer(uint64_t id);
  void RequestLayout();
  void RequestFrame();

  Widget* root() const { return root_.get(); }
  Widget* Focused() const { return focused_; }
  Widget* Hovered() const { return hovered_; }
  Widget* CaptureWidget() const { return capture_; }
  Widget* PressedWidget() const { return pressedWidget_; }
  // Whether the focused widget takes text input (the IME is enabled for it).
  bool FocusedAcceptsTextInput() const;
  // The focused widget's caret in window DIPs; empty without focus or caret.
  Rect FocusedCaretRect() const;
  InputRouter& inputRouter() const { return *router_; }
  const Theme& theme() const { return theme_; }
  float dpi() const { return dpi_; }
  Size clientSize() const { return clientSize_; }
  bool active() const { return active_; }
  bool focusVisible() const { return focusVisible_; }
  bool accessKeysShown() const { return accessKeysShown_; }
  bool keyboardCuesAlways() const { return keyboardCuesAlways_; }
  // Whether labels underline their access keys now.
  bool UnderlinesAccessKeys() const { return accessKeysShown_ || keyboardCuesAlways_; }
  bool layoutRequested() const { return layoutRequested_; }
  bool frameRequested() const { return frameRequested_; }
  bool tooltipShown() const { return tooltips_.Shown(); }
  bool destroying() const { return destroying_; }
  Point lastPointer() const { return lastPointer_; }
  Animator& animator() { return animator_; }
  double Now() const { return animator_.Now(); }
  std::shared_ptr<HostLink> Link() const { return hostLink_; }
  size_t TimerCount() const { return timers_.size(); }

 protected:
  // The window invalidates itself so that a paint follows.
  virtual void RequestRedraw() {}
  // Takes or releases the platform's pointer capture.
  virtual void SetPointerCapture(bool) {}
  // Arms the one platform timer for `seconds`; -1 cancels it.
  virtual void ScheduleTimer(double) {}
  // Focus moved; the window's IME follows through UpdateTextInput, which the
  // host calls right after this.
  virtual void OnFocusChanged() {}
  // A key no widget handled (dialogs: Enter and Escape).
  virtual bool OnUnhandledKey(const KeyEvent&) { return false; }

 private:
  friend class Widget;

  // A handler that took an event: `widget` is null when it removed itself.
  struct Handled {
    bool handled = false;
    Widget* widget = nullptr;
  };
  // Calls `call` on `start` and then on each ancestor until one handles the event,
  // skipping widgets with a disabled ancestor, stopping when the widget just called
  // left the tree or the host was destroyed (`alive` false).
  template <class Call>
  Handled Bubble(Widget* start, const std::shared_ptr<bool>& alive, Call&& call);
  // Bubble for positioned events: each receiver gets the position in its own coordinates.
  template <class Event>
  Handled BubbleAt(Widget* start, const std::shared_ptr<bool>& alive, bool (Widget::*handler)(const Event&),
                   const Event& e);
  Widget* HitTestWindow(Point p) const;

  Widget* KeyTarget() const { return focused_ ? focused_ : root_.get(); }
  void UpdateHover(const PointerEvent& e);
  void ClearHoverChain();
  void ArmTooltip() { tooltips_.Arm(hovered_); }
  void CancelTooltip() { tooltips_.Cancel(); }
  void ClearAccessKeys();
  bool MoveFocusInArrowGroup(uint32_t key);
  bool RouteAccessKey(char32_t codePoint);
  void ChangeFocus(Widget* widget, FocusReason reason);
  // Clears capture and tells the former holder; `releasePlatform` also releases
  // the platform's capture.
  void LoseCapture(bool releasePlatform);
  void SetPressedFlag(Widget* w, bool pressed);
  void SetHoveredFlag(Widget* w, bool hovered, const PointerEvent* e);
  void RearmTimer();
  // Per-widget state handling when `w` leaves the tree: hover, capture, pressed,
  // focus and (with `dropTimers`) its timers.
  void WidgetRemoved(Widget* w, bool dropTimers);
  // A hidden widget is handled as removed; its descendants lose hover, capture,
  // pressed and focus too, so that no input goes to an invisible widget, but keep
  // their timers.
  void WidgetHidden(Widget* w);
  void WidgetDisabled(Widget* w);
  // Pre-order over the subtree of `w`.
  void ForEachWidget(Widget* w, const std::function<void(Widget*)>& f);

  bool accessKeysShown_ = false;
  Theme theme_ = DefaultTheme();
  float dpi_ = 96;
  Size clientSize_ = {800, 600};
  bool layoutRequested_ = true;
  bool frameRequested_ = true;
  bool active_ = true;
  Animator animator_;
  Widget* hovered_ = nullptr;
  Widget* capture_ = nullptr;
  Widget* pressedWidget_ = nullptr;
  Widget* focused_ = nullptr;
  bool focusVisible_ = false;
  bool keyboardCuesAlways_ = false;
  Point lastPointer_;
  InputRouter* router_;
  TimerQueue timers_;
  TooltipController tooltips_{*this};
  // The widget the last access key activated and the focus that followed, so that
  // repeated presses of a shared key walk through all its widgets.
  std::shared_ptr<WidgetLink> lastAccessKeyWidget_;
  std::shared_ptr<WidgetLink> focusAfterAccessKey_;
  bool destroying_ = false;
  std::shared_ptr<HostLink> hostLink_;
  // Routing keeps a copy and tests it after each handler: false once the host is gone.
  std::shared_ptr<bool> alive_;
  std::unique_ptr<Widget> root_;
};

}  // namespace Corvan::Widget
