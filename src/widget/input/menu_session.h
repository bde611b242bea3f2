// MenuSession: one open pop-up menu, from its first level to the deepest open
// submenu.
//
// Each level is a popup window showing a MenuPanel. The first level holds the
// pointer capture and receives all pointer input in screen pixels, which the
// session hands to the level under the pointer; keys reach the session through
// the owner's input router, so the menu has the keyboard although its windows
// never take focus. Resting the pointer on a submenu item opens it after the
// hover delay. Choosing an item retires the whole session first and runs the
// item's action and the menu's onInvoke afterwards, from a posted task, so that
// actions (a modal dialog, say) never run inside a menu window.
//
// Retiring hides every level at once and destroys the windows from a posted task,
// never inside their own message handling. Created and owned (shared) by a
// ContextMenu; the items belong to it and must stay unchanged while the session
// is open. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "widget/events.h"
#include "widget/input/menu_item.h"
#include "widget/input/menu_panel.h"
#include "widget/input_router.h"
#include "widget/window_services.h"

namespace Corvan::Widget {
class Host;
struct HostLink;
}  // namespace Corvan::Widget

namespace Corvan::Widget::Input {

class MenuSession : public std::enable_shared_from_this<MenuSession> {
 public:
  struct Callbacks {
    std::function<void(const MenuItem&)> onInvoke;
    std::function<void(int32_t direction)> onNavigate;  // -1 Left, +1 Right at the top level
    std::function<void()> onClosed;                     // the last level closed, chosen or not
    double hoverDelay = 0.35;
  };

  MenuSession(Host* owner, std::vector<MenuItem>* items, Callbacks callbacks);
  ~MenuSession();
  MenuSession(const MenuSession&) = delete;
  MenuSession& operator=(const MenuSession&) = delete;

  // Opens the first level next to `anchor` (screen pixels): below it, or above
  // when there is no room. False when no popup could be made.
  bool Open(Rect anchor, bool fromKeyboard);
  void HotChanged(int32_t level, int32_t index, bool fromMouse);
  void Invoke(int32_t level, int32_t index);
  // Closes every level.
  void Retire();

  bool IsOpen() const { return !levels_.empty(); }
  int32_t LevelCount() const { return int32_t(levels_.size()); }
  MenuPanel* PanelAt(int32_t level) const;
  IPopupSurface* PopupAt(int32_t level) const;
  bool openedByKeyboard() const { return fromKeyboard_; }

 private:
  struct Level {
    std::vector<MenuItem>* items = nullptr;
    std::unique_ptr<IPopupSurface> popup;
    MenuPanel* panel = nullptr;
    int32_t parentIndex = -1;
  };

  bool OpenLevel(std::vector<MenuItem>* items, int32_t parentIndex, Rect anchor, bool sideways, bool fromKeyboard);
  void OpenSubmenu(int32_t level, int32_t index, bool fromKeyboard);
  // Closes the levels from `level` on.
  void CloseFrom(int32_t level);
  void CancelHoverTimer();
  bool OnKeyDown(const KeyEvent& e);
  void OnPointer(const ScreenPointerEvent& e);
  // The deepest level whose popup holds `screen`, or -1.
  int32_t LevelAt(Point screen) const;
  // The row of `level` under `screen`, -1 when none or not selectable.
  int32_t SelectableRowAt(int32_t level, Point screen) const;
  // The next selectable row of `level` from `from` in `step` (+1/-1), wrapping.
  int32_t NextSelectable(int32_t level, int32_t from, int32_t step) const;
  void MoveHot(int32_t level, int32_t from, int32_t step);
  void AccessKeyPressed(char16_t key);
  float Scale() const;

  Host* owner_;
  std::shared_ptr<HostLink> ownerLink_;
  std::vector<MenuItem>* items_;
  Callbacks callbacks_;
  std::vector<Level> levels_;
  bool fromKeyboard_ = false;
  int32_t hoverLevel_ = -1;
  uint64_t hoverTimer_ = 0;
  InputRouter::Registration keyboard_;
};

}  // namespace Corvan::Widget::Input
