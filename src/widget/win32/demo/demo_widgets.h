// Small painted widgets for the toolkit's demo program and its benchmarks: a
// block of text, a push button and a panel of canvas shapes. They stand in for
// the real controls so that the demo shows the window layer at work.
#pragma once

#include <functional>
#include <string>

#include "widget/text_layout.h"
#include "widget/widget.h"

namespace Corvan::Widget::Demo {

enum class TextRole { Body, Caption, Subtitle };

// Wrapping text in the body, caption or subtitle style. The layout is kept until
// the width, theme or DPI changes.
class TextBlock : public Widget {
 public:
  explicit TextBlock(std::u16string text, TextRole role = TextRole::Body, bool wrap = true);
  void SetText(std::u16string text);
  // Layouts made since the last reset and how many requests reused one.
  static int layoutsMade;
  static int layoutsReused;

 protected:
  Size MeasureOverride(Size available) override;
  void OnRender(Canvas& canvas) override;
  // The theme decides the font size, so the size is measured again.
  void OnThemeChanged() override;
  void OnDpiChanged() override { layout_ = {}; }

 private:
  FontSpec Font() const;
  const TextLayout& LayoutFor(float width);

  std::u16string text_;
  TextRole role_;
  bool wrap_;
  TextLayout layout_;
  float layoutWidth_ = -1;
};

// A push button: standard or accent, clicked by the pointer, Space, Enter or
// accessibility invoke.
class DemoButton : public Widget {
 public:
  DemoButton(std::u16string text, bool accent);
  std::function<void()> onClick;

  bool IsFocusable() const override { return true; }
  bool AccessInvoke() override;
  int32_t AccessControlType() const override { return 7; }

 protected:
  Size MeasureOverride(Size available) override;
  void OnRender(Canvas& canvas) override;
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  bool OnKeyDown(const KeyEvent& e) override;
  void OnVisualStateChanged() override { InvalidateVisual(); }
  void OnThemeChanged() override;
  void OnDpiChanged() override { label_ = {}; }

 private:
  const TextLayout& Label();

  std::u16string text_;
  TextLayout label_;
  bool accent_;
};

// Rounded rectangles, ellipses, a gradient, a path and dashed strokes.
class ShapesPanel : public Widget {
 protected:
  Size MeasureOverride(Size) override { return {280, 150}; }
  void OnRender(Canvas& canvas) override;
};

}  // namespace Corvan::Widget::Demo
