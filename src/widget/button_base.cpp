/*
 * Implements what ButtonBase shares: SetText splits the mnemonic into display text and access key;
 * pointer, Space, Enter, access-key and accessibility paths all end in the virtual OnClick; and
 * the three animated colours are driven toward the subclass's TargetColors. The held Space state
 * lives in pressedByKey_, and key up, focus loss and capture loss all clear it through
 * ReleaseKeyPress. The text layout is cached per width and dropped on text, theme or DPI changes,
 * so DrawText draws nothing until TextLayoutFor has built one.
 */
#include "widget/button_base.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/host.h"
#include "widget/mnemonic.h"

namespace Corvan::Widget {

namespace {

// Masks out Shift and requires no other modifier bit, so a key combined with Ctrl or any other
// modifier is ignored by both key handlers.
bool PlainOrShift(uint8_t modifiers) { return (modifiers & ~Modifier::Shift) == 0; }

}  // namespace

ButtonBase::ButtonBase(std::u16string text)
    : background_(*this, Color::Black(0)), outline_(*this, Color::Black(0)), textColor_(*this, Color::Black()) {
  SetText(std::move(text));
}

void ButtonBase::SetText(std::u16string text) {
  text_ = std::move(text);
  Mnemonic m = ParseMnemonic(text_);
  displayText_ = std::move(m.text);
  accessKey_ = m.key;
  accessKeyIndex_ = m.index;
  textLayout_ = {};
  InvalidateMeasure();
  InvalidateVisual();
  // Only an attached button has a host to notify; before attachment nothing is raised.
  if (host()) host()->RaiseAccessibilityEvent(this, AccessEvent::NameChanged);
}

ButtonBase::StateColors ButtonBase::CurrentColors() const {
  return {background_.Current(), outline_.Current(), textColor_.Current()};
}

void ButtonBase::UpdateColors(bool animate) {
  StateColors target = TargetColors();
  double duration = animate ? CurrentTheme().animationDuration : 0;
  background_.AnimateTo(target.background, duration);
  outline_.AnimateTo(target.outline, duration);
  textColor_.AnimateTo(target.text, duration);
}

void ButtonBase::OnThemeChanged() {
  textLayout_ = {};
  UpdateColors(false);
}

void ButtonBase::OnClick() {
  if (onClick) onClick();
}

bool ButtonBase::AccessInvoke() {
  if (!IsEnabledInTree()) return false;
  OnClick();
  return true;
}

bool ButtonBase::OnPointerDown(const PointerEvent& e) { return e.button == PointerButton::Left; }

bool ButtonBase::OnPointerUp(const PointerEvent& e) {
  if (e.button != PointerButton::Left) return false;
  // A left release is consumed even when it does not click, as after dragging out of Bounds before
  // letting go.
  if (pressed() && Bounds().Contains(e.position)) OnClick();
  return true;
}

bool ButtonBase::OnKeyDown(const KeyEvent& e) {
  if (!PlainOrShift(e.modifiers)) return false;
  if (e.key == Key::Space) {
    // Auto-repeated Space downs find pressedByKey_ already set, so they neither restart the colour
    // animation nor click.
    if (!pressedByKey_) {
      pressedByKey_ = true;
      UpdateColors(true);
    }
    return true;
  }
  if (e.key == Key::Enter && ActivatesOnEnter()) {
    if (!e.repeat) OnClick();
    return true;
  }
  return false;
}

bool ButtonBase::OnKeyUp(const KeyEvent& e) {
  // A release with no recorded press, such as one after focus or capture was lost, falls through
  // unclaimed.
  if (e.key != Key::Space || !pressedByKey_) return false;
  ReleaseKeyPress();
  // The press is always cleared, but a release with Ctrl or another non-Shift modifier held
  // cancels instead of clicking.
  if (PlainOrShift(e.modifiers)) OnClick();
  return true;
}

void ButtonBase::ReleaseKeyPress() {
  if (!pressedByKey_) return;
  pressedByKey_ = false;
  UpdateColors(true);
}

void ButtonBase::OnFocusChanged(bool focused) {
  if (!focused) ReleaseKeyPress();
}

void ButtonBase::OnCaptureLost() { ReleaseKeyPress(); }

void ButtonBase::OnAccessKey() {
  auto link = Link();
  Focus(FocusReason::Keyboard);
  // link->widget is checked only after Focus, so the click is skipped if it has been cleared by
  // then.
  if (link->widget) OnClick();
}

const TextLayout& ButtonBase::TextLayoutFor(float maxWidth) {
  // textLayoutWidth_ starts at -1, so the first call always builds; an exact float comparison
  // means any width change rebuilds.
  if (textLayout_.Empty() || maxWidth != textLayoutWidth_) {
    textLayout_ = TextLayout::Create(displayText_, TextFont(), {maxWidth, INFINITY}, TextStyle{});
    textLayoutWidth_ = maxWidth;
  }
  return textLayout_;
}

void ButtonBase::DrawText(Canvas& canvas, Point origin, Color color) {
  if (textLayout_.Empty()) return;
  if (accessKeyIndex_ >= 0) {
    // Underline visibility is reapplied on every draw from the host, so toggling access-key
    // display needs no relayout; an index of -1 means no access key.
    textLayout_.SetUnderline(uint32_t(accessKeyIndex_), 1, host() && host()->UnderlinesAccessKeys());
  }
  canvas.DrawTextLayout(textLayout_, origin, color);
}

Size ButtonBase::MeasureBoxAndText(Size available, float boxSize) {
  constexpr float kMinHeight = 32;
  if (displayText_.empty()) return {boxSize, kMinHeight};
  float width = std::isfinite(available.width) ? std::max(0.0f, available.width - kBoxTextOffset) : INFINITY;
  Size text = TextLayoutFor(width).Size();
  text = {std::ceil(text.width), std::ceil(text.height)};
  // The box terms sum to kBoxTextOffset, so the width is 28 plus the rounded-up text width; a
  // 16.8-tall line gives 17 + 8 = 25, raised to the 32 minimum.
  return {boxSize + (kBoxTextOffset - boxSize) + text.width, std::max(kMinHeight, text.height + 8)};
}

void ButtonBase::DrawTextAfterBox(Canvas& canvas) {
  if (displayText_.empty()) return;
  Size text = TextLayoutFor(std::max(0.0f, size().width - kBoxTextOffset)).Size();
  const Theme& theme = CurrentTheme();
  DrawText(canvas, {kBoxTextOffset, std::round((size().height - text.height) / 2)},
           IsEnabledInTree() ? theme.textPrimary : theme.textDisabled);
}

void ButtonBase::DrawFocusRing(Canvas& canvas, Rect rect, float radius) {
  if (!ShowsFocusVisual()) return;
  const Theme& theme = CurrentTheme();
  canvas.StrokeRoundedRect(rect, radius, theme.focusOuter, 2);
  Rect inner = {rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 4};
  // The inner ring sits 2 DIPs in, just inside the 2-wide outer stroke, with the radius reduced by
  // 1, for example 4 to 3, or 0 when it is 1 or less.
  canvas.StrokeRoundedRect(inner, radius > 1 ? radius - 1 : 0, theme.focusInner, 1);
}

}  // namespace Corvan::Widget
