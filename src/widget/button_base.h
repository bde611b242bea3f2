// ButtonBase: what Button, CheckBox and RadioButton share: a text with an
// optional access key, clicking by pointer, Space, Enter and access key, and the
// three animated colours (background, outline, text) that follow the visual
// state.
//
// A left press captures the pointer; the release clicks only while still inside.
// Space clicks on its release, and only if focus stayed (losing focus or capture
// forgets the press). Keys count only without modifiers or with Shift alone.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "widget/animated_value.h"
#include "widget/text_layout.h"
#include "widget/widget.h"

namespace Corvan::Widget {

class ButtonBase : public Widget {
 public:
  // Where the text of a box-and-text control starts: a 20 DIP box and 8 DIPs.
  static constexpr float kBoxTextOffset = 28;

  struct StateColors {
    Color background;
    Color outline;
    Color text;
  };

  explicit ButtonBase(std::u16string text);

  void SetText(std::u16string text);
  const std::u16string& text() const { return text_; }
  const std::u16string& displayText() const { return displayText_; }
  // Nonzero: a Button ends its host's modal loop with it.
  void SetResult(int32_t result) { result_ = result; }
  int32_t result() const { return result_; }
  bool pressedByKey() const { return pressedByKey_; }
  // What is shown now (mid-transition colours included).
  StateColors CurrentColors() const;

  std::function<void()> onClick;

  bool IsFocusable() const override { return true; }
  char16_t AccessKey() const override { return accessKey_; }
  std::u16string AccessName() const override { return name().empty() ? displayText_ : name(); }
  bool AccessInvoke() override;

  // ---- Added operations ----
  // Performs the control's action; the base calls onClick.
  virtual void OnClick();
  virtual bool ActivatesOnEnter() const { return false; }

 protected:
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  bool OnKeyDown(const KeyEvent& e) override;
  bool OnKeyUp(const KeyEvent& e) override;
  void OnFocusChanged(bool focused) override;
  void OnCaptureLost() override;
  void OnAccessKey() override;
  void OnVisualStateChanged() override { UpdateColors(true); }
  void OnThemeChanged() override;
  void OnDpiChanged() override { textLayout_ = {}; }
  void OnAttached() override { UpdateColors(false); }

  // The colours for the current state and theme.
  virtual StateColors TargetColors() const = 0;
  // Animates to TargetColors over the theme's duration, or snaps.
  void UpdateColors(bool animate);
  // Pressed by the pointer or held by Space.
  bool ShowsPressed() const { return pressed() || pressedByKey_; }
  // The display text laid out for `maxWidth`, rebuilt when the width or the text changes.
  const TextLayout& TextLayoutFor(float maxWidth);
  // Draws the display text with its access key underlined while keys are shown.
  void DrawText(Canvas& canvas, Point origin, Color color);
  void DrawFocusRing(Canvas& canvas, Rect rect, float radius);
  // A box or circle of `boxSize`, then 8 DIPs and the text laid out in what is
  // left of the width; at least the control height tall.
  Size MeasureBoxAndText(Size available, float boxSize);
  // The text of a box-and-text control, 28 DIPs in and centred vertically.
  void DrawTextAfterBox(Canvas& canvas);
  FontSpec TextFont() const { return {{}, CurrentTheme().bodyFontSize, 400}; }

 private:
  void ReleaseKeyPress();

  std::u16string text_;
  std::u16string displayText_;
  char16_t accessKey_ = 0;
  int32_t accessKeyIndex_ = -1;
  bool pressedByKey_ = false;
  int32_t result_ = 0;
  AnimatedColor background_;
  AnimatedColor outline_;
  AnimatedColor textColor_;
  TextLayout textLayout_;
  float textLayoutWidth_ = -1;
};

}  // namespace Corvan::Widget
