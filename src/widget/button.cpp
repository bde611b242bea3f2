/*
 * Implements a push button whose colours follow its style, state and theme. TargetColors picks the
 * background, outline and text for the current state, and the base class supplies CurrentColors
 * for painting. Measure and render share one horizontal layout of padding, icon, gap, text and
 * chevron, with icon and text centred in the space left of the chevron. A click that carries a
 * nonzero result ends the modal loop of the host that owns the button.
 */
#include "widget/button.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/host.h"

namespace Corvan::Widget {

namespace {

// Minimum width and height of any button, even one with no text or icon.
constexpr float kMinSide = 32;
constexpr float kVerticalPadding = 10;
// Fully transparent; OnRender skips a fill whose alpha is 0 and an outline whose alpha is at or
// below 0.002.
constexpr Color kNone = Color::Black(0);

}  // namespace

Button::Button(std::u16string text, ButtonStyle style) : ButtonBase(std::move(text)), style_(style) {
  SetRole(Role::Button);
  UpdateColors(false);
}

void Button::SetStyle(ButtonStyle style) {
  style_ = style;
  UpdateColors(true);
}

void Button::SetIcon(char32_t glyph, float size) {
  icon_ = glyph;
  iconSize_ = size;
  InvalidateMeasure();
}

void Button::SetChevron(char32_t glyph) {
  chevron_ = glyph;
  InvalidateMeasure();
}

void Button::SetDefault(bool isDefault) {
  isDefault_ = isDefault;
  UpdateColors(true);
}

void Button::SetToggle(bool on) {
  toggle_ = on;
  UpdateColors(true);
}

void Button::OnClick() {
  if (!IsEnabledInTree()) return;
  // onClick may close the window that owns this button: keep only what survives.
  std::shared_ptr<HostLink> hostLink = host() ? host()->Link() : nullptr;
  int32_t result = this->result();
  ButtonBase::OnClick();
  // A zero result means an ordinary button. A nonzero result ends the modal loop with that code,
  // but only if the host still exists after the click.
  if (result != 0 && hostLink && hostLink->host) hostLink->host->EndModal(result);
}

ButtonBase::StateColors Button::TargetColors() const {
  const Theme& t = CurrentTheme();
  bool disabled = !IsEnabledInTree();
  bool down = ShowsPressed();
  bool over = hovered();
  Color standardText = disabled ? t.textDisabled : down ? t.textSecondary : t.textPrimary;
  // A checked Subtle button gets the pressed fill with accent text; this is checked first because
  // the accent rule below would otherwise claim it.
  if (IsChecked() && style_ == ButtonStyle::Subtle) {
    return {disabled ? kNone : t.subtleFillPressed, kNone, disabled ? t.textDisabled : t.accent};
  }
  // Default applies only to the Standard style, and a checked button of any other style also takes
  // the accent look.
  bool accentLook = style_ == ButtonStyle::Accent || (style_ == ButtonStyle::Standard && isDefault_) || IsChecked();
  if (accentLook) {
    Color background = disabled ? t.accentDisabled : down ? t.accentPressed : over ? t.accentHover : t.accent;
    Color text = disabled ? t.textOnAccentDisabled
                 : down   ? t.textOnAccent.WithAlpha(t.textOnAccent.a * 0.8f)
                          : t.textOnAccent;
    return {background, kNone, text};
  }
  if (style_ == ButtonStyle::Subtle) {
    Color background = disabled ? kNone : down ? t.subtleFillPressed : over ? t.subtleFillHover : kNone;
    return {background, kNone, standardText};
  }
  Color background = disabled ? t.controlFillDisabled
                     : down   ? t.controlFillPressed
                     : over   ? t.controlFillHover
                              : t.controlFill;
  // A disabled standard button switches to the subtler stroke.
  return {background, disabled ? t.controlSubtleStroke : t.controlStroke, standardText};
}

float Button::IconWidth() const {
  if (!icon_) return 0;
  return iconSize_ > 0 ? iconSize_ : CurrentTheme().iconSize;
}

Size Button::MeasureOverride(Size available) {
  float padding = CurrentTheme().buttonPadding * 2;
  float fixed = padding + IconWidth() + GapWidth() + ChevronWidth();
  // An infinite width stays infinite, so the text is measured without a width limit.
  float textWidth = std::isfinite(available.width) ? std::max(0.0f, available.width - fixed) : INFINITY;
  Size text = displayText().empty() ? Size{} : TextLayoutFor(textWidth).Size();
  text = {std::ceil(text.width), std::ceil(text.height)};
  // With buttonPadding 11, icon, gap and chevron widths of 0 and text of 40 by 16, the result is
  // max(32, 62) by max(32, 26), which is 62 by 32.
  return {std::max(kMinSide, text.width + fixed),
          std::max(kMinSide, std::max(IconWidth(), text.height) + kVerticalPadding)};
}

void Button::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  StateColors colors = CurrentColors();
  Rect bounds = Bounds();
  if (colors.background.a > 0) canvas.FillRoundedRect(bounds, theme.cornerRadius, colors.background);
  if (colors.outline.a > 0.002f) {
    canvas.StrokeRoundedRect(bounds, theme.cornerRadius, colors.outline, 1 / canvas.Scale());
  }
  float icon = IconWidth();
  Size text =
      displayText().empty()
          ? Size{}
          : TextLayoutFor(std::max(0.0f, bounds.width - 2 * theme.buttonPadding - icon - GapWidth() - ChevronWidth()))
                .Size();
  float content = icon + GapWidth() + text.width;
  // Centring uses the width left of the chevron, and rounding keeps the icon and text on whole
  // units.
  float x = std::round((bounds.width - ChevronWidth() - content) / 2);
  if (icon > 0) canvas.DrawIcon(icon_, {x, (bounds.height - icon) / 2, icon, icon}, icon, colors.text);
  if (!displayText().empty()) {
    DrawText(canvas, {x + icon + GapWidth(), std::round((bounds.height - text.height) / 2)}, colors.text);
  }
  if (chevron_) {
    // The chevron sits 11 units in from the right edge plus its own size, centred vertically.
    canvas.DrawIcon(chevron_,
                    {bounds.width - 11 - kChevronSize, (bounds.height - kChevronSize) / 2, kChevronSize, kChevronSize},
                    kChevronSize, colors.text);
  }
}

// The focus ring is drawn in the overlay pass with the same corner radius as the fill.
void Button::OnRenderOverlay(Canvas& canvas) { DrawFocusRing(canvas, Bounds(), CurrentTheme().cornerRadius); }

}  // namespace Corvan::Widget
