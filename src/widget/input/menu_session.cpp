/*
 * Runs an open menu as a stack of levels, each a popup window holding a MenuPanel over one vector
 * of items. Open builds the first level, routes every screen pointer event from that popup into
 * OnPointer and pushes keyboard handlers onto an input router; OpenSubmenu and CloseFrom grow and
 * shrink the stack from the end, and Retire removes all of it. Pointer moves, arrows and access
 * keys end in HotChanged, which trims levels that no longer belong to the new hot row and may
 * start a hover timer; Invoke updates check and radio state, retires, then posts the action.
 * Closed windows are hidden at once and destroyed by a posted task, and callbacks hold only a weak
 * pointer, so events after the session is gone do nothing.
 */
#include "widget/input/menu_session.h"

#include <cmath>

#include "widget/application.h"
#include "widget/host.h"
#include "widget/input/place_popup.h"
#include "widget/mnemonic.h"

namespace Corvan::Widget::Input {

namespace {

// Raw key codes compared with KeyEvent::key next to the Key constants: kShift and kCtrl are left
// for the owner, kF10 closes the menu.
constexpr uint32_t kShift = 16;
constexpr uint32_t kCtrl = 17;
constexpr uint32_t kF10 = 121;

// Hides the windows now and destroys them later, outside any message handling
// of theirs.
void DisposeLater(std::vector<std::unique_ptr<IPopupSurface>> popups) {
  if (popups.empty()) return;
  // Close hides each window now; the unique_ptrs move into a shared vector so the lambda that
  // captures it is copyable, and the windows are destroyed only when that posted task clears it.
  for (auto& popup : popups) popup->Close();
  auto held = std::make_shared<std::vector<std::unique_ptr<IPopupSurface>>>(std::move(popups));
  Application::Instance().Post([held] { held->clear(); });
}

}  // namespace

// The link is taken now so OpenLevel can tell later whether a given owner has gone: owner_ is then
// set but the link names no host, and no level opens.
MenuSession::MenuSession(Host* owner, std::vector<MenuItem>* items, Callbacks callbacks)
    : owner_(owner), ownerLink_(owner ? owner->Link() : nullptr), items_(items), callbacks_(std::move(callbacks)) {}

MenuSession::~MenuSession() { Retire(); }

MenuPanel* MenuSession::PanelAt(int32_t level) const {
  return level >= 0 && level < LevelCount() ? levels_[level].panel : nullptr;
}

IPopupSurface* MenuSession::PopupAt(int32_t level) const {
  return level >= 0 && level < LevelCount() ? levels_[level].popup.get() : nullptr;
}

bool MenuSession::Open(Rect anchor, bool fromKeyboard) {
  // Reopening first tears down any earlier levels, firing onClosed for them, and drops the old
  // keyboard registration.
  Retire();
  fromKeyboard_ = fromKeyboard;
  // Failure returns before any pointer route or keyboard handler is installed, so no part of the
  // session is left behind.
  if (!OpenLevel(items_, -1, anchor, false, fromKeyboard)) return false;
  std::weak_ptr<MenuSession> weak = weak_from_this();
  // Only the first level gets the route; events over any level arrive here and OnPointer picks the
  // level.
  levels_[0].popup->RouteScreenPointer([weak](const ScreenPointerEvent& e) {
    if (auto self = weak.lock()) self->OnPointer(e);
  });
  Host* owner = ownerLink_ ? ownerLink_->host : nullptr;
  // Without a live owner the keys come through the application's router.
  InputRouter& router = owner ? owner->inputRouter() : Application::Instance().inputRouter();
  InputHandlers handlers;
  handlers.keyDown = [weak](const KeyEvent& e) {
    auto self = weak.lock();
    return self && self->OnKeyDown(e);
  };
  // Everything else is the menu's while it is open.
  handlers.keyUp = [](const KeyEvent& e) { return e.key != kShift && e.key != kCtrl; };
  handlers.character = [](const CharEvent&) { return true; };
  handlers.ime = [](const ImeEvent&) { return true; };
  // The registration lives in keyboard_ until Retire resets it; Shift and Ctrl key-ups return
  // false like their key-downs in OnKeyDown, so the owner still gets them.
  keyboard_ = router.Push(std::move(handlers));
  return true;
}

bool MenuSession::OpenLevel(std::vector<MenuItem>* items, int32_t parentIndex, Rect anchor, bool sideways,
                            bool fromKeyboard) {
  IWindowServices* services = WindowServices();
  Host* owner = ownerLink_ ? ownerLink_->host : nullptr;
  if (!services || (owner_ && !owner)) return false;
  // The popup belongs to this local until the level is pushed, so any failure below destroys it.
  std::unique_ptr<IPopupSurface> popup = services->MakePopup(owner);
  if (!popup) return false;
  Host& host = popup->host();
  host.SetTheme(owner ? owner->theme() : ChooseTheme());
  // The panel's level is the count before the push, so the first level is 0; access-key display
  // follows how the whole session was opened, not this call.
  auto* panel = host.SetRoot(std::make_unique<MenuPanel>(items, LevelCount(), fromKeyboard_));
  Size size = panel->PanelSize();
  float scale = PixelScale(host);
  // DIPs to whole pixels, rounding up: 160 by 81 DIPs at scale 1.5 gives 240 by 122 pixels.
  Size pixels = {std::ceil(size.width * scale), std::ceil(size.height * scale)};
  Point at = PlacePopup(anchor, pixels, sideways);
  if (!popup->Open({at.x, at.y, pixels.width, pixels.height})) return false;
  levels_.push_back({items, std::move(popup), panel, parentIndex});
  // From the keyboard the first selectable row is hot: items separator, disabled, enabled give row
  // 2.
  if (fromKeyboard) panel->SetHot(NextSelectable(LevelCount() - 1, -1, 1));
  return true;
}

void MenuSession::OpenSubmenu(int32_t level, int32_t index, bool fromKeyboard) {
  if (level < 0 || level >= LevelCount()) return;
  CancelHoverTimer();
  // Deeper levels close before the index is checked, so a bad index still leaves this level the
  // deepest.
  CloseFrom(level + 1);
  Level& at = levels_[level];
  if (index < 0 || index >= int32_t(at.items->size())) return;
  MenuItem& item = (*at.items)[index];
  if (item.kind != MenuItemKind::Submenu || !item.enabled) return;
  at.panel->SetHot(index);
  Rect row = at.panel->RowRect(index);
  Rect screen = at.popup->ScreenRect();
  float scale = PixelScale(at.popup->host());
  // The row's local DIP rectangle becomes a screen-pixel anchor: popup top 100, row top 36, scale
  // 1.25 gives anchor y 145.
  Rect anchor = {screen.x + row.x * scale, screen.y + row.y * scale, row.width * scale, row.height * scale};
  // A failed open leaves the row hot with no submenu; item.children is used in place, which is why
  // the items must not change while the menu is open.
  OpenLevel(&item.children, index, anchor, true, fromKeyboard);
}

void MenuSession::CloseFrom(int32_t level) {
  // Level 0 or below means the whole menu, so Retire also fires onClosed.
  if (level <= 0) {
    Retire();
    return;
  }
  if (level >= LevelCount()) return;
  CancelHoverTimer();
  std::vector<std::unique_ptr<IPopupSurface>> closed;
  // Each popup is moved out before its level is popped, deepest first, and all are hidden
  // together.
  while (LevelCount() > level) {
    closed.push_back(std::move(levels_.back().popup));
    levels_.pop_back();
  }
  DisposeLater(std::move(closed));
}

void MenuSession::Retire() {
  CancelHoverTimer();
  // The keyboard registration goes even when no level exists, as after a failed Open.
  keyboard_.Reset();
  if (levels_.empty()) return;
  // Clearing the route stops pointer events reaching the session while the hidden windows wait to
  // be destroyed.
  levels_[0].popup->RouteScreenPointer({});
  std::vector<std::unique_ptr<IPopupSurface>> closed;
  for (Level& level : levels_) closed.push_back(std::move(level.popup));
  levels_.clear();
  DisposeLater(std::move(closed));
  // The copy keeps the callable alive while it runs, even if running it releases the session; it
  // fires only when levels existed.
  if (auto closedCallback = callbacks_.onClosed) closedCallback();
}

void MenuSession::CancelHoverTimer() {
  // Timers are set on the first level's host, so one can only be killed while that level exists.
  if (hoverTimer_ && !levels_.empty()) levels_[0].popup->host().KillTimer(hoverTimer_);
  hoverTimer_ = 0;
  hoverLevel_ = -1;
}

void MenuSession::HotChanged(int32_t level, int32_t index, bool fromMouse) {
  if (level < 0 || level >= LevelCount()) return;
  levels_[level].panel->SetHot(index);
  CancelHoverTimer();
  // Anything below level + 1 always closes; level + 1 stays only while its parent row is the new
  // hot row, so returning to the row of an open submenu keeps it and index -1 closes it.
  if (LevelCount() > level + 2) CloseFrom(level + 2);
  if (LevelCount() > level + 1 && levels_[level + 1].parentIndex != index) CloseFrom(level + 1);
  // Hover opening is for the pointer only and only on the deepest remaining level, so hovering the
  // row whose submenu is already open starts no timer.
  if (!fromMouse || index < 0 || level != LevelCount() - 1) return;
  if ((*levels_[level].items)[index].kind != MenuItemKind::Submenu) return;
  // A delay of zero or less opens the submenu at once.
  if (callbacks_.hoverDelay <= 0) {
    OpenSubmenu(level, index, false);
    return;
  }
  std::weak_ptr<MenuSession> weak = weak_from_this();
  hoverLevel_ = level;
  hoverTimer_ = levels_[0].popup->host().SetTimer(
      levels_[0].panel, callbacks_.hoverDelay,
      [weak, level, index] {
        auto self = weak.lock();
        if (!self) return;
        // The id is cleared first because OpenSubmenu cancels the hover timer, and this one has
        // already fired.
        self->hoverTimer_ = 0;
        self->OpenSubmenu(level, index, false);
      },
      false);
}

void MenuSession::Invoke(int32_t level, int32_t index) {
  if (level < 0 || level >= LevelCount()) return;
  std::vector<MenuItem>& items = *levels_[level].items;
  // Separators, disabled items and indices out of range do nothing.
  if (index < 0 || index >= int32_t(items.size()) || !items[index].Selectable()) return;
  MenuItem& item = items[index];
  if (item.kind == MenuItemKind::Submenu) {
    OpenSubmenu(level, index, false);
    return;
  }
  // Check and radio state changes before the copy below, so the action and onInvoke see the new
  // checked value.
  if (item.kind == MenuItemKind::Check) item.checked = !item.checked;
  if (item.kind == MenuItemKind::Radio) {
    // Every radio of the same group in this level's list is cleared, then the chosen one set;
    // other groups keep theirs.
    for (MenuItem& other : items) {
      if (other.kind == MenuItemKind::Radio && other.radioGroup == item.radioGroup) other.checked = false;
    }
    item.checked = true;
  }
  // The item and onInvoke are copied so the posted task needs neither the items nor callbacks_
  // after Retire.
  MenuItem chosen = item;
  auto onInvoke = callbacks_.onInvoke;
  Retire();
  // The action runs after every level is closed, so an action that shows the menu again finds it
  // closed.
  Application::Instance().Post([chosen, onInvoke] {
    if (chosen.action) chosen.action();
    if (onInvoke) onInvoke(chosen);
  });
}

// ---- Input ----

float MenuSession::Scale() const { return levels_.empty() ? 1 : PixelScale(levels_[0].popup->host()); }

int32_t MenuSession::LevelAt(Point screen) const {
  // Deepest first, so where a submenu overlaps its parent the submenu wins.
  for (int32_t i = LevelCount() - 1; i >= 0; --i) {
    if (levels_[i].popup->ScreenRect().Contains(screen)) return i;
  }
  return -1;
}

int32_t MenuSession::SelectableRowAt(int32_t level, Point screen) const {
  const Level& at = levels_[level];
  Rect rect = at.popup->ScreenRect();
  float scale = PixelScale(at.popup->host());
  // Screen pixels to panel DIPs: popup top 100, pointer y 150, scale 1.25 gives 40, inside row 1
  // when rows start at 4 and 36. Only y is needed, since rows span the full width and LevelAt has
  // already found the popup.
  int32_t row = at.panel->RowAt((screen.y - rect.y) / scale);
  return row >= 0 && (*at.items)[row].Selectable() ? row : -1;
}

void MenuSession::OnPointer(const ScreenPointerEvent& e) {
  // Held because Retire fires onClosed, which may drop the last other reference to the session.
  auto keepAlive = shared_from_this();
  int32_t level = LevelAt(e.position);
  switch (e.kind) {
    case ScreenPointerEvent::Kind::Move: {
      if (level < 0) return;
      int32_t row = SelectableRowAt(level, e.position);
      // Only a change reaches HotChanged, so moving within one row does not restart the hover
      // timer.
      if (row != levels_[level].panel->hot()) HotChanged(level, row, true);
      return;
    }
    case ScreenPointerEvent::Kind::Down:
      // A press inside a level does nothing; choosing waits for the release.
      if (level < 0) Retire();
      return;
    case ScreenPointerEvent::Kind::Up:
      // Only a left release over a selectable row invokes; any other release leaves the menu open.
      if (level >= 0 && e.button == PointerButton::Left) {
        int32_t row = SelectableRowAt(level, e.position);
        if (row >= 0) Invoke(level, row);
      }
      return;
    case ScreenPointerEvent::Kind::CaptureLost: Retire(); return;
    case ScreenPointerEvent::Kind::Wheel: return;
  }
}

int32_t MenuSession::NextSelectable(int32_t level, int32_t from, int32_t step) const {
  const std::vector<MenuItem>& items = *levels_[level].items;
  int32_t n = int32_t(items.size());
  if (n == 0) return -1;
  // A start out of range is put just outside the list, so the first step lands on row 0 for +1 or
  // the last row for -1.
  if (from < 0 || from >= n) from = step > 0 ? -1 : n;
  for (int32_t i = 1; i <= n; ++i) {
    // The double modulo keeps negative steps in range: n 4, from 0, step -1 gives 3. Each row is
    // visited once, the start itself last; with One, separator, Two, disabled, a step of +1 from 2
    // skips 3 and returns 0.
    int32_t index = ((from + step * i) % n + n) % n;
    if (items[index].Selectable()) return index;
  }
  return -1;
}

void MenuSession::MoveHot(int32_t level, int32_t from, int32_t step) {
  int32_t next = NextSelectable(level, from, step);
  // With no selectable row the hot row stays as it is.
  if (next >= 0) HotChanged(level, next, false);
}

void MenuSession::AccessKeyPressed(char16_t key) {
  // Only the deepest level answers access keys.
  int32_t level = LevelCount() - 1;
  const std::vector<MenuItem>& items = *levels_[level].items;
  std::vector<int32_t> matches;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].Selectable() && ParseMnemonic(items[i].text).key == key) matches.push_back(int32_t(i));
  }
  if (matches.empty()) return;
  // A single match acts at once: a submenu opens with its first row hot, anything else is invoked;
  // Invoke alone would open a submenu with no hot row.
  if (matches.size() == 1) {
    HotChanged(level, matches[0], false);
    if (items[matches[0]].kind == MenuItemKind::Submenu) {
      OpenSubmenu(level, matches[0], true);
    } else {
      Invoke(level, matches[0]);
    }
    return;
  }
  // Several matches only move the hot row to the first match after it, wrapping: matches 1 and 2
  // with hot 0 give 1, then 2, then 1 again.
  int32_t hot = levels_[level].panel->hot();
  int32_t next = matches[0];
  for (int32_t m : matches) {
    if (m > hot) {
      next = m;
      break;
    }
  }
  HotChanged(level, next, false);
}

bool MenuSession::OnKeyDown(const KeyEvent& e) {
  // With no level the key is left unhandled.
  if (levels_.empty()) return false;
  auto keepAlive = shared_from_this();
  int32_t deepest = LevelCount() - 1;
  int32_t hot = levels_[deepest].panel->hot();
  const std::vector<MenuItem>& items = *levels_[deepest].items;
  // hot is -1 when nothing is hot; Enter is then consumed without effect.
  bool hotSubmenu = hot >= 0 && items[hot].kind == MenuItemKind::Submenu;
  switch (e.key) {
    case Key::Enter:
    case Key::Space:
      if (hotSubmenu) {
        OpenSubmenu(deepest, hot, true);
      } else if (hot >= 0) {
        Invoke(deepest, hot);
      }
      return true;
    case Key::Up: MoveHot(deepest, hot, -1); return true;
    case Key::Down: MoveHot(deepest, hot, 1); return true;
    // Home and End start from -1, which NextSelectable treats as before the first or after the
    // last row.
    case Key::Home: MoveHot(deepest, -1, 1); return true;
    case Key::End: MoveHot(deepest, -1, -1); return true;
    case Key::Right:
      if (hotSubmenu) {
        OpenSubmenu(deepest, hot, true);
      } else if (deepest == 0 && callbacks_.onNavigate) {
        auto navigate = callbacks_.onNavigate;
        navigate(1);
      }
      return true;
    case Key::Left:
      if (deepest > 0) {
        // The parent row stays hot, since closing a level leaves the parent panel's hot row
        // untouched.
        CloseFrom(deepest);
      } else if (callbacks_.onNavigate) {
        auto navigate = callbacks_.onNavigate;
        navigate(-1);
      }
      return true;
    // At the first level this is CloseFrom(0), which retires the whole menu.
    case Key::Escape: CloseFrom(deepest); return true;
    case Key::Tab:
    case Key::Alt:
    case kF10: Retire(); return true;
    case kShift:
    // Shift and Ctrl are the only keys left unhandled, so they reach the owner.
    case kCtrl: return false;
    default: break;
  }
  bool letter = e.key >= 'A' && e.key <= 'Z';
  bool digit = e.key >= '0' && e.key <= '9';
  // Letters and digits without Ctrl are access keys; every other key is consumed, so nothing
  // reaches the owner's tree while the menu is open.
  if ((letter || digit) && !(e.modifiers & Modifier::Ctrl)) AccessKeyPressed(char16_t(e.key));
  return true;
}

}  // namespace Corvan::Widget::Input
