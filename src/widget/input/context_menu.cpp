#include "widget/input/context_menu.h"

namespace Corvan::Widget::Input {

ContextMenu::~ContextMenu() { Close(); }

bool ContextMenu::ShowAt(Host* window, float x, float y, bool fromKeyboard) {
  return Show(window, {x, y, 0, 0}, fromKeyboard);
}

bool ContextMenu::ShowBelow(Host* window, Rect anchor, bool fromKeyboard) { return Show(window, anchor, fromKeyboard); }

// Each show replaces the session with a new MenuSession over `items`, built from the current
// callbacks and hover delay; an open one is retired first.
bool ContextMenu::Show(Host* window, Rect anchor, bool fromKeyboard) {
  Close();
  session_ = std::make_shared<MenuSession>(window, &items,
                                           MenuSession::Callbacks{onInvoke, onNavigate, onClosed, submenuHoverDelay});
  return session_->Open(anchor, fromKeyboard);
}

void ContextMenu::Close() {
  if (session_) session_->Retire();
}

}  // namespace Corvan::Widget::Input
