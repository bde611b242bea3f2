// Widget: one element of the retained-mode tree.
//
// A widget owns its children (destroying a widget destroys its subtree) and knows
// the Host it is attached to, if any. Layout is two passes with caches: Measure
// reports a desired size, Arrange places the widget in a slot of its parent;
// invalidation walks upward only. Input reaches a widget through the protected
// On* handlers, which the Host calls while routing; a handler may remove or
// destroy any widget, its own included, and routing copes. Everything here runs on
// the UI thread.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "widget/accessibility.h"
#include "widget/canvas.h"
#include "widget/events.h"
#include "widget/theme.h"
#include "widget/types.h"

namespace Corvan::Widget {

class AnimatedValue;
class Host;
class Widget;

// Shared with holders that may outlive the widget (accessibility objects,
// deferred callbacks): the widget pointer is cleared when the widget is destroyed.
struct WidgetLink {
  Widget* widget = nullptr;
  uint32_t serial = 0;  // from a process-wide counter
};

// Reasons for a focus change.
enum class FocusReason : int32_t {
  Programmatic = 0,  // leaves the focus-visible state as it is
  Keyboard = 1,      // shows focus visuals
  Pointer = 2,       // hides them
};

// A read-only view of a widget's children in paint order; iterating yields the
// children themselves. Valid until the children change.
class ChildList {
 public:
  using Storage = std::vector<std::unique_ptr<Widget>>;

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Widget*;
    using difference_type = std::ptrdiff_t;
    using pointer = Widget* const*;
    using reference = Widget*;

    Iterator() = default;
    explicit Iterator(Storage::const_iterator at) : at_(at) {}
    Widget* operator*() const { return at_->get(); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++at_;
      return old;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    Storage::const_iterator at_;
  };

  explicit ChildList(const Storage& storage) : storage_(&storage) {}
  Iterator begin() const { return Iterator(storage_->begin()); }
  Iterator end() const { return Iterator(storage_->end()); }
  size_t size() const { return storage_->size(); }
  bool empty() const { return storage_->empty(); }
  Widget* operator[](size_t index) const { return (*storage_)[index].get(); }

 private:
  const Storage* storage_;
};

class Widget {
 public:
  Widget();
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // ---- Virtual operations ----
  virtual Widget* HitTest(Point local);
  virtual bool IsFocusable() const { return false; }
  virtual bool IsTabStop() const { return isTabStop_; }
  // The upper-cased mnemonic, 0 for none.
  virtual char16_t AccessKey() const { return 0; }
  virtual CursorKind Cursor() const { return CursorKind::Arrow; }
  virtual std::u16string Tooltip() const { return tooltip_; }

  // Accessibility: what the platform's accessibility provider reports. The
  // toolkit's own logic never depends on these.
  virtual int32_t AccessControlType() const { return role_; }
  virtual std::u16string AccessName() const { return name_; }
  virtual std::u16string AccessHelpText() const { return helpText_.empty() ? Tooltip() : helpText_; }
  virtual std::u16string AccessValue() const { return {}; }
  // 0 not toggleable, 1 off, 2 on, 3 indeterminate.
  virtual int32_t AccessToggleState() const { return 0; }
  virtual int32_t AccessExpandState() const { return 0; }
  // Performs the default action; true when something was done.
  virtual bool AccessInvoke() { return false; }
  virtual bool AccessCanScroll() const { return false; }
  virtual std::u16string AccessAutomationId() const { return automationId_; }
  virtual std::u16string AccessAcceleratorKey() const { return acceleratorKeyText_; }
  virtual std::u16string AccessItemStatus() const { return itemStatus_; }
  virtual int32_t AccessOrientation() const { return 0; }
  virtual bool AccessIsReadOnly() const { return false; }
  virtual bool AccessIsPassword() const { return false; }
  virtual bool AccessSetValue(const std::u16string&) { return false; }
  virtual bool AccessDefaultAction() { return AccessInvoke(); }
  virtual AccessScrollInfo AccessScrollState() const { return {}; }
  virtual bool AccessScrollBy(ScrollAmount, ScrollAmount) { return false; }
  virtual bool AccessSetScrollPercent(double, double) { return false; }
  virtual int32_t AccessRowCount() const { return 0; }
  virtual int32_t AccessColumnCount() const { return 0; }
  virtual Widget* AccessItemAt(int32_t, int32_t) const { return nullptr; }
  virtual std::vector<Widget*> AccessColumnHeaders() const { return {}; }
  virtual int32_t AccessPositionInSet() const { return -1; }
  // "Alt+" and the access key, empty without one.
  std::u16string AccessKeyText() const;

  virtual std::u16string ClassName() const { return u"Widget"; }

  // ---- Tree ----
  // Null when `child` is null or already has a parent.
  Widget* InsertChild(size_t index, std::unique_ptr<Widget> child);
  Widget* AddChild(std::unique_ptr<Widget> child) { return InsertChild(children_.size(), std::move(child)); }
  template <class T>
  T* AddChild(std::unique_ptr<T> child) {
    return static_cast<T*>(AddChild(std::unique_ptr<Widget>(std::move(child))));
  }
  // Ownership of the removed child, or null when `child` is not a child of this.
  std::unique_ptr<Widget> RemoveChild(Widget* child);
  void ClearChildren();

  Widget* parent() const { return parent_; }
  Host* host() const { return host_; }
  // The children in paint order; change them only through InsertChild and RemoveChild.
  ChildList Children() const { return ChildList(children_); }
  size_t ChildCount() const { return children_.size(); }
  Widget* ChildAt(size_t index) const { return children_[index].get(); }
  bool IsAncestorOf(const Widget* other) const;

  // ---- Size and placement ----
  void SetWidth(float v);
  void SetHeight(float v);
  void SetMinWidth(float v);
  void SetMinHeight(float v);
  void SetMaxWidth(float v);
  void SetMaxHeight(float v);
  void SetMargin(Thickness margin);
  void SetHorizontalAlignment(Alignment a);
  void SetVerticalAlignment(Alignment a);
  float width() const { return width_; }
  float height() const { return height_; }
  const Thickness& margin() const { return margin_; }

  // Desired size of the last measure, margins included.
  Size desiredSize() const { return desiredSize_; }
  // Top-left corner inside the margin, relative to the parent; valid after arrange.
  Point position() const { return position_; }
  Size size() const { return size_; }
  Rect Bounds() const { return {0, 0, size_.width, size_.height}; }
  bool measureValid() const { return measureValid_; }
  bool arrangeValid() const { return arrangeValid_; }

  Size Measure(Size available);
  void Arrange(Rect slot);
  void Paint(Canvas& canvas);
  void InvalidateMeasure();
  void InvalidateVisual();

  // ---- State ----
  void SetVisible(bool visible);
  void SetEnabled(bool enabled);
  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }
  bool hovered() const { return hovered_; }
  bool pressed() const { return pressed_; }
  bool focused() const { return focused_; }
  // True when this widget and all its ancestors are visible / enabled.
  bool IsVisibleInTree() const;
  bool IsEnabledInTree() const;
  bool ShowsFocusVisual() const;
  void SetFocusVisualForced(bool forced);
  void SetTabStop(bool tabStop) { isTabStop_ = tabStop; }
  void SetArrowGroup(bool group) { arrowGroup_ = group; }
  bool arrowGroup() const { return arrowGroup_; }
  void SetHitTestVisible(bool v) { hitTestVisible_ = v; }
  void SetClipToBounds(bool clip);
  bool clipToBounds() const { return clipToBounds_; }
  void SetKeepPointerState(bool keep) { keepPointerState_ = keep; }
  // Honoured by Paint; widgets that fade themselves animate it.
  void SetOpacity(float opacity);
  float opacity() const { return opacity_; }

  void SetTooltip(std::u16string text) { tooltip_ = std::move(text); }
  void SetName(std::u16string name);
  void SetHelpText(std::u16string text) { helpText_ = std::move(text); }
  void SetAutomationId(std::u16string id) { automationId_ = std::move(id); }
  void SetAcceleratorKeyText(std::u16string text) { acceleratorKeyText_ = std::move(text); }
  void SetItemStatus(std::u16string text) { itemStatus_ = std::move(text); }
  void SetRole(int32_t role) { role_ = role; }
  const std::u16string& name() const { return name_; }

  std::shared_ptr<WidgetLink> Link();

  // ---- Host services ----
  bool Focus(FocusReason reason);
  void CapturePointer();
  void ReleasePointerCapture();
  bool HasCapture() const;
  // 0 when detached.
  uint64_t SetTimer(double seconds, std::function<void()> callback, bool repeat);
  void KillTimer(uint64_t id);
  Point LocalToWindow(Point p) const;
  Point WindowToLocal(Point p) const;
  // The window rectangle with both corners passed through the host's ToScreen.
  Rect ScreenBounds() const;
  // The host's theme, or the default light theme while detached.
  const Theme& CurrentTheme() const;

 protected:
  virtual bool OnPointerDown(const PointerEvent&) { return false; }
  virtual bool OnPointerUp(const PointerEvent&) { return false; }
  virtual bool OnPointerMove(const PointerEvent&) { return false; }
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerLeave() {}
  virtual void OnCaptureLost() {}
  virtual bool OnWheel(const WheelEvent&) { return false; }
  virtual bool OnKeyDown(const KeyEvent&) { return false; }
  virtual bool OnKeyUp(const KeyEvent&) { return false; }
  virtual bool OnChar(const CharEvent&) { return false; }
  virtual bool OnIme(const ImeEvent&) { return false; }
  virtual void OnFocusChanged(bool) {}
  virtual void OnAccessKey() {}
  // Whether the IME is enabled while this widget has focus.
  virtual bool AcceptsTextInput() const { return false; }
  // When the focused widget answers true, Alt and Alt+character go to it instead
  // of the access-key machinery.
  virtual bool CapturesAltKey() const { return false; }
  // Local caret rectangle for placing IME windows.
  virtual Rect CaretRect() const { return {}; }
  // `available` has the margins removed already; the default measures every
  // child with it and returns the largest width and height.
  virtual Size MeasureOverride(Size available);
  // The default gives every child the whole of (0, 0, final).
  virtual void ArrangeOverride(Size final);
  virtual void OnRender(Canvas&) {}
  // After the children have painted (focus rings, overlays).
  virtual void OnRenderOverlay(Canvas&) {}
  // Hovered, pressed, focused or enabled changed.
  virtual void OnVisualStateChanged() {}
  virtual void OnThemeChanged() {}
  virtual void OnDpiChanged() {}
  virtual void OnAttached() {}
  virtual void OnDetached() {}
  virtual void OnDescendantFocused(Widget*) {}
  virtual bool IsHitTestVisible() const { return hitTestVisible_; }

 private:
  friend class Host;
  friend class AnimatedValue;

  void Attach(Host* host);
  void Detach();
  // Drops the host from the whole subtree during destruction, without virtual calls.
  void DetachForDestruction();
  void SetSizeField(float& field, float value);
  float Clamped(float v, float lo, float hi) const;

  Widget* parent_ = nullptr;
  Host* host_ = nullptr;
  std::vector<std::unique_ptr<Widget>> children_;
  float width_ = NAN;
  float height_ = NAN;
  float minWidth_ = 0;
  float minHeight_ = 0;
  float maxWidth_ = INFINITY;
  float maxHeight_ = INFINITY;
  Thickness margin_;
  Alignment horizontalAlignment_ = Alignment::Stretch;
  Alignment verticalAlignment_ = Alignment::Stretch;
  Size desiredSize_;
  Point position_;
  Size size_;
  Size lastConstraint_ = {-1, -1};
  Rect lastSlot_ = {-1, -1, -1, -1};
  bool measureValid_ = false;
  bool arrangeValid_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  bool hovered_ = false;
  bool pressed_ = false;
  bool focused_ = false;
  bool focusVisualForced_ = false;
  bool isTabStop_ = true;
  bool arrowGroup_ = false;
  bool hitTestVisible_ = true;
  bool clipToBounds_ = false;
  bool keepPointerState_ = false;
  float opacity_ = 1;
  std::vector<AnimatedValue*> animations_;
  std::u16string tooltip_;
  std::u16string name_;
  std::u16string helpText_;
  std::u16string automationId_;
  std::u16string acceleratorKeyText_;
  std::u16string itemStatus_;
  int32_t role_ = Role::Pane;
  std::shared_ptr<WidgetLink> link_;
};

}  // namespace Corvan::Widget
