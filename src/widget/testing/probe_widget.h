// ProbeWidget: a configurable widget for tests. It reports a fixed desired size,
// writes every event it receives to a shared journal ("name.event"), and lets a
// test decide per event whether it is handled and what else happens, including
// removing or destroying the probe itself from inside the handler.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "widget/widget.h"

namespace Corvan::Widget::Testing {

using Journal = std::vector<std::string>;

class ProbeWidget : public Widget {
 public:
  explicit ProbeWidget(std::string name = {}, Size desired = {}, Journal* journal = nullptr)
      : label(std::move(name)), desired(desired), journal(journal) {}

  std::string label;
  Size desired;
  Journal* journal;
  bool focusable = false;
  bool tabStop = true;
  bool capturesAlt = false;
  bool acceptsText = false;
  Rect caret;  // local
  char16_t accessKey = 0;
  CursorKind cursor = CursorKind::Arrow;
  int measureCalls = 0;
  Size lastAvailable;
  PointerEvent lastPointer;
  WheelEvent lastWheel;

  // Each answers whether the event was handled; unset means not handled. The
  // handler may destroy the probe.
  std::function<bool(ProbeWidget&, const PointerEvent&)> onPointerDown;
  std::function<bool(ProbeWidget&, const PointerEvent&)> onPointerUp;
  std::function<bool(ProbeWidget&, const PointerEvent&)> onPointerMove;
  std::function<bool(ProbeWidget&, const WheelEvent&)> onWheel;
  std::function<bool(ProbeWidget&, const KeyEvent&)> onKeyDown;
  std::function<bool(ProbeWidget&, const KeyEvent&)> onKeyUp;
  std::function<bool(ProbeWidget&, const CharEvent&)> onChar;
  std::function<bool(ProbeWidget&, const ImeEvent&)> onIme;
  std::function<void(ProbeWidget&)> onAccessKey;
  std::function<void(ProbeWidget&, bool)> onFocusChanged;
  std::function<void(ProbeWidget&)> onCaptureLost;
  std::function<void(ProbeWidget&, Canvas&)> onRender;

  bool IsFocusable() const override { return focusable; }
  bool IsTabStop() const override { return tabStop && Widget::IsTabStop(); }
  char16_t AccessKey() const override { return accessKey; }
  CursorKind Cursor() const override { return cursor; }
  std::u16string ClassName() const override { return u"Probe"; }

 protected:
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  bool OnPointerMove(const PointerEvent& e) override;
  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerLeave() override;
  void OnCaptureLost() override;
  bool OnWheel(const WheelEvent& e) override;
  bool OnKeyDown(const KeyEvent& e) override;
  bool OnKeyUp(const KeyEvent& e) override;
  bool OnChar(const CharEvent& e) override;
  bool OnIme(const ImeEvent& e) override;
  void OnFocusChanged(bool focused) override;
  void OnAccessKey() override;
  bool CapturesAltKey() const override { return capturesAlt; }
  bool AcceptsTextInput() const override { return acceptsText; }
  Rect CaretRect() const override { return caret; }
  Size MeasureOverride(Size available) override;
  void OnRender(Canvas& canvas) override;
  void OnVisualStateChanged() override { Note("visual"); }
  void OnThemeChanged() override { Note("theme"); }
  void OnDpiChanged() override { Note("dpi"); }
  void OnAttached() override { Note("attached"); }
  void OnDetached() override { Note("detached"); }
  void OnDescendantFocused(Widget*) override { Note("descendantFocused"); }

 private:
  void Note(const char* event);
};

}  // namespace Corvan::Widget::Testing
