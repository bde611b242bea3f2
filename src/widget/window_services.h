// IWindowServices: the platform windows that menus, drop-down lists, tooltips,
// toasts and standard dialogs open — popups that never take activation, and
// modal dialogs.
//
// Each window is reached through its Host, so the widgets inside it are built and
// driven exactly as in any other window; the window layer installs the real
// services, tests install fakes (widget/testing/fake_window_services.h). Without
// either nothing can be opened: popups are not made and dialogs end at once with
// 2 (cancelled). Installation and use belong to the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "widget/events.h"
#include "widget/types.h"
#include "widget/window_options.h"

namespace Corvan::Widget {

class Host;
class Widget;

// Pointer input of a popup that routes it by screen position (menus, whose
// levels share the first level's capture).
struct ScreenPointerEvent {
  enum class Kind : uint8_t { Move, Down, Up, Wheel, CaptureLost };
  Kind kind = Kind::Move;
  Point position;  // screen pixels
  PointerButton button = PointerButton::None;
  uint8_t modifiers = 0;
  int32_t clickCount = 1;
  float wheelDelta = 0;  // notches, vertical
};

// One popup window: owned, top-most, never activated.
class IPopupSurface {
 public:
  virtual ~IPopupSurface() = default;
  // The host showing the popup's widgets (root, theme, DPI are set through it).
  virtual Host& host() = 0;
  // Shows the popup at `screenPixels`, or moves and resizes it when open, without
  // activating it. False when the window cannot be made.
  virtual bool Open(Rect screenPixels) = 0;
  // Hides the popup; no callback runs.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Where the popup is, in screen pixels.
  virtual Rect ScreenRect() const = 0;
  // While open, a press outside the popup closes it (the press goes nowhere else)
  // and so does losing the pointer to another window; `onDismissed` then runs.
  virtual void SetDismissOnOutsideClick(bool dismiss, std::function<void()> onDismissed) = 0;
  // While set, the popup holds the pointer capture and every pointer event goes
  // to `handler` in screen pixels instead of the popup's tree; a capture taken
  // away by another window arrives as CaptureLost. An empty handler ends this.
  virtual void RouteScreenPointer(std::function<void(const ScreenPointerEvent&)> handler) = 0;
};

// One modal dialog window around a widget tree.
class IDialogWindow {
 public:
  virtual ~IDialogWindow() = default;
  virtual Host& host() = 0;
  // Enter clicks the default button and Escape the cancel button (or ends with
  // 2) when no widget took the key.
  virtual void SetDefaultButton(Widget* button) = 0;
  virtual void SetCancelButton(Widget* button) = 0;
  // Focused when the dialog shows; without it the default button, or else the
  // first tab stop.
  virtual void SetInitialFocus(Widget* widget) = 0;
  // Sizes the window to its content at the options' width, places it over
  // `owner`, runs it modally (the application's dialog-shown hook sees it and the
  // owner counts it as an open modal dialog) and answers the result given to
  // EndModal, or 2 when the window could not be made or was closed.
  virtual int32_t ShowModal(Host* owner) = 0;
};

class IWindowServices {
 public:
  virtual ~IWindowServices() = default;
  // A hidden popup owned by `owner`'s window (none for null), at the owner's DPI;
  // null when it cannot be made.
  virtual std::unique_ptr<IPopupSurface> MakePopup(Host* owner) = 0;
  // A dialog window not yet created; ShowModal creates it from `options`.
  virtual std::unique_ptr<IDialogWindow> MakeDialog(const WindowOptions& options) = 0;
};

// The installed services, or null.
IWindowServices* WindowServices();
// Not owned; must outlive its installation. Null removes them.
void SetWindowServices(IWindowServices* services);

// Installs services for its lifetime and restores the previous ones afterwards.
class ScopedWindowServices {
 public:
  explicit ScopedWindowServices(IWindowServices* services);
  ~ScopedWindowServices();
  ScopedWindowServices(const ScopedWindowServices&) = delete;
  ScopedWindowServices& operator=(const ScopedWindowServices&) = delete;

 private:
  IWindowServices* previous_;
};

// The scale from DIPs to the pixels of `host` (dpi / 96).
float PixelScale(const Host& host);

}  // namespace Corvan::Widget
