// CheckBox: a box with a check mark and a text. A click cycles clear -> set ->
// clear, or clear -> set -> mixed -> clear when three states are allowed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "widget/button_base.h"

namespace Corvan::Widget {

enum class CheckState : int32_t { Clear = 0, Set = 1, Mixed = 2 };

class CheckBox : public ButtonBase {
 public:
  static constexpr float kBoxSize = 20;

  explicit CheckBox(std::u16string text = {});

  // Ignores an unchanged state; otherwise raises the toggle event and calls
  // onCheckChanged.
  void SetCheckState(CheckState state);
  CheckState checkState() const { return state_; }
  void SetThreeState(bool threeState) { threeState_ = threeState; }
  // The box's rectangle in local coordinates.
  Rect BoxRect() const;

  std::function<void(CheckState)> onCheckChanged;

  void OnClick() override;
  int32_t AccessToggleState() const override { return int32_t(state_) == 2 ? 3 : int32_t(state_) + 1; }
  std::u16string ClassName() const override { return u"CheckBox"; }

 protected:
  StateColors TargetColors() const override;
  Size MeasureOverride(Size available) override;
  void OnRender(Canvas& canvas) override;
  void OnRenderOverlay(Canvas& canvas) override;

 private:
  CheckState state_ = CheckState::Clear;
  bool threeState_ = false;
};

}  // namespace Corvan::Widget
