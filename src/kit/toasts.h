// Toasts: small notification windows stacked in the bottom-right corner of the
// primary monitor's work area, above other windows and never taking focus.
//
// Each toast shows a title with a severity icon, a body, an optional image, up
// to three buttons and an optional "More options" menu. It closes after its
// display time, unless the pointer rests on it or its menu is open (it then stays
// at least 2 s after the pointer leaves), when its close button is pressed, or
// when one of its actions is chosen; onClosed tells which. Toasts that do not fit
// on the work area wait until others close. A toast that would never close by
// itself (display time 0) always has a close button.
//
// Windows are hidden at once when a toast closes and destroyed later by a posted
// task. The theme, the screen and the clock come from hooks, so tests give their
// own. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widget/border.h"
#include "widget/canvas.h"
#include "widget/theme.h"
#include "widget/types.h"

namespace Corvan::Widget {
class Button;
class IPopupSurface;
class Label;
namespace Input {
class ContextMenu;
}
}  // namespace Corvan::Widget

namespace Corvan::Widget::Kit {

enum class ToastSeverity : int32_t { Information = 0, Success = 1, Warning = 2, Error = 3 };
enum class ToastClosed : int32_t { TimedOut = 0, Dismissed = 1, Action = 2 };

struct ToastButton {
  std::u16string label;
  bool primary = false;
  std::function<void()> action;
};

struct ToastMoreItem {
  std::u16string label;
  std::function<void()> action;
};

struct ToastSpec {
  std::u16string title;
  std::u16string body;
  std::shared_ptr<PixelImage> image;
  ToastSeverity severity = ToastSeverity::Information;
  std::vector<ToastButton> buttons;  // the first three are shown
  std::vector<ToastMoreItem> moreItems;
  double displayTime = 6.0;           // seconds; 0 keeps the toast until it is closed
  std::function<void()> onDismissed;  // run by the close button
  std::function<void(ToastClosed)> onClosed;
};

struct ToastScreen {
  Rect workArea;  // pixels
  float dpi = 96;
};

struct ToastOptions {
  float width = 420;  // DIPs
  float margin = 16;
  float spacing = 8;
};

struct ToastHooks {
  std::function<Theme()> theme;                        // default: ChooseTheme
  std::function<std::optional<ToastScreen>()> screen;  // default: the primary monitor
  std::function<double()> clock;                       // seconds; default: the monotonic clock
};

// What the content of a toast does when used.
struct ToastHandlers {
  std::function<void()> close;
  std::function<void(size_t index)> button;
  std::function<void(Button* anchor)> more;
  std::function<void(bool hovered)> hover;
};

// The root of a toast's window: a rounded, bordered surface holding the content.
class ToastFrame : public Border {
 public:
  explicit ToastFrame(std::function<void(bool)> onHover) : onHover_(std::move(onHover)) {}

  Button* closeButton = nullptr;
  Button* moreButton = nullptr;
  std::vector<Button*> buttons;
  Label* title = nullptr;
  Label* body = nullptr;

  std::u16string ClassName() const override { return u"ToastFrame"; }

 protected:
  void OnPointerEnter(const PointerEvent&) override;
  void OnPointerLeave() override;

 private:
  std::function<void(bool)> onHover_;
};

// The content of one toast, `width` DIPs wide. The close button is there when the
// toast has a dismiss handler or never times out.
std::unique_ptr<ToastFrame> BuildToast(const ToastSpec& toastSpec, float width, ToastHandlers handlers);

class Toasts {
 public:
  // The process-wide service, made on first use and kept until the process ends.
  static Toasts& Instance();

  explicit Toasts(ToastOptions options = {}, ToastHooks hooks = {});
  ~Toasts();
  Toasts(const Toasts&) = delete;
  Toasts& operator=(const Toasts&) = delete;

  // The toast's id, or 0 when no window could be made for it.
  uint64_t Show(ToastSpec toastSpec);
  // Closes a toast as if by `reason`; nothing for an unknown id.
  void CloseWith(uint64_t id, ToastClosed reason);
  void OpenMore(uint64_t id, Button* anchor);

  // ---- State, for tests and automation ----
  std::vector<uint64_t> Ids() const;
  bool IsShown(uint64_t id) const;
  bool IsPaused(uint64_t id) const;
  // The window's rectangle in pixels; empty when not shown.
  Rect WindowRect(uint64_t id) const;
  ToastFrame* Frame(uint64_t id) const;
  IPopupSurface* Popup(uint64_t id) const;
  Input::ContextMenu* MoreMenu(uint64_t id) const;

 private:
  struct Entry;

  Entry* Find(uint64_t id) const;
  double Now() const;
  bool Prepare(Entry& entry, const std::optional<ToastScreen>& screen, const Theme& theme);
  void Layout();
  void ArmTimer(Entry& entry);
  void OnTimer();
  void SetHovered(uint64_t id, bool hovered);
  void SetMenuOpen(uint64_t id, bool open);
  void UpdatePause(Entry& entry);

  ToastOptions options_;
  ToastHooks hooks_;
  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
  // Cleared when the service goes, so that posted work finds nothing to do.
  std::shared_ptr<Toasts*> self_;
};

}  // namespace Corvan::Widget::Kit
