/*
 * Implements the widget tree. Parents own their children through unique_ptr, and attaching or
 * detaching a host runs through a whole subtree. Layout is two cached passes. Measure turns a
 * constraint, margins, explicit size and min/max into desiredSize_. Arrange turns that desired
 * size and the alignments into position_ and size_ inside a parent slot. Invalidation clears
 * measureValid_ on every ancestor and asks the host for a layout. Paint, hit testing, state
 * setters and host services read or update the same flags and the host_ pointer, and do nothing
 * host-related while host_ is null.
 */
#include "widget/widget.h"

#include <algorithm>
#include <atomic>

#include "widget/accessibility.h"
#include "widget/animated_value.h"
#include "widget/host.h"

namespace Corvan::Widget {

namespace {

// Link serials start at 1, and each new link takes the next value.
std::atomic<uint32_t> nextLinkSerial{1};

// Pre-order walk: this widget's link comes first, then each child's subtree in child order.
// Calling Link creates a link for any widget that has none yet.
void CollectLinks(Widget* w, std::vector<std::shared_ptr<WidgetLink>>& out) {
  out.push_back(w->Link());
  for (size_t i = 0; i < w->ChildCount(); ++i) CollectLinks(w->ChildAt(i), out);
}

}  // namespace

Widget::Widget() = default;

// The link is cleared first so outside holders see null. In a base destructor derived overrides no
// longer run, so the host is dropped without OnDetached. Animations lose their back pointer. The
// children are destroyed after this body, with host_ already null.
Widget::~Widget() {
  if (link_) link_->widget = nullptr;
  if (host_) DetachForDestruction();
  for (AnimatedValue* a : animations_) a->widget_ = nullptr;
}

std::u16string Widget::AccessKeyText() const {
  char16_t key = AccessKey();
  // A zero key means no mnemonic, so no "Alt+" text is produced.
  if (!key) return {};
  std::u16string text = u"Alt+";
  text.push_back(key);
  return text;
}

// ---- Tree ----

Widget* Widget::InsertChild(size_t index, std::unique_ptr<Widget> child) {
  if (!child || child->parent_) return nullptr;
  Widget* raw = child.get();
  raw->parent_ = this;
  // The index is clamped, so an index past the end appends. For example, 99 with three children
  // becomes position 3.
  children_.insert(children_.begin() + std::min(index, children_.size()), std::move(child));
  // Only an attached parent attaches the child. Attach resets focus and pointer flags through the
  // child's whole subtree.
  if (host_ && raw->host_ != host_) raw->Attach(host_);
  InvalidateMeasure();
  if (host_) host_->RaiseAccessibilityEvent(this, AccessEvent::StructureChanged);
  return raw;
}

std::unique_ptr<Widget> Widget::RemoveChild(Widget* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Ownership is taken before erase, because erasing the vector slot would otherwise destroy the
  // child.
  std::unique_ptr<Widget> owned = std::move(*it);
  children_.erase(it);
  // Detached while its parent link still leads up the tree, so the host can clear
  // state (the hover chain) held by its former ancestors.
  if (owned->host_) owned->Detach();
  // Cleared after Detach, because Detach relies on the parent chain still being intact.
  owned->parent_ = nullptr;
  InvalidateMeasure();
  if (host_) host_->RaiseAccessibilityEvent(this, AccessEvent::StructureChanged);
  return owned;
}

void Widget::ClearChildren() {
  while (!children_.empty()) RemoveChild(children_.back().get());
}

bool Widget::IsAncestorOf(const Widget* other) const {
  // The walk starts at other's parent, so a widget is not its own ancestor, and a null other gives
  // false.
  for (const Widget* w = other ? other->parent_ : nullptr; w; w = w->parent_) {
    if (w == this) return true;
  }
  return false;
}

void Widget::Attach(Host* host) {
  host_ = host;
  focused_ = false;
  // The flag lets a widget being moved between parents keep its hover and press state.
  if (!keepPointerState_) {
    hovered_ = false;
    pressed_ = false;
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Attach(host);
  // Each child's OnAttached runs before this widget's, because the children are attached first.
  OnAttached();
}

void Widget::Detach() {
  // host_ must be non-null here. Animations stop while the host is still reachable.
  for (size_t i = 0; i < animations_.size(); ++i) animations_[i]->Stop();
  host_->WidgetRemoved(this, true);
  host_ = nullptr;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->host_) children_[i]->Detach();
  }
  // Children detach first, so OnDetached runs bottom-up, deepest widget first.
  OnDetached();
}

// Same order as Detach minus OnDetached, because derived overrides must not run during
// destruction.
void Widget::DetachForDestruction() {
  for (AnimatedValue* a : animations_) a->Stop();
  host_->WidgetRemoved(this, true);
  host_ = nullptr;
  for (auto& child : children_) {
    if (child->host_) child->DetachForDestruction();
  }
}

// ---- Size and placement ----

void Widget::SetSizeField(float& field, float value) {
  // No equality check is made, so every call invalidates, even with an unchanged value.
  field = value;
  InvalidateMeasure();
}
void Widget::SetWidth(float v) { SetSizeField(width_, v); }
void Widget::SetHeight(float v) { SetSizeField(height_, v); }
void Widget::SetMinWidth(float v) { SetSizeField(minWidth_, v); }
void Widget::SetMinHeight(float v) { SetSizeField(minHeight_, v); }
void Widget::SetMaxWidth(float v) { SetSizeField(maxWidth_, v); }
void Widget::SetMaxHeight(float v) { SetSizeField(maxHeight_, v); }

void Widget::SetMargin(Thickness margin) {
  margin_ = margin;
  InvalidateMeasure();
}

void Widget::SetHorizontalAlignment(Alignment a) {
  horizontalAlignment_ = a;
  InvalidateMeasure();
}

void Widget::SetVerticalAlignment(Alignment a) {
  verticalAlignment_ = a;
  InvalidateMeasure();
}

// A maximum below the minimum acts as the minimum.
float Widget::Clamped(float v, float lo, float hi) const {
  // For example, lo 40 and hi 20 give top 40, so 30 clamps to 40.
  float top = std::max(lo, hi);
  if (v < lo) return lo;
  if (v > top) return top;
  return v;
}

Size Widget::Measure(Size available) {
  if (!visible_) {
    // A hidden widget measures as zero but still caches the constraint and is marked valid.
    desiredSize_ = {};
    lastConstraint_ = available;
    measureValid_ = true;
    return {};
  }
  if (measureValid_ && available == lastConstraint_) return desiredSize_;
  lastConstraint_ = available;
  float marginX = margin_.left + margin_.right;
  float marginY = margin_.top + margin_.bottom;
  Size inner = {std::max(0.0f, available.width - marginX), std::max(0.0f, available.height - marginY)};
  // NaN means automatic. An explicit size replaces the available size before the min/max clamp.
  if (!std::isnan(width_)) inner.width = width_;
  if (!std::isnan(height_)) inner.height = height_;
  inner.width = Clamped(inner.width, minWidth_, maxWidth_);
  inner.height = Clamped(inner.height, minHeight_, maxHeight_);
  Size result = MeasureOverride(inner);
  // An explicit size is reported unclamped. Only automatic sizes go through min/max.
  result.width = std::isnan(width_) ? Clamped(result.width, minWidth_, maxWidth_) : width_;
  result.height = std::isnan(height_) ? Clamped(result.height, minHeight_, maxHeight_) : height_;
  // Margins are added back, so parents see the outer size.
  desiredSize_ = {result.width + marginX, result.height + marginY};
  measureValid_ = true;
  // A fresh measure forces the next Arrange to run again.
  arrangeValid_ = false;
  return desiredSize_;
}

void Widget::Arrange(Rect slot) {
  // A hidden widget keeps its old position and size and does not arrange its children.
  if (!visible_) {
    lastSlot_ = slot;
    arrangeValid_ = true;
    return;
  }
  if (arrangeValid_ && measureValid_ && slot == lastSlot_) return;
  lastSlot_ = slot;
  float marginX = margin_.left + margin_.right;
  float marginY = margin_.top + margin_.bottom;
  Size avail = {std::max(0.0f, slot.width - marginX), std::max(0.0f, slot.height - marginY)};
  // When aligned or explicitly sized, the widget gets its desired size capped to [0, available]. A
  // stretched automatic size takes everything available.
  auto extent = [](Alignment a, float explicitSize, float desired, float available) {
    if (a != Alignment::Stretch || !std::isnan(explicitSize)) return std::min(std::max(0.0f, desired), available);
    return available;
  };
  // For example, Center with 80 available and 30 used gives 25. Start and Stretch both give 0.
  auto offset = [](Alignment a, float available, float used) {
    if (a == Alignment::End) return available - used;
    if (a == Alignment::Center) return (available - used) * 0.5f;
    return 0.0f;
  };
  // desiredSize_ includes the margins, so they are subtracted back out.
  float w = extent(horizontalAlignment_, width_, desiredSize_.width - marginX, avail.width);
  float h = extent(verticalAlignment_, height_, desiredSize_.height - marginY, avail.height);
  // Applied after extent, so a minimum can exceed the slot.
  w = Clamped(w, minWidth_, maxWidth_);
  h = Clamped(h, minHeight_, maxHeight_);
  position_ = {slot.x + margin_.left + offset(horizontalAlignment_, avail.width, w),
               slot.y + margin_.top + offset(verticalAlignment_, avail.height, h)};
  size_ = {w, h};
  // The final size is passed on. Children are then arranged relative to this widget's origin.
  ArrangeOverride(size_);
  arrangeValid_ = true;
  InvalidateVisual();
}

Size Widget::MeasureOverride(Size available) {
  Size result;
  for (auto& child : children_) {
    Size d = child->Measure(available);
    result.width = std::max(result.width, d.width);
    result.height = std::max(result.height, d.height);
  }
  return result;
}

void Widget::ArrangeOverride(Size final) {
  for (auto& child : children_) child->Arrange({0, 0, final.width, final.height});
}

void Widget::Paint(Canvas& canvas) {
  // Zero opacity skips the whole subtree, children included.
  if (!visible_ || opacity_ <= 0) return;
  // The transform is pushed first, so the clip below is in local coordinates. The pops run in
  // reverse push order.
  canvas.PushTransform(Matrix::Translation(position_.x, position_.y));
  bool layer = opacity_ < 1;
  bool clip = clipToBounds_;
  if (layer) canvas.PushOpacity(opacity_);
  if (clip) canvas.PushClip(Bounds());
  OnRender(canvas);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Paint(canvas);
  OnRenderOverlay(canvas);
  if (clip) canvas.PopClip();
  if (layer) canvas.PopOpacity();
  canvas.PopTransform();
}

Widget* Widget::HitTest(Point local) {
  // Points outside this widget's own bounds never reach its children, even when those children
  // extend past it.
  if (!visible_ || !Bounds().Contains(local)) return nullptr;
  // Reverse order makes the last-painted (topmost) child win.
  for (size_t i = children_.size(); i-- > 0;) {
    Widget* child = children_[i].get();
    if (Widget* hit = child->HitTest(local - child->position_)) return hit;
  }
  // A widget that is not hit-test visible still lets its children be hit, but is never returned
  // itself.
  return IsHitTestVisible() ? this : nullptr;
}

void Widget::InvalidateMeasure() {
  // Every ancestor is marked, even when it is already invalid.
  for (Widget* w = this; w; w = w->parent_) w->measureValid_ = false;
  if (host_) host_->RequestLayout();
}

void Widget::InvalidateVisual() {
  if (host_) host_->RequestFrame();
}

// ---- State ----

void Widget::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // The host is told while the widget is still visible.
  if (!visible && host_) host_->WidgetHidden(this);
  visible_ = visible;
  InvalidateMeasure();
  if (!host_) return;
  host_->RequestFrame();
  if (parent_) host_->RaiseAccessibilityEvent(parent_, AccessEvent::StructureChanged);
}

void Widget::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Host* host = host_;
  // A notified widget may tear the host down; alive reports this afterwards.
  std::shared_ptr<bool> alive = host ? host->alive_ : nullptr;
  // Links, because a notified widget may remove or destroy others of the subtree.
  std::vector<std::shared_ptr<WidgetLink>> subtree;
  CollectLinks(this, subtree);
  if (!enabled && host) host->WidgetDisabled(this);
  for (auto& link : subtree) {
    // Stops as soon as the host has died during a callback.
    if (alive && !*alive) return;
    // Skips widgets that have been destroyed or moved to another host.
    if (link->widget && link->widget->host_ == host) link->widget->OnVisualStateChanged();
  }
  // subtree.front() is this widget's own link, so a widget destroyed during notification stops
  // here.
  if (!host || !*alive || !subtree.front()->widget) return;
  host->RequestFrame();
  host->RaiseAccessibilityEvent(this, AccessEvent::EnabledChanged);
}

bool Widget::IsVisibleInTree() const {
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->visible_) return false;
  }
  return true;
}

bool Widget::IsEnabledInTree() const {
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->enabled_) return false;
  }
  return true;
}

// A forced visual shows regardless of focus. Otherwise the widget must be focused and the host's
// focus-visible state must be on.
bool Widget::ShowsFocusVisual() const { return focusVisualForced_ || (focused_ && host_ && host_->focusVisible()); }

void Widget::SetFocusVisualForced(bool forced) {
  focusVisualForced_ = forced;
  InvalidateVisual();
}

void Widget::SetClipToBounds(bool clip) {
  clipToBounds_ = clip;
  InvalidateVisual();
}

void Widget::SetOpacity(float opacity) {
  opacity_ = opacity;
  InvalidateVisual();
}

void Widget::SetName(std::u16string name) {
  if (name == name_) return;
  name_ = std::move(name);
  if (host_) host_->RaiseAccessibilityEvent(this, AccessEvent::NameChanged);
}

std::shared_ptr<WidgetLink> Widget::Link() {
  // Created lazily. Later calls return the same shared object.
  if (!link_) link_ = std::make_shared<WidgetLink>(WidgetLink{this, nextLinkSerial++});
  return link_;
}

// ---- Host services ----

bool Widget::Focus(FocusReason reason) { return host_ && host_->SetFocus(this, reason); }

void Widget::CapturePointer() {
  if (!host_) return;
  Widget* previous = host_->capture_;
  if (previous == this) return;
  host_->capture_ = this;
  // A widget taking capture from another tells the previous holder. Platform capture is requested
  // only when no widget held it.
  if (previous) {
    previous->OnCaptureLost();
  } else {
    host_->SetPointerCapture(true);
  }
}

void Widget::ReleasePointerCapture() {
  if (!host_ || host_->capture_ != this) return;
  // Capture is cleared before OnCaptureLost, so the handler already sees HasCapture false.
  host_->capture_ = nullptr;
  host_->SetPointerCapture(false);
  OnCaptureLost();
}

bool Widget::HasCapture() const { return host_ && host_->capture_ == this; }

uint64_t Widget::SetTimer(double seconds, std::function<void()> callback, bool repeat) {
  return host_ ? host_->SetTimer(this, seconds, std::move(callback), repeat) : 0;
}

void Widget::KillTimer(uint64_t id) {
  if (host_) host_->KillTimer(id);
}

Point Widget::LocalToWindow(Point p) const {
  // The positions of this widget and every ancestor, including the root, are summed. For example,
  // a child at (30,40) maps (1,2) to (31,42).
  for (const Widget* w = this; w; w = w->parent_) p = p + w->position_;
  return p;
}

Point Widget::WindowToLocal(Point p) const {
  for (const Widget* w = this; w; w = w->parent_) p = p - w->position_;
  return p;
}

Rect Widget::ScreenBounds() const {
  // The two corners are converted separately, and the size is their difference.
  Point a = LocalToWindow({0, 0});
  Point b = LocalToWindow({size_.width, size_.height});
  if (host_) {
    a = host_->ToScreen(a);
    b = host_->ToScreen(b);
  }
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

const Theme& Widget::CurrentTheme() const { return host_ ? host_->theme() : DefaultTheme(); }

}  // namespace Corvan::Widget
