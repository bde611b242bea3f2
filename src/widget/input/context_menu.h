// ContextMenu: a tree of MenuItems shown as a pop-up menu at a point or below a
// rectangle. Showing it retires a session still open and starts a new
// MenuSession; the chosen item's action and then onInvoke run after the menu has
// closed. The menu may be shown again and again; destroying it closes it.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "widget/input/menu_item.h"
#include "widget/input/menu_session.h"

namespace Corvan::Widget {
class Host;
}

namespace Corvan::Widget::Input {

class ContextMenu {
 public:
  ContextMenu() = default;
  explicit ContextMenu(std::vector<MenuItem> items) : items(std::move(items)) {}
  ~ContextMenu();
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

  // Change them while the menu is closed.
  std::vector<MenuItem> items;
  std::function<void(const MenuItem&)> onInvoke;
  // Left (-1) or Right (+1) pressed at the top level (menu bars move on).
  std::function<void(int32_t direction)> onNavigate;
  // The menu closed, whether or not an item was chosen (before the item's action).
  std::function<void()> onClosed;
  double submenuHoverDelay = 0.35;

  // `window` owns the menu's windows and lends it the keyboard; the point and the
  // rectangle are screen pixels. False when the menu could not be opened.
  bool ShowAt(Host* window, float x, float y, bool fromKeyboard);
  bool ShowBelow(Host* window, Rect anchor, bool fromKeyboard);
  void Close();
  bool IsOpen() const { return session_ && session_->IsOpen(); }
  // The current session, null before the first show.
  MenuSession* session() const { return session_.get(); }

 private:
  bool Show(Host* window, Rect anchor, bool fromKeyboard);

  std::shared_ptr<MenuSession> session_;
};

}  // namespace Corvan::Widget::Input
