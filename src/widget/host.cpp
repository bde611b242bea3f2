/*
 * Routes window input into the widget tree and keeps each window's interaction state: hover,
 * pointer capture, the pressed widget, focus, access-key cues, tooltips, timers and frame
 * requests. Every entry point copies alive_ and tests it after each call into widget code, because
 * a handler may destroy the host. WidgetLink handles taken before a call show whether the widget
 * was destroyed, or moved to another host, in the meantime. Pointer events start at the capture
 * holder or the hit widget. Keys, characters and IME start at the focused widget or root once the
 * input router declines them. Both climb parents through Bubble.
 */
#include "widget/host.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/application.h"
#include "widget/mnemonic.h"

namespace Corvan::Widget {

namespace {

using LinkChain = std::vector<std::shared_ptr<WidgetLink>>;

// `w` and its ancestors, deepest first.
LinkChain ChainOf(Widget* w) {
  LinkChain chain;
  // Links are gathered before any handler runs. A loop over the chain can then see a widget that
  // an earlier handler destroyed, because its link->widget is null.
  for (; w; w = w->parent()) chain.push_back(w->Link());
  return chain;
}

// True when w is deepest itself or one of its ancestors; a null w is never in a chain. UpdateHover
// uses it to keep hover on widgets shared by the old and new chains.
bool InChain(const Widget* w, Widget* deepest) { return w && (w == deepest || w->IsAncestorOf(deepest)); }

// The deepest visible widget containing `local`, ignoring IsHitTestVisible.
Widget* DeepestVisibleAt(Widget* w, Point local) {
  // A hidden widget hides its whole subtree from this search. Children are tried from last to
  // first, so of overlapping children the later one wins. Each recursion shifts the point into the
  // child's coordinates. A widget none of whose children contain the point is itself the answer.
  if (!w->visible() || !w->Bounds().Contains(local)) return nullptr;
  for (size_t i = w->ChildCount(); i-- > 0;) {
    Widget* child = w->ChildAt(i);
    if (Widget* hit = DeepestVisibleAt(child, local - child->position())) return hit;
  }
  return w;
}

}  // namespace

// A null router falls back to the application's input router. The animator's wake requests a
// frame, so starting an animation is enough to get frames flowing.
Host::Host(Clock clock, InputRouter* router)
    : animator_(std::move(clock)),
      router_(router ? router : &Application::Instance().inputRouter()),
      hostLink_(std::make_shared<HostLink>(HostLink{this})),
      alive_(std::make_shared<bool>(true)) {
  animator_.SetWake([this] { RequestFrame(); });
}

Host::~Host() {
  // destroying_ is set first, so removal callbacks reached while the tree is torn down skip
  // platform capture calls, window focus notifications and frame requests. alive_ goes false so
  // any routing loop still on the stack stops. The host link is cleared before the root goes, so
  // anything reaching the host through the link during teardown finds null.
  destroying_ = true;
  *alive_ = false;
  hostLink_->host = nullptr;
  root_.reset();
  timers_.Clear();
}

void Host::ForEachWidget(Widget* w, const std::function<void(Widget*)>& f) {
  if (!w) return;
  // Pre-order: f sees a widget before its children.
  f(w);
  for (size_t i = 0; i < w->children_.size(); ++i) ForEachWidget(w->children_[i].get(), f);
}

// ---- Routing helpers ----

template <class Call>
Host::Handled Host::Bubble(Widget* start, const std::shared_ptr<bool>& alive, Call&& call) {
  Widget* w = start;
  while (w) {
    // Disabled widgets are passed over, but their parents still get the event.
    if (!w->IsEnabledInTree()) {
      w = w->parent_;
      continue;
    }
    // The link is taken before the call because the handler may destroy w. Afterwards self is null
    // if it did, and a widget now in another host counts as gone too.
    std::shared_ptr<WidgetLink> link = w->Link();
    bool handled = call(w);
    if (!*alive) return {};
    Widget* self = link->widget;
    bool stillHere = self && self->host_ == this;
    // A handled event reports the widget for capture and press only if it is still here. An
    // unhandled one from a widget that left stops the walk, so its former ancestors are not asked.
    // Climbing from self->parent_ after the call follows wherever the handler left it.
    if (handled) return {true, stillHere ? self : nullptr};
    if (!stillHere) return {};
    w = self->parent_;
  }
  return {};
}

template <class Event>
Host::Handled Host::BubbleAt(Widget* start, const std::shared_ptr<bool>& alive, bool (Widget::*handler)(const Event&),
                             const Event& e) {
  // The window position is read once, and each receiver gets its own copy converted with
  // WindowToLocal. For example, a press at window (20,20) reaches a button whose window origin is
  // (15,15) as (5,5), and its panel at (10,10) as (10,10).
  Point window = e.position;
  return Bubble(start, alive, [&](Widget* w) {
    Event local = e;
    local.position = w->WindowToLocal(window);
    return (w->*handler)(local);
  });
}

// Null without a root; otherwise the point is put into root coordinates and the tree's own HitTest
// picks the widget.
Widget* Host::HitTestWindow(Point p) const { return root_ ? root_->HitTest(root_->WindowToLocal(p)) : nullptr; }

// ---- Pointer ----

bool Host::PointerMove(const PointerEvent& e) {
  auto alive = alive_;
  lastPointer_ = e.position;
  // Hover is brought up to date before routing, so a widget entered by this move hears enter
  // before move. While captured, moves go to the holder even far outside it.
  UpdateHover(e);
  if (!*alive) return false;
  Handled h = BubbleAt(capture_ ? capture_ : hovered_, alive, &Widget::OnPointerMove, e);
  return *alive && h.handled;
}

bool Host::PointerDown(const PointerEvent& e) {
  auto alive = alive_;
  lastPointer_ = e.position;
  // A press cancels the tooltip and hides the access-key cues before anything else.
  CancelTooltip();
  ClearAccessKeys();
  UpdateHover(e);
  if (!*alive) return false;
  // Pointer focus goes to the nearest focusable, visible, enabled widget from the hovered one
  // upward. The Pointer reason means no focus visual appears, so a press on a plain child of a
  // text field focuses the field quietly.
  for (Widget* w = hovered_; w; w = w->parent_) {
    if (w->IsFocusable() && w->IsVisibleInTree() && w->IsEnabledInTree()) {
      SetFocus(w, FocusReason::Pointer);
      if (!*alive) return false;
      break;
    }
  }
  Handled h = BubbleAt(capture_ ? capture_ : hovered_, alive, &Widget::OnPointerDown, e);
  if (!*alive) return false;
  // Only the handling widget, and only one that still exists, takes capture and becomes pressed;
  // an existing capture is kept as it is.
  if (h.widget) {
    if (!capture_) {
      capture_ = h.widget;
      SetPointerCapture(true);
    }
    Widget* previous = pressedWidget_;
    pressedWidget_ = h.widget;
    // The old pressed widget is cleared first, and its handler may change pressedWidget_, so the
    // new one is flagged only if it is still the pressed widget.
    if (previous && previous != h.widget) SetPressedFlag(previous, false);
    if (*alive && pressedWidget_ == h.widget) SetPressedFlag(h.widget, true);
  }
  return *alive && h.handled;
}

bool Host::PointerUp(const PointerEvent& e) {
  auto alive = alive_;
  lastPointer_ = e.position;
  // Without capture the release goes to whatever is under the pointer now.
  Widget* start = capture_ ? capture_ : HitTestWindow(e.position);
  Handled h = BubbleAt(start, alive, &Widget::OnPointerUp, e);
  if (!*alive) return false;
  // The press ends before capture is released. Hover is then recomputed, because the pointer may
  // have left the captured widget while it was held.
  if (Widget* pressed = pressedWidget_) {
    pressedWidget_ = nullptr;
    SetPressedFlag(pressed, false);
    if (!*alive) return false;
  }
  if (capture_) {
    LoseCapture(true);
    if (!*alive) return false;
  }
  UpdateHover(e);
  return *alive && h.handled;
}

bool Host::Wheel(const WheelEvent& e) {
  auto alive = alive_;
  lastPointer_ = e.position;
  CancelTooltip();
  Widget* target = capture_ ? capture_ : HitTestWindow(e.position);
  // When hit testing finds nothing, for example under widgets made hit-test invisible, the wheel
  // still goes to the deepest visible widget under the point.
  if (!target && root_) target = DeepestVisibleAt(root_.get(), root_->WindowToLocal(e.position));
  Handled h = BubbleAt(target, alive, &Widget::OnWheel, e);
  return *alive && h.handled;
}

void Host::PointerLeave() {
  // Leaving the window is ignored while a widget holds capture, since moves keep coming to it.
  if (capture_) return;
  auto alive = alive_;
  LinkChain chain = ChainOf(hovered_);
  // hovered_ is cleared before any leave handler runs; the chain is told deepest first.
  hovered_ = nullptr;
  for (auto& link : chain) {
    Widget* w = link->widget;
    if (w && w->host_ == this && w->hovered_) SetHoveredFlag(w, false, nullptr);
    if (!*alive) return;
  }
  CancelTooltip();
}

void Host::CaptureLost() {
  auto alive = alive_;
  // The platform has already taken capture away, so unlike LoseCapture no SetPointerCapture(false)
  // is issued. The holder is told last, and only if it survived the press being cleared and still
  // belongs here.
  std::shared_ptr<WidgetLink> holder = capture_ ? capture_->Link() : nullptr;
  capture_ = nullptr;
  if (Widget* pressed = pressedWidget_) {
    pressedWidget_ = nullptr;
    SetPressedFlag(pressed, false);
    if (!*alive) return;
  }
  if (holder && holder->widget && holder->widget->host_ == this) holder->widget->OnCaptureLost();
}

void Host::LoseCapture(bool releasePlatform) {
  // capture_ is cleared before the holder hears OnCaptureLost, so the holder already sees itself
  // without capture. During destruction the platform is not called.
  Widget* holder = capture_;
  capture_ = nullptr;
  if (releasePlatform && !destroying_) SetPointerCapture(false);
  if (holder) holder->OnCaptureLost();
}

void Host::UpdateHover(const PointerEvent& e) {
  auto alive = alive_;
  // Hits lastPointer_, which every caller has just set to the event position.
  Widget* hit = HitTestWindow(lastPointer_);
  if (hit != hovered_) {
    LinkChain oldChain = ChainOf(hovered_);
    LinkChain newChain = ChainOf(hit);
    hovered_ = hit;
    // Widgets leave only if they are not also in the new hovered chain, and enter only if not
    // already hovered; leaves run before enters. Moving between sibling children a and b of a
    // panel sends a leave and b enter, while panel and root stay hovered.
    for (auto& link : oldChain) {
      Widget* w = link->widget;
      if (w && w->host_ == this && w->hovered_ && !InChain(w, hovered_)) SetHoveredFlag(w, false, nullptr);
      if (!*alive) return;
    }
    for (auto& link : newChain) {
      Widget* w = link->widget;
      if (w && w->host_ == this && !w->hovered_) SetHoveredFlag(w, true, &e);
      if (!*alive) return;
    }
  } else if (tooltips_.Shown()) {
    return;
  }
  CancelTooltip();
  ArmTooltip();
}

void Host::SetHoveredFlag(Widget* w, bool hovered, const PointerEvent* e) {
  auto alive = alive_;
  auto link = w->Link();
  w->hovered_ = hovered;
  if (hovered) {
    // Enter gets the position in w's coordinates; leave gets none. The visual-state change and
    // frame follow only if the handler left both the host and w alive.
    PointerEvent local = *e;
    local.position = w->WindowToLocal(e->position);
    w->OnPointerEnter(local);
  } else {
    w->OnPointerLeave();
  }
  if (!*alive || !link->widget) return;
  link->widget->OnVisualStateChanged();
  if (*alive) RequestFrame();
}

void Host::SetPressedFlag(Widget* w, bool pressed) {
  auto alive = alive_;
  // Sets the flag directly, then tells the widget and asks for a frame only while the host lives.
  w->pressed_ = pressed;
  w->OnVisualStateChanged();
  if (*alive) RequestFrame();
}

// ---- Keys and characters ----

bool Host::KeyDown(const KeyEvent& e) {
  auto alive = alive_;
  // The input router sees the key first and consumes it by returning true.
  if (router_->KeyDown(e)) return true;
  if (!*alive) return false;
  CancelTooltip();
  // Alt alone shows the access-key cues and is not routed to widgets. If the focused widget claims
  // Alt for itself, Alt bubbles like any other key.
  if (e.key == Key::Alt && (!focused_ || !focused_->CapturesAltKey())) {
    if (!accessKeysShown_) {
      accessKeysShown_ = true;
      RequestFrame();
    }
    return false;
  }
  // Escape hides the cues and still bubbles.
  if (e.key == Key::Escape) ClearAccessKeys();
  Handled h = Bubble(KeyTarget(), alive, [&](Widget* w) { return w->OnKeyDown(e); });
  if (!*alive) return false;
  if (h.handled) return true;
  // Tab and Shift+Tab without Ctrl or Alt are reported handled even when no widget can take focus.
  if (!(e.modifiers & (Modifier::Ctrl | Modifier::Alt))) {
    if (e.key == Key::Tab) {
      MoveFocus(!(e.modifiers & Modifier::Shift));
      return true;
    }
    // Relies on Left through Down being consecutive key codes. Shift with an arrow does not move
    // focus, and an arrow outside any arrow group falls through to the window.
    bool arrow = e.key >= Key::Left && e.key <= Key::Down;
    if (arrow && !(e.modifiers & Modifier::Shift) && MoveFocusInArrowGroup(e.key)) return true;
    if (!*alive) return false;
  }
  return OnUnhandledKey(e);
}

bool Host::KeyUp(const KeyEvent& e) {
  auto alive = alive_;
  if (router_->KeyUp(e)) return true;
  if (!*alive) return false;
  Handled h = Bubble(KeyTarget(), alive, [&](Widget* w) { return w->OnKeyUp(e); });
  return *alive && h.handled;
}

bool Host::Ime(const ImeEvent& e) {
  auto alive = alive_;
  if (router_->Ime(e)) return true;
  if (!*alive) return false;
  Handled h = Bubble(KeyTarget(), alive, [&](Widget* w) { return w->OnIme(e); });
  return *alive && h.handled;
}

bool Host::Char(const CharEvent& e) {
  auto alive = alive_;
  if (router_->Char(e)) return true;
  if (!*alive) return false;
  // Ordinary characters bubble from the focused widget; system characters are treated as access
  // keys.
  if (!e.system) {
    Handled h = Bubble(KeyTarget(), alive, [&](Widget* w) { return w->OnChar(e); });
    return *alive && h.handled;
  }
  // A focused widget claiming Alt swallows every system character, so no access key fires.
  if (focused_ && focused_->CapturesAltKey()) return true;
  // Code points outside 1 to 0xFFFF are refused because access keys are compared as char16_t.
  if (!root_ || e.codePoint < 1 || e.codePoint > 0xFFFF) return false;
  return RouteAccessKey(e.codePoint);
}

bool Host::RouteAccessKey(char32_t codePoint) {
  // UpperCaseKey folds case, so both n and N match a widget whose key is N. The collection is
  // pre-order and skips hidden or disabled widgets together with their subtrees.
  char16_t key = UpperCaseKey(char16_t(codePoint));
  std::vector<Widget*> matches;
  std::function<void(Widget*)> collect = [&](Widget* w) {
    if (!w->visible_ || !w->enabled_) return;
    if (w->AccessKey() == key) matches.push_back(w);
    for (size_t i = 0; i < w->children_.size(); ++i) collect(w->children_[i].get());
  };
  collect(root_.get());
  if (matches.empty()) return false;
  // A widget that handed focus on (a label focusing its target) stays the current
  // one while that focus lasts, so repeated presses walk through every match.
  Widget* current = focused_;
  if (focused_ && lastAccessKeyWidget_ && lastAccessKeyWidget_->widget && focusAfterAccessKey_ &&
      focusAfterAccessKey_->widget == focused_) {
    current = lastAccessKeyWidget_->widget;
  }
  // The match after current is chosen, wrapping to the first; when current is not a match, the
  // first match is chosen. Take two labels with key N that focus field1 and field2: with field2
  // focused by label2, current is label2 and the choice wraps to label1.
  auto it = std::find(matches.begin(), matches.end(), current);
  Widget* chosen = it == matches.end() ? matches.front() : *(++it == matches.end() ? matches.begin() : it);
  // After the handler, the activated widget and the focus it produced are recorded so the next
  // press continues from them. Once any widget matched, the key counts as handled even if the host
  // is gone.
  auto alive = alive_;
  auto link = chosen->Link();
  chosen->OnAccessKey();
  if (!*alive) return true;
  lastAccessKeyWidget_ = link;
  focusAfterAccessKey_ = focused_ ? focused_->Link() : nullptr;
  return true;
}

bool Host::MoveFocusInArrowGroup(uint32_t key) {
  // The group is the nearest widget from the focused one upward that has the arrow-group flag.
  // Members are its focusable, visible, enabled widgets in pre-order, the group itself included
  // when focusable.
  Widget* group = focused_;
  while (group && !group->arrowGroup_) group = group->parent_;
  if (!group) return false;
  std::vector<Widget*> members;
  std::function<void(Widget*)> collect = [&](Widget* w) {
    if (!w->visible_ || !w->enabled_) return;
    if (w->IsFocusable()) members.push_back(w);
    for (size_t i = 0; i < w->children_.size(); ++i) collect(w->children_[i].get());
  };
  collect(group);
  auto it = std::find(members.begin(), members.end(), focused_);
  // Fewer than two members, or a focused widget not among them, lets the key fall through.
  if (members.size() < 2 || it == members.end()) return false;
  size_t n = members.size();
  size_t i = size_t(it - members.begin());
  // Left and Up move back, Right and Down forward, both wrapping; (i + n - 1) % n avoids unsigned
  // underflow. With members x, y, z and z focused (i = 2, n = 3), Right gives (2 + 1) % 3 = 0, so
  // x.
  bool back = key == Key::Left || key == Key::Up;
  return SetFocus(members[back ? (i + n - 1) % n : (i + 1) % n], FocusReason::Keyboard);
}

void Host::ClearAccessKeys() {
  if (!accessKeysShown_) return;
  accessKeysShown_ = false;
  RequestFrame();
}

// ---- Focus ----

bool Host::SetFocus(Widget* widget, FocusReason reason) {
  // Null is always accepted and clears focus.
  if (widget &&
      (widget->host_ != this || !widget->IsFocusable() || !widget->IsVisibleInTree() || !widget->IsEnabledInTree())) {
    return false;
  }
  if (widget != focused_) {
    ChangeFocus(widget, reason);
  } else if (widget && reason == FocusReason::Keyboard && !focusVisible_) {
    focusVisible_ = true;
    RequestFrame();
  }
  return true;
}

void Host::ChangeFocus(Widget* widget, FocusReason reason) {
  auto alive = alive_;
  // focused_ changes before the old widget hears OnFocusChanged(false), so its handler already
  // sees the new focus. Keyboard shows the focus visual, Pointer hides it, and other reasons leave
  // it as it was.
  Widget* old = focused_;
  focused_ = widget;
  if (reason == FocusReason::Keyboard) focusVisible_ = true;
  if (reason == FocusReason::Pointer) focusVisible_ = false;
  if (old) {
    auto link = old->Link();
    old->focused_ = false;
    old->OnFocusChanged(false);
    if (!*alive) return;
    if (link->widget && link->widget->host_ == this) link->widget->OnVisualStateChanged();
    if (!*alive) return;
    RequestFrame();
  }
  // A handler above may have moved focus on already; that change reported itself.
  if (focused_ != widget) return;
  if (widget) {
    // The chain is taken as links before handlers run. Index 0 is the widget itself, so ancestors
    // are told deepest first, and each step stops if the host died or focus moved on.
    LinkChain chain = ChainOf(widget);
    widget->focused_ = true;
    widget->OnFocusChanged(true);
    if (!*alive || focused_ != widget) return;
    widget->OnVisualStateChanged();
    if (!*alive || focused_ != widget) return;
    RequestFrame();
    for (size_t i = 1; i < chain.size(); ++i) {
      Widget* ancestor = chain[i]->widget;
      if (ancestor && ancestor->host_ == this) ancestor->OnDescendantFocused(widget);
      if (!*alive || focused_ != widget) return;
    }
  }
  // The window hears of the change, then updates text input. Accessibility reports the new widget
  // only if focus still rests on it.
  OnFocusChanged();
  if (!*alive) return;
  UpdateTextInput();
  if (*alive && widget && focused_ == widget) RaiseAccessibilityEvent(widget, AccessEvent::FocusChanged);
}

bool Host::FocusedAcceptsTextInput() const { return focused_ && focused_->AcceptsTextInput(); }

Rect Host::FocusedCaretRect() const {
  // Only the origin is converted; the size carries over. A caret at (12,3) in a field at (5,5)
  // inside a panel at (10,20) comes out at (27,28).
  if (!focused_) return {};
  Rect caret = focused_->CaretRect();
  Point origin = focused_->LocalToWindow({caret.x, caret.y});
  return {origin.x, origin.y, caret.width, caret.height};
}

void Host::MoveFocus(bool forward) {
  if (!root_) return;
  std::vector<Widget*> order;
  // A hidden or disabled widget is listed itself, but its subtree is not. Tab-stop, visibility and
  // enabled state are filtered in the loop, so a focused widget that is not a tab stop still has a
  // place to start from.
  std::function<void(Widget*)> collect = [&](Widget* w) {
    if (w->IsFocusable()) order.push_back(w);
    if (!w->visible_ || !w->enabled_) return;
    for (size_t i = 0; i < w->children_.size(); ++i) collect(w->children_[i].get());
  };
  collect(root_.get());
  int n = int(order.size());
  if (n == 0) return;
  auto it = std::find(order.begin(), order.end(), focused_);
  // b is -1 when nothing in the order is focused; forward then starts at index 0 and backward at n
  // - 1.
  int b = it == order.end() ? -1 : int(it - order.begin());
  for (int i = 1; i <= n; ++i) {
    // i runs 1 to n, so the last candidate is the focused widget itself. The backward form stays
    // non-negative: b = 0, i = 1, n = 5 gives ((-1 % 5) + 5) % 5 = 4.
    int index = b >= 0 ? (forward ? (b + i) % n : ((b - i) % n + n) % n) : (forward ? i - 1 : n - i);
    Widget* c = order[index];
    if (!c->IsTabStop() || !c->IsFocusable() || !c->IsVisibleInTree() || !c->IsEnabledInTree()) continue;
    // When the only stop is the focused widget, focus stays and only the focus visual turns on.
    if (c == focused_) {
      if (!focusVisible_) {
        focusVisible_ = true;
        RequestFrame();
      }
    } else {
      ChangeFocus(c, FocusReason::Keyboard);
    }
    return;
  }
}

// ---- Timers ----

uint64_t Host::SetTimer(Widget* owner, double seconds, std::function<void()> callback, bool repeat) {
  // Each addition or removal rearms the single platform timer for the earliest due time.
  uint64_t id = timers_.Add(owner, Now(), seconds, std::move(callback), repeat);
  RearmTimer();
  return id;
}

void Host::KillTimer(uint64_t id) {
  if (timers_.Remove(id)) RearmTimer();
}

void Host::RearmTimer() {
  // During dispatch, rearming waits until RunDueTimers finishes. An overdue timer is scheduled at
  // 0, and -1 cancels when none is left.
  if (timers_.Dispatching() || destroying_) return;
  std::optional<double> due = timers_.EarliestDue();
  ScheduleTimer(due ? std::max(0.0, *due - Now()) : -1);
}

void Host::RunDueTimers() {
  auto alive = alive_;
  // The alive flag lets the queue stop if a callback destroys the host.
  timers_.RunDue(Now(), alive);
  if (*alive) RearmTimer();
}

// ---- Frames, size, DPI, activation, theme ----

void Host::RequestLayout() {
  layoutRequested_ = true;
  RequestFrame();
}

void Host::RequestFrame() {
  // Requests collapse into one RequestRedraw until Layout clears the flag.
  if (frameRequested_) return;
  frameRequested_ = true;
  RequestRedraw();
}

void Host::Layout() {
  // Animations advance first, so their values are in place before measuring.
  animator_.Advance(animator_.Now());
  layoutRequested_ = false;
  if (root_) {
    root_->Measure(clientSize_);
    root_->Arrange({0, 0, clientSize_.width, clientSize_.height});
  }
  // The frame flag clears after arranging. While any animation runs, another redraw is requested
  // at once, so frames keep coming until the last one ends.
  frameRequested_ = false;
  if (animator_.HasRunning()) {
    frameRequested_ = true;
    RequestRedraw();
  }
}

void Host::Paint(Canvas& canvas) {
  if (root_) root_->Paint(canvas);
}

CursorKind Host::Cursor() const {
  // A disabled capture holder or hovered widget shows the arrow cursor.
  Widget* w = capture_ ? capture_ : hovered_;
  return w && w->IsEnabledInTree() ? w->Cursor() : CursorKind::Arrow;
}

Widget* Host::SetRoot(std::unique_ptr<Widget> root) {
  if (root_) {
    // The old root is detached from this host before it is destroyed at the end of this block.
    std::unique_ptr<Widget> old = std::move(root_);
    old->Detach();
  }
  root_ = std::move(root);
  if (root_) root_->Attach(this);
  RequestLayout();
  return root_.get();
}

void Host::SetClientSize(Size size) {
  // Unchanged sizes do nothing; otherwise the root's measurement is invalidated for the new space.
  if (size == clientSize_) return;
  clientSize_ = size;
  if (root_) root_->InvalidateMeasure();
  RequestLayout();
}

void Host::SetDpi(float dpi) {
  // Zero, negative and NaN values fail the dpi > 0 test. Changes under 0.01 are ignored, so 96.005
  // leaves 96 in place.
  if (!(dpi > 0) || std::fabs(dpi - dpi_) < 0.01f) return;
  dpi_ = dpi;
  ForEachWidget(root_.get(), [](Widget* w) {
    w->OnDpiChanged();
    w->InvalidateMeasure();
  });
  RequestLayout();
}

void Host::SetActive(bool active) {
  active_ = active;
  // Losing activation hides the cues and tooltip, ends the press and releases capture with the
  // platform.
  if (!active) {
    auto alive = alive_;
    ClearAccessKeys();
    CancelTooltip();
    // Deactivation ends a press as a capture loss does: the release goes elsewhere.
    if (Widget* pressed = pressedWidget_) {
      pressedWidget_ = nullptr;
      SetPressedFlag(pressed, false);
      if (!*alive) return;
    }
    if (capture_) LoseCapture(true);
    if (!*alive) return;
  }
  RequestFrame();
}

void Host::SetKeyboardCuesAlways(bool always) {
  keyboardCuesAlways_ = always;
  RequestFrame();
}

void Host::SetTheme(const Theme& theme) {
  theme_ = theme;
  // Every widget hears of the theme in pre-order before the root's measurement is invalidated.
  ForEachWidget(root_.get(), [](Widget* w) { w->OnThemeChanged(); });
  if (root_) root_->InvalidateMeasure();
  RequestLayout();
}

// ---- Removal ----

void Host::WidgetRemoved(Widget* w, bool dropTimers) {
  // Clears state without calling widget handlers. Hover flags up the chain are reset directly,
  // capture is dropped with no OnCaptureLost, and focus ends with the window told but not the
  // widget. While the host is being destroyed, no platform or window call is made.
  if (hovered_ == w) {
    for (Widget* x = w; x; x = x->parent_) x->hovered_ = false;
    hovered_ = nullptr;
  }
  if (capture_ == w) {
    capture_ = nullptr;
    if (!destroying_) SetPointerCapture(false);
  }
  if (pressedWidget_ == w) pressedWidget_ = nullptr;
  if (focused_ == w) {
    focused_ = nullptr;
    w->focused_ = false;
    if (!destroying_) {
      OnFocusChanged();
      UpdateTextInput();
    }
  }
  // Timers owned by w go only when asked, and rearming follows only if any were removed.
  if (dropTimers && timers_.RemoveOwnedBy(w)) RearmTimer();
  if (!destroying_) RequestFrame();
}

void Host::WidgetHidden(Widget* w) {
  // w drops its timers; its descendants lose only their hover, capture, press and focus.
  WidgetRemoved(w, true);
  for (size_t i = 0; i < w->children_.size(); ++i) {
    ForEachWidget(w->children_[i].get(), [this](Widget* d) { WidgetRemoved(d, false); });
  }
}

void Host::WidgetDisabled(Widget* w) {
  // The press ends without OnVisualStateChanged. Releasing capture goes through the widget, which
  // does nothing when it is not the holder.
  if (pressedWidget_ == w) {
    pressedWidget_ = nullptr;
    w->pressed_ = false;
  }
  w->ReleasePointerCapture();
}

}  // namespace Corvan::Widget
