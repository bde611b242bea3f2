// RadioButton: one choice of a group, the sibling radio buttons with an equal
// group name. Checking one unchecks the others; the arrow keys move the choice
// through the group (wrapping, skipping radios that cannot take focus). Only the
// checked radio is a tab stop, or the group's first when none is checked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "widget/button_base.h"

namespace Corvan::Widget {

class RadioButton : public ButtonBase {
 public:
  static constexpr float kCircleSize = 20;

  explicit RadioButton(std::u16string text = {}, std::u16string group = {});

  // Ignores an unchanged value; checking unchecks the rest of the group.
  void SetChecked(bool checked);
  bool checked() const { return checked_; }
  const std::u16string& group() const { return group_; }
  // This radio's group among its siblings, in child order, itself included.
  std::vector<RadioButton*> Group() const;

  std::function<void(bool)> onCheckedChanged;

  void OnClick() override;
  bool IsTabStop() const override;
  std::u16string ClassName() const override { return u"RadioButton"; }

 protected:
  StateColors TargetColors() const override;
  Size MeasureOverride(Size available) override;
  bool OnKeyDown(const KeyEvent& e) override;
  void OnRender(Canvas& canvas) override;
  void OnRenderOverlay(Canvas& canvas) override;

 private:
  // Unchecks without touching the rest of the group.
  void Uncheck();
  bool CanTakeFocus() const { return IsFocusable() && IsVisibleInTree() && IsEnabledInTree(); }

  std::u16string group_;
  bool checked_ = false;
};

}  // namespace Corvan::Widget
