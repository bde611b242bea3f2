/*
 * Implements the check box's state changes, click cycling, per-state colours and rendering.
 * SetCheckState is the one path that changes the state. It updates colours, raises the toggle
 * accessibility event and calls onCheckChanged. OnClick picks the next state, sets it through
 * SetCheckState, and then runs the base click.
 */
#include "widget/check_box.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/host.h"

namespace Corvan::Widget {

namespace {

constexpr float kMinHeight = 32;

}  // namespace

CheckBox::CheckBox(std::u16string text) : ButtonBase(std::move(text)) {
  SetRole(Role::CheckBox);
  UpdateColors(false);
}

void CheckBox::SetCheckState(CheckState state) {
  if (state == state_) return;
  state_ = state;
  UpdateColors(true);
  // The link is taken before raising the event, so that if link->widget has become null by then,
  // onCheckChanged is skipped.
  auto link = Link();
  if (host()) host()->RaiseAccessibilityEvent(this, AccessEvent::ToggleStateChanged);
  if (link->widget && onCheckChanged) onCheckChanged(state);
}

void CheckBox::OnClick() {
  // If a state handler leaves link->widget null, the base click does not run.
  auto link = Link();
  switch (state_) {
    case CheckState::Clear: SetCheckState(CheckState::Set); break;
    case CheckState::Set: SetCheckState(threeState_ ? CheckState::Mixed : CheckState::Clear); break;
    case CheckState::Mixed: SetCheckState(CheckState::Clear); break;
  }
  if (link->widget) ButtonBase::OnClick();
}

// The box is centred vertically and rounded to whole units; for a height of 32 it sits at y = (32
// - 20) / 2 = 6.
Rect CheckBox::BoxRect() const { return {0, std::round((size().height - kBoxSize) / 2), kBoxSize, kBoxSize}; }

ButtonBase::StateColors CheckBox::TargetColors() const {
  const Theme& t = CurrentTheme();
  bool disabled = !IsEnabledInTree();
  bool down = ShowsPressed();
  bool over = hovered();
  // Disabled wins over pressed, and pressed wins over hover. A clear box uses control fills with a
  // stroke and a glyph colour of Color::Black(0), while set and mixed boxes use accent fills with
  // an outline of Color::Black(0).
  if (state_ == CheckState::Clear) {
    Color fill = disabled ? t.controlFillDisabled
                 : down   ? t.controlFillPressed
                 : over   ? t.controlFillHover
                          : t.controlFill;
    return {fill, disabled ? t.controlSubtleStroke : t.controlStrongStroke, Color::Black(0)};
  }
  Color fill = disabled ? t.accentDisabled : down ? t.accentPressed : over ? t.accentHover : t.accent;
  return {fill, Color::Black(0), disabled ? t.textOnAccentDisabled : t.textOnAccent};
}

Size CheckBox::MeasureOverride(Size available) { return MeasureBoxAndText(available, kBoxSize); }

void CheckBox::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  StateColors colors = CurrentColors();
  Rect box = BoxRect();
  canvas.FillRoundedRect(box, theme.cornerRadius, colors.background);
  // The outline is stroked only when its alpha is above 0.002.
  if (colors.outline.a > 0.002f) canvas.StrokeRoundedRect(box, theme.cornerRadius, colors.outline, 1);
  if (state_ == CheckState::Set) {
    PathSpec check;
    // The check mark runs through three points inside the 20-unit box: from (5, 10.5) down to
    // (8.5, 14) and then up to (15, 6.5).
    check.MoveTo({box.x + 5, box.y + 10.5f}).LineTo({box.x + 8.5f, box.y + 14}).LineTo({box.x + 15, box.y + 6.5f});
    canvas.StrokePath(check, colors.text, StrokeStyle{1.5f, DashStyle::Solid, 0, LineCap::Round, LineJoin::Round});
  } else if (state_ == CheckState::Mixed) {
    // The dash is 10 wide and 1.5 high, starting at 9.25 so that its middle lies at 10, the centre
    // of the box.
    canvas.FillRect({box.x + 5, box.y + 9.25f, 10, 1.5f}, colors.text);
  }
  DrawTextAfterBox(canvas);
}

// The focus ring follows the whole widget bounds, not just the box.
void CheckBox::OnRenderOverlay(Canvas& canvas) { DrawFocusRing(canvas, Bounds(), CurrentTheme().cornerRadius); }

}  // namespace Corvan::Widget
