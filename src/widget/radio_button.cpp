/*
 * Implements radio buttons that form groups among their parent's children by an equal group
 * string. SetChecked unchecks the rest of the group, and arrow keys move both focus and the check
 * through it with wrap-around. Tab-stop rules follow the checked radio. Because user callbacks run
 * during these steps, the code keeps WidgetLink handles and checks their widget pointer before
 * touching a button again. Colors and drawing depend on the checked, pressed, hovered and disabled
 * states.
 */
#include "widget/radio_button.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/host.h"

namespace Corvan::Widget {

RadioButton::RadioButton(std::u16string text, std::u16string group)
    : ButtonBase(std::move(text)), group_(std::move(group)) {
  SetRole(Role::RadioButton);
  UpdateColors(false);
}

std::vector<RadioButton*> RadioButton::Group() const {
  std::vector<RadioButton*> members;
  Widget* parent = this->parent();
  // A radio without a parent is a group of one.
  if (!parent) return {const_cast<RadioButton*>(this)};
  for (size_t i = 0; i < parent->ChildCount(); ++i) {
    auto* radio = dynamic_cast<RadioButton*>(parent->ChildAt(i));
    if (radio && radio->group_ == group_) members.push_back(radio);
  }
  return members;
}

void RadioButton::Uncheck() {
  checked_ = false;
  UpdateColors(true);
  if (onCheckedChanged) onCheckedChanged(false);
}

void RadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  UpdateColors(true);
  // The link lets the steps below see whether this widget is still set after other buttons'
  // callbacks have run.
  auto self = Link();
  if (checked) {
    // Links are gathered first and each radio is unchecked through its link, so a radio whose link
    // is empty by then is skipped.
    std::vector<std::shared_ptr<WidgetLink>> others;
    for (RadioButton* radio : Group()) {
      if (radio != this && radio->checked_) others.push_back(radio->Link());
    }
    for (auto& link : others) {
      // Uncheck fires only that radio's own callback and does not walk the group again.
      if (auto* radio = static_cast<RadioButton*>(link->widget)) radio->Uncheck();
    }
    if (!self->widget) return;
    if (host()) host()->RaiseAccessibilityEvent(this, AccessEvent::SelectionChanged);
  }
  if (self->widget && onCheckedChanged) onCheckedChanged(checked);
}

void RadioButton::OnClick() {
  auto link = Link();
  SetChecked(true);
  // The base click runs only if this radio still exists after SetChecked and its callbacks.
  if (link->widget) ButtonBase::OnClick();
}

bool RadioButton::IsTabStop() const {
  if (!Widget::IsTabStop()) return false;
  if (checked_) return true;
  std::vector<RadioButton*> group = Group();
  // When another radio of the group is checked, that one is the tab stop; otherwise only the first
  // radio that can take focus is.
  if (std::any_of(group.begin(), group.end(), [](RadioButton* r) { return r->checked_; })) return false;
  auto first = std::find_if(group.begin(), group.end(), [](RadioButton* r) { return r->CanTakeFocus(); });
  return first != group.end() && *first == this;
}

bool RadioButton::OnKeyDown(const KeyEvent& e) {
  bool arrow = e.key >= Key::Left && e.key <= Key::Down;
  // Arrows with any modifier, and every other key, go to ButtonBase.
  if (!arrow || e.modifiers != 0) return ButtonBase::OnKeyDown(e);
  std::vector<RadioButton*> group = Group();
  auto self = std::find(group.begin(), group.end(), this);
  size_t n = group.size();
  size_t at = size_t(self - group.begin());
  bool back = e.key == Key::Left || e.key == Key::Up;
  // Visits the other n-1 radios in wrap order; for example, with n = 3, at = 0 and Left, it tries
  // indices 2 and then 1. The key is consumed even when none can take focus.
  for (size_t step = 1; step < n; ++step) {
    RadioButton* candidate = group[back ? (at + n - step) % n : (at + step) % n];
    if (!candidate->CanTakeFocus()) continue;
    auto link = candidate->Link();
    candidate->Focus(FocusReason::Keyboard);
    // The candidate is checked only if it still exists after Focus.
    if (link->widget) static_cast<RadioButton*>(link->widget)->SetChecked(true);
    return true;
  }
  return true;
}

ButtonBase::StateColors RadioButton::TargetColors() const {
  const Theme& t = CurrentTheme();
  bool disabled = !IsEnabledInTree();
  bool down = ShowsPressed();
  bool over = hovered();
  if (!checked_) {
    Color fill = disabled ? t.controlFillDisabled
                 : down   ? t.controlFillPressed
                 : over   ? t.controlFillHover
                          : t.controlFill;
    // Unchecked: theme fill and stroke, and a transparent dot color.
    return {fill, disabled ? t.controlSubtleStroke : t.controlStrongStroke, Color::Black(0)};
  }
  Color fill = disabled ? t.accentDisabled : down ? t.accentPressed : over ? t.accentHover : t.accent;
  // Checked: accent fill, no outline, and the dot in the text-on-accent color.
  return {fill, Color::Black(0), disabled ? t.textOnAccentDisabled : t.textOnAccent};
}

Size RadioButton::MeasureOverride(Size available) { return MeasureBoxAndText(available, kCircleSize); }

void RadioButton::OnRender(Canvas& canvas) {
  StateColors colors = CurrentColors();
  float r = kCircleSize / 2;
  // The circle sits at the left edge, centered vertically and rounded; for a height of 32 its top
  // is 6 and its center y is 16.
  Point center = {r, std::round((size().height - kCircleSize) / 2) + r};
  canvas.FillEllipse(center, r, r, colors.background);
  // The outline is skipped when nearly transparent, as in the checked state.
  if (colors.outline.a > 0.002f) canvas.StrokeEllipse(center, r, r, colors.outline, 1);
  if (checked_) {
    // Dot radius: 3 while pressed, 5 when hovered, otherwise 4.
    float dot = ShowsPressed() ? 3 : hovered() ? 5 : 4;
    canvas.FillEllipse(center, dot, dot, colors.text);
  }
  DrawTextAfterBox(canvas);
}

void RadioButton::OnRenderOverlay(Canvas& canvas) { DrawFocusRing(canvas, Bounds(), CurrentTheme().cornerRadius); }

}  // namespace Corvan::Widget
