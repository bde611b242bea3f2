#include "widget/win32/demo/demo_widgets.h"

#include <cmath>

namespace Corvan::Widget::Demo {

int TextBlock::layoutsMade = 0;
int TextBlock::layoutsReused = 0;

TextBlock::TextBlock(std::u16string text, TextRole role, bool wrap) : text_(std::move(text)), role_(role), wrap_(wrap) {
  SetHitTestVisible(false);
}

void TextBlock::OnThemeChanged() {
  layout_ = {};
  InvalidateMeasure();
}

void TextBlock::SetText(std::u16string text) {
  text_ = std::move(text);
  layout_ = {};
  InvalidateMeasure();
}

FontSpec TextBlock::Font() const {
  const Theme& t = CurrentTheme();
  switch (role_) {
    case TextRole::Caption: return {u"", t.captionFontSize, 400, false};
    case TextRole::Subtitle: return {u"", t.subtitleFontSize, 600, false};
    case TextRole::Body: break;
  }
  return {u"", t.bodyFontSize, 400, false};
}

const TextLayout& TextBlock::LayoutFor(float width) {
  float w = wrap_ ? width : INFINITY;
  if (!layout_.Empty() && (layoutWidth_ == w || (std::isinf(w) && std::isinf(layoutWidth_)))) {
    ++layoutsReused;
    return layout_;
  }
  TextStyle style;
  style.wrapping = wrap_ ? TextWrapping::Wrap : TextWrapping::NoWrap;
  layout_ = TextLayout::Create(text_, Font(), {w, INFINITY}, style);
  layoutWidth_ = w;
  ++layoutsMade;
  return layout_;
}

Size TextBlock::MeasureOverride(Size available) {
  Size s = LayoutFor(available.width).Size();
  return {std::ceil(s.width), std::ceil(s.height)};
}

void TextBlock::OnRender(Canvas& canvas) {
  const Theme& t = CurrentTheme();
  Color color = role_ == TextRole::Caption ? t.textSecondary : t.textPrimary;
  if (!IsEnabledInTree()) color = t.textDisabled;
  canvas.DrawTextLayout(LayoutFor(wrap_ ? size().width : INFINITY), {0, 0}, color);
}

DemoButton::DemoButton(std::u16string text, bool accent) : text_(std::move(text)), accent_(accent) {
  SetMinWidth(92);
}

void DemoButton::OnThemeChanged() {
  label_ = {};
  InvalidateMeasure();
}

const TextLayout& DemoButton::Label() {
  if (label_.Empty()) label_ = TextLayout::Create(text_, {u"", CurrentTheme().bodyFontSize, 400, false}, {INFINITY, INFINITY}, {});
  return label_;
}

bool DemoButton::AccessInvoke() {
  if (!IsEnabledInTree()) return false;
  if (auto click = onClick) click();
  return true;
}

Size DemoButton::MeasureOverride(Size) {
  Size text = Label().Size();
  return {std::ceil(text.width) + 22, std::max(32.0f, std::ceil(text.height) + 10)};
}

void DemoButton::OnRender(Canvas& canvas) {
  const Theme& t = CurrentTheme();
  Rect r = Bounds();
  Color fill = accent_ ? (pressed() ? t.accentPressed : hovered() ? t.accentHover : t.accent)
                       : (pressed() ? t.controlFillPressed : hovered() ? t.controlFillHover : t.controlFill);
  canvas.FillRoundedRect(r, t.cornerRadius, fill);
  if (!accent_) canvas.StrokeRoundedRect(r, t.cornerRadius, t.controlStroke, 1 / canvas.Scale());
  Size text = Label().Size();
  Color ink = accent_ ? t.textOnAccent : t.textPrimary;
  canvas.DrawTextLayout(Label(), {std::round((r.width - text.width) / 2), std::round((r.height - text.height) / 2)}, ink);
  if (ShowsFocusVisual()) {
    canvas.StrokeRoundedRect({r.x - 3, r.y - 3, r.width + 6, r.height + 6}, t.cornerRadius + 3, t.focusOuter, 2);
  }
}

bool DemoButton::OnPointerDown(const PointerEvent& e) { return e.button == PointerButton::Left; }

bool DemoButton::OnPointerUp(const PointerEvent& e) {
  if (e.button != PointerButton::Left) return false;
  if (pressed() && Bounds().Contains(e.position)) AccessInvoke();
  return true;
}

bool DemoButton::OnKeyDown(const KeyEvent& e) {
  if (e.modifiers & ~Modifier::Shift) return false;
  if (e.key != Key::Space && e.key != Key::Enter) return false;
  if (!e.repeat) AccessInvoke();
  return true;
}

void ShapesPanel::OnRender(Canvas& canvas) {
  const Theme& t = CurrentTheme();
  canvas.FillRoundedRect({0, 0, 80, 60}, 8, t.accent);
  canvas.StrokeRoundedRect({90, 0, 80, 60}, 8, t.controlStrongStroke, 2);
  canvas.FillEllipse({220, 30}, 30, 30, t.success);
  canvas.StrokeEllipse({220, 30}, 30, 30, t.textPrimary, 3);
  Gradient g;
  g.start = {0, 80};
  g.end = {170, 80};
  g.stops = {{0, t.accent}, {1, t.caution}};
  canvas.FillRectGradient({0, 75, 170, 30}, g);
  PathSpec star;
  star.MoveTo({220, 72}).LineTo({230, 100}).LineTo({258, 100}).LineTo({236, 116}).LineTo({244, 144});
  star.LineTo({220, 127}).LineTo({196, 144}).LineTo({204, 116}).LineTo({182, 100}).LineTo({210, 100}).Close();
  canvas.FillPath(star, t.critical);
  StrokeStyle dashed;
  dashed.width = 2;
  dashed.dash = DashStyle::Dashed;
  canvas.DrawLineStyled({0, 125}, {170, 125}, t.textSecondary, dashed);
  StrokeStyle dotted = dashed;
  dotted.dash = DashStyle::Dotted;
  dotted.cap = LineCap::Round;
  canvas.DrawLineStyled({0, 140}, {170, 140}, t.textSecondary, dotted);
}

}  // namespace Corvan::Widget::Demo
