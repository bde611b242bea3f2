// Button: a push button in the standard, accent or subtle style, with an optional
// icon before the text and a chevron after it. A default button (or an accent
// one) is drawn in the accent colours; a button with a result ends its host's
// modal loop with it after onClick. A toggled button shows the checked look.
#pragma once

#include <cstdint>
#include <string>

#include "widget/button_base.h"

namespace Corvan::Widget {

enum class ButtonStyle : int32_t { Standard = 0, Accent = 1, Subtle = 2 };

class Button : public ButtonBase {
 public:
  static constexpr float kIconGap = 8;
  static constexpr float kChevronWidth = 18;
  static constexpr float kChevronSize = 10;

  explicit Button(std::u16string text = {}, ButtonStyle style = ButtonStyle::Standard);

  void SetStyle(ButtonStyle style);
  ButtonStyle style() const { return style_; }
  // A size of 0 follows the theme's icon size; glyph 0 removes the icon.
  void SetIcon(char32_t glyph, float size = 0);
  void SetChevron(char32_t glyph);
  void SetDefault(bool isDefault);
  bool isDefault() const { return isDefault_; }
  void SetToggle(bool on);

  void OnClick() override;
  bool ActivatesOnEnter() const override { return true; }
  // The checked look of a toggle button.
  virtual bool IsChecked() const { return toggle_; }

  std::u16string ClassName() const override { return u"Button"; }

 protected:
  StateColors TargetColors() const override;
  Size MeasureOverride(Size available) override;
  void OnRender(Canvas& canvas) override;
  void OnRenderOverlay(Canvas& canvas) override;

 private:
  float IconWidth() const;
  float GapWidth() const { return IconWidth() > 0 && !displayText().empty() ? kIconGap : 0; }
  float ChevronWidth() const { return chevron_ ? kChevronWidth : 0; }

  ButtonStyle style_;
  bool isDefault_ = false;
  char32_t icon_ = 0;
  float iconSize_ = 0;
  char32_t chevron_ = 0;
  bool toggle_ = false;
};

}  // namespace Corvan::Widget
