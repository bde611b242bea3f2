/*
 * Implements the text field widget on top of a TextEditModel. Setters update the model and mark
 * the cached layout dirty, and Layout() rebuilds the TextLayout lazily from the model's display
 * text. TextArea, TextOrigin and CaretAt map model indices to local coordinates for hit testing,
 * scrolling and painting. Every edit passes through Notify, which re-lays out the text, scrolls,
 * restarts the blink, validates and runs callbacks, checking the widget link after each callback
 * in case it destroyed the box. OnRender paints the fill, border, placeholder, selection,
 * composition underlines, text or dot mask, caret, scroll thumb, reveal button and Caps Lock hint
 * in that order.
 */
#include "widget/input/text_box.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/host.h"
#include "widget/input/context_menu.h"
#include "widget/platform_services.h"

namespace Corvan::Widget::Input {

namespace {

constexpr float kLeftPadding = 10;
constexpr float kRightPadding = 8;
constexpr float kMultiLineTop = 6;
// Subtracted from the box height to get the multi-line text area, and added back in
// MeasureOverride, so a measured box fits exactly visibleLines_ lines.
constexpr float kMultiLineBottomRoom = 12;
constexpr float kRevealMargin = 4;
// Room kept for the Caps Lock hint when measuring its text gives zero width.
constexpr float kCapsHintFallbackWidth = 60;
constexpr float kThumbWidth = 3;
constexpr float kThumbMinLength = 20;
constexpr std::u16string_view kCapsLockText = u"Caps Lock";
constexpr float kMaskDotRadius = 3;

std::u16string Replace2028(std::u16string text, std::u16string_view with) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == TextBox::kLineSeparator) {
      out += with;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::u16string ToLineSeparators(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    out += text[i] == u'\r' || text[i] == u'\n' ? TextBox::kLineSeparator : text[i];
  }
  return out;
}

// The inner loop consumes a whole run of breaks before appending one space, so "x\r\n\ny" becomes
// "x y"; leading or trailing breaks leave a leading or trailing space.
std::u16string FlattenLineBreaks(std::u16string_view text) {
  auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029; };
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (!isBreak(text[i])) {
      out += text[i++];
      continue;
    }
    while (i < text.size() && isBreak(text[i])) ++i;
    out += u' ';
  }
  return out;
}

TextBox::TextBox() { SetRole(Role::Edit); }

TextBox::~TextBox() = default;

// Host time scaled by 1000; 0 when the box has no host.
double TextBox::NowMs() const { return host() ? host()->Now() * 1000 : 0; }

// ---- Content ----

void TextBox::SetText(std::u16string_view text) {
  // Only a multi-line box converts breaks; a single-line box stores the text unchanged.
  std::u16string value = multiLine_ ? ToLineSeparators(text) : std::u16string(text);
  // Compared in stored form, so "\r\n" against an already stored U+2028 counts as unchanged and
  // skips validation.
  bool changed = value != model_.Text();
  model_.SetContent(value);
  scrollX_ = 0;
  layoutDirty_ = true;
  // The layout is dirty, so the caret is measured on the new text; this also keeps scrollY_ in
  // range.
  ScrollCaretIntoView();
  if (changed) {
    // A password box raises no event, so its value is not announced.
    if (!password_ && host()) host()->RaiseAccessibilityEvent(this, 3);
    RunValidation();
  }
  InvalidateVisual();
}

std::u16string TextBox::Text() const { return Replace2028(model_.Text(), u"\n"); }

void TextBox::SetPlaceholder(std::u16string text) {
  placeholder_ = std::move(text);
  InvalidateVisual();
}

void TextBox::SetReadOnly(bool readOnly) {
  model_.SetReadOnly(readOnly);
  // AcceptsTextInput depends on the read-only flag, so the host re-queries it.
  if (host()) host()->UpdateTextInput();
  InvalidateVisual();
}

void TextBox::SetMultiLine(bool multiLine) {
  multiLine_ = multiLine;
  scrollX_ = scrollY_ = 0;
  DropLayouts();
  InvalidateMeasure();
}

void TextBox::SetVisibleLines(int32_t lines) {
  // Values below 1 become 1.
  visibleLines_ = std::max(1, lines);
  InvalidateMeasure();
}

void TextBox::SetFont(const FontSpec& font) {
  customFont_ = font;
  DropLayouts();
  InvalidateMeasure();
}

void TextBox::SetTextColor(Color color) {
  customColor_ = color;
  InvalidateVisual();
}

void TextBox::SetInsets(float leading, float trailing) {
  leadingInset_ = leading;
  trailingInset_ = trailing;
  // Insets change only the text area, not the measured size, so no InvalidateMeasure.
  DropLayouts();
}

void TextBox::SetPassword(bool password) {
  password_ = password;
  // The model's masking follows Masked(), so both the password and revealed flags refresh the
  // display text, and the layout must be rebuilt.
  model_.SetMasked(Masked());
  DropLayouts();
  // AcceptsTextInput depends on password_.
  if (host()) host()->UpdateTextInput();
}

void TextBox::SetRevealButton(bool shown) {
  revealButton_ = shown;
  DropLayouts();
}

void TextBox::SetRevealed(bool revealed) {
  // Returning early avoids a needless relayout.
  if (revealed == revealed_) return;
  revealed_ = revealed;
  model_.SetMasked(Masked());
  DropLayouts();
}

void TextBox::SetCapsLockHint(bool hint) {
  capsLockHint_ = hint;
  InvalidateVisual();
}

// ---- Accessibility ----

std::u16string TextBox::AccessValue() const { return password_ ? std::u16string() : Text(); }

std::u16string TextBox::AccessHelpText() const {
  // A validation message takes the place of the base help text.
  return validationMessage_.empty() ? Widget::AccessHelpText() : validationMessage_;
}

bool TextBox::AccessSetValue(const std::u16string& value) {
  // Returns false without touching the text when the box is read-only, a password box or disabled.
  if (model_.readOnly() || password_ || !IsEnabledInTree()) return false;
  // Taken before SetText so onTextChanged runs only if the box still exists; SetText itself never
  // calls it.
  std::shared_ptr<WidgetLink> link = Link();
  SetText(value);
  if (link->widget && onTextChanged) onTextChanged();
  return true;
}

// Text input is refused when read-only, or in a password box with imeOffInPassword_ set.
bool TextBox::AcceptsTextInput() const { return !model_.readOnly() && !(password_ && imeOffInPassword_); }

// ---- Layout ----

FontSpec TextBox::Font() const { return customFont_ ? *customFont_ : FontSpec{{}, CurrentTheme().bodyFontSize, 400}; }

// Clears the line probe as well as the layout, so a font or DPI change re-measures the line height
// too.
void TextBox::DropLayouts() {
  layoutDirty_ = true;
  lineProbe_ = {};
  InvalidateVisual();
}

bool TextBox::RevealButtonShown() const {
  // Needs password mode and some text, and focus or an active reveal, so a revealed box keeps its
  // button after losing focus.
  return password_ && revealButton_ && (focused() || revealed_) && !model_.Text().empty();
}

Rect TextBox::RevealButtonRect() const {
  Size s = size();
  // Right-aligned inside the trailing inset with kRevealMargin on top, right and bottom; for a
  // 200×32 box with no inset it is {168, 4, 28, 24}.
  return {s.width - kRevealWidth - kRevealMargin - trailingInset_, kRevealMargin, kRevealWidth,
          std::max(0.0f, s.height - 2 * kRevealMargin)};
}

bool TextBox::CapsLockHintShown() const {
  // Caps Lock state is queried from the platform on every call.
  return password_ && capsLockHint_ && !multiLine_ && focused() && PlatformServices().CapsLockOn();
}

Rect TextBox::TextArea() const {
  Size s = size();
  float left = kLeftPadding + leadingInset_;
  float right = s.width - kRightPadding - trailingInset_;
  if (RevealButtonShown()) right -= kRevealWidth;
  if (CapsLockHintShown()) {
    Size hint = MeasureText(kCapsLockText, {{}, CurrentTheme().bodyFontSize - 2, 400}, INFINITY, {});
    // The hint's room is its measured width plus 8, or kCapsHintFallbackWidth when the measured
    // width is zero.
    right -= hint.width > 0 ? hint.width + 8 : kCapsHintFallbackWidth;
  }
  // Width floors at 0 when paddings and insets exceed the box.
  Rect area = {left, 0, std::max(0.0f, right - left), s.height};
  // For a box 100 high the multi-line area is y 6, height 88.
  if (multiLine_) area = {left, kMultiLineTop, area.width, std::max(0.0f, s.height - kMultiLineBottomRoom)};
  return area;
}

const TextLayout& TextBox::Layout() const {
  // Single-line text is laid out unbounded so it never wraps; multi-line wraps at the area width,
  // at least 1.
  float width = multiLine_ ? std::max(1.0f, TextArea().width) : kUnboundedLayoutLength;
  // A width change in multi-line mode rewraps the text.
  if (layoutDirty_ || layout_.Empty() || width != layoutWidth_) {
    TextStyle style;
    style.wrapping = multiLine_ ? TextWrapping::Wrap : TextWrapping::NoWrap;
    // Laid out from the display text, which holds mask characters when masked; indices must pass
    // through TextToDisplay and DisplayToText.
    layout_ = TextLayout::Create(model_.DisplayText(), Font(), {width, kUnboundedLayoutLength}, style);
    layoutWidth_ = width;
    layoutDirty_ = false;
  }
  return layout_;
}

float TextBox::LineHeight() const {
  // Latin, Hangul and kana: the lines of the fallback fonts are taller than the UI font's.
  if (lineProbe_.Empty()) {
    lineProbe_ = TextLayout::Create(u"A\uAC00\u3042", Font(), {kUnboundedLayoutLength, kUnboundedLayoutLength}, {});
  }
  return lineProbe_.Size().height;
}

Point TextBox::TextOrigin() const {
  Rect area = TextArea();
  // Multi-line text scrolls only vertically.
  if (multiLine_) return {area.x, area.y - scrollY_};
  // The layout's own height: a line of Korean or Japanese is taller than one of Latin.
  float height = model_.Text().empty() ? LineHeight() : Layout().Size().height;
  return {area.x - scrollX_, std::round(area.y + (area.height - height) / 2)};
}

CaretPlace TextBox::CaretAt(size_t index) const {
  const TextLayout& layout = Layout();
  const std::u16string& text = model_.Text();
  // A caret after a final line break sits at the start of the empty last line.
  if (multiLine_ && index == text.size() && index > 0 && text.back() == kLineSeparator) {
    CaretPlace before = layout.CaretPosition(uint32_t(model_.TextToDisplay(index - 1)), false);
    float height = before.height > 0 ? before.height : LineHeight();
    return {0, before.y + height, height};
  }
  CaretPlace place = layout.CaretPosition(uint32_t(model_.TextToDisplay(index)), false);
  // A zero-height caret, as from an empty layout, falls back to the line height.
  if (place.height <= 0) place.height = LineHeight();
  return place;
}

Rect TextBox::CaretRect() const {
  CaretPlace place = CaretAt(model_.Caret());
  Point origin = TextOrigin();
  // A 1-wide rectangle offset by the layout origin.
  return {origin.x + place.x, origin.y + place.y, 1, place.height};
}

size_t TextBox::IndexAt(Point local) {
  const TextLayout& layout = Layout();
  Rect area = TextArea();
  Point origin = TextOrigin();
  // Equivalent to local.x minus TextOrigin().x.
  float x = local.x - area.x + scrollX_;
  // Single-line hits use the middle of the one line, so any vertical position counts.
  float y = multiLine_ ? local.y - origin.y : LineHeight() / 2;
  if (multiLine_ && y < 0) return 0;
  // Below the text, an empty text or one ending in a separator gives the end, which is the empty
  // last line; otherwise the hit goes to the last line.
  if (multiLine_ && y >= layout.Size().height) {
    if (model_.Text().empty() || model_.Text().back() == kLineSeparator) return model_.Text().size();
    y = layout.Size().height - LineHeight() / 2;
  }
  TextHit hit = layout.HitTestPoint(x, y);
  size_t display = hit.position;
  std::u16string shown = model_.DisplayText();
  // A hit on the right half of a character moves past the whole character via the model's
  // boundary, not by one unit.
  if (hit.trailing && display < shown.size()) {
    // A trailing hit on the break that ends a line stays before it.
    if (shown[display] != kLineSeparator) display = model_.boundary().NextCharacter(shown, display);
  }
  return model_.DisplayToText(display);
}

Size TextBox::MeasureOverride(Size available) {
  const Theme& theme = CurrentTheme();
  if (!multiLine_) return {std::isfinite(available.width) ? available.width : 200, theme.controlHeight};
  float width = std::isfinite(available.width) ? available.width : 240;
  // E.g. 3 lines of 19 give 57 + 12 = 69.
  return {width, float(visibleLines_) * LineHeight() + kMultiLineBottomRoom};
}

void TextBox::ArrangeOverride(Size) {
  // The clamp comes first because a new size can shrink the scroll range.
  ClampScroll();
  ScrollCaretIntoView();
}

// ---- Scrolling ----

void TextBox::ClampScroll() {
  const TextLayout& layout = Layout();
  Rect area = TextArea();
  if (multiLine_) {
    scrollX_ = 0;
    scrollY_ = std::clamp(scrollY_, 0.0f, std::max(0.0f, layout.Size().height - area.height));
  } else {
    scrollY_ = 0;
    // The +2 leaves room for the caret after the last glyph, matching the -2 in
    // ScrollCaretIntoView.
    scrollX_ = std::clamp(scrollX_, 0.0f, std::max(0.0f, layout.Size().width + 2 - area.width));
  }
}

void TextBox::ScrollCaretIntoView() {
  Rect area = TextArea();
  CaretPlace caret = CaretAt(model_.Caret());
  if (multiLine_) {
    if (caret.y < scrollY_) scrollY_ = caret.y;
    // This is the minimal scroll: with area 80, caret y 100, height 20 and scrollY_ 0, scrollY_
    // becomes 40.
    if (caret.y + caret.height > scrollY_ + area.height) scrollY_ = caret.y + caret.height - area.height;
    // Includes the caret's bottom so a caret on an empty last line below the layout stays
    // reachable.
    float content = std::max(caret.y + caret.height, Layout().Size().height);
    scrollY_ = std::clamp(scrollY_, 0.0f, std::max(0.0f, content - area.height));
    scrollX_ = 0;
    return;
  }
  // With area width 100, caret x 150 and scrollX_ 0, scrollX_ becomes 52.
  if (caret.x - scrollX_ > area.width - 2) scrollX_ = caret.x - area.width + 2;
  if (caret.x - scrollX_ < 0) scrollX_ = caret.x;
  scrollX_ = std::clamp(scrollX_, 0.0f, std::max(0.0f, Layout().Size().width + 2 - area.width));
}

// ---- Notification ----

bool TextBox::Notify(const Models::EditResult& result, bool keepDesiredX) {
  if (!result.Changed()) return true;
  std::shared_ptr<WidgetLink> link = Link();
  // Marked before ScrollCaretIntoView so the caret is measured on the new text.
  layoutDirty_ = true;
  ScrollCaretIntoView();
  RestartBlink();
  // -1 means no remembered column; only vertical moves keep it.
  if (!keepDesiredX) desiredX_ = -1;
  InvalidateVisual();
  // Lets the host move the IME windows with the caret.
  if (host() && focused()) host()->UpdateTextInput();
  if (result.textChanged) {
    if (!password_ && host()) host()->RaiseAccessibilityEvent(this, 3);
    RunValidation();
    // onValidationChanged may have destroyed the box.
    if (!link->widget) return false;
    if (onTextChanged) onTextChanged();
    if (!link->widget) return false;
  }
  if (result.compositionChanged && onCompositionChanged) onCompositionChanged();
  // onCompositionChanged may also destroy it.
  return link->widget != nullptr;
}

void TextBox::RunValidation() {
  if (!validate) return;
  std::u16string message = validate(Text());
  // The message and onValidationChanged change only when the message differs.
  if (message == validationMessage_) return;
  validationMessage_ = message;
  InvalidateVisual();
  if (onValidationChanged) onValidationChanged(validationMessage_);
}

void TextBox::RestartBlink() {
  caretVisible_ = true;
  // The old timer is killed first so two timers never toggle together.
  if (blinkTimer_) KillTimer(blinkTimer_);
  blinkTimer_ = 0;
  if (!focused()) return;
  double seconds = PlatformServices().CaretBlinkSeconds();
  // A non-positive, NaN or infinite interval means no blinking; the caret stays visible.
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  blinkTimer_ = SetTimer(
      seconds,
      [this] {
        caretVisible_ = !caretVisible_;
        InvalidateVisual();
      },
      true);
}

// ---- Painting ----

void TextBox::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  Rect bounds = Bounds();
  bool enabled = IsEnabledInTree();
  bool invalid = !validationMessage_.empty();
  // One device pixel in local units.
  float pixel = 1 / canvas.Scale();
  float radius = theme.cornerRadius;

  Color fill = !enabled    ? theme.controlFillDisabled
               : focused() ? theme.surfaceBackground
               : hovered() ? theme.controlFillHover
                           : theme.controlFill;
  canvas.FillRoundedRect(bounds, radius, fill);
  // An invalid box gets the critical stroke even when disabled.
  canvas.StrokeRoundedRect(bounds, radius,
                           invalid   ? theme.critical
                           : enabled ? theme.controlStroke
                                     : theme.controlSubtleStroke,
                           pixel);
  if (enabled) {
    canvas.PushRoundedClip(bounds, radius);
    // A 2-unit bar marks focus or an error, otherwise a one-pixel line; the rounded clip trims its
    // ends.
    if (focused() || invalid) {
      canvas.FillRect({0, bounds.height - 2, bounds.width, 2}, invalid ? theme.critical : theme.accent);
    } else {
      canvas.FillRect({0, bounds.height - pixel, bounds.width, pixel}, theme.controlStrongStroke);
    }
    canvas.PopClip();
  }

  Rect area = TextArea();
  Color textColor = !enabled ? theme.textDisabled : customColor_ ? *customColor_ : theme.textPrimary;
  const Models::Composition& composition = model_.composition();
  canvas.PushClip(area);
  Point origin = TextOrigin();
  // The placeholder shows only when the text is empty and nothing is being composed.
  if (model_.Text().empty() && !composition.active && !placeholder_.empty()) {
    TextLayout hint = TextLayout::Create(placeholder_, {{}, theme.bodyFontSize, 400},
                                         {kUnboundedLayoutLength, kUnboundedLayoutLength}, {});
    Point at = multiLine_ ? origin : Point{area.x, std::round(area.y + (area.height - hint.Size().height) / 2)};
    canvas.DrawTextLayout(hint, at, enabled ? theme.textSecondary : theme.textDisabled);
  }
  const TextLayout& layout = Layout();
  // Converts a text range to display indices and shifts the layout rectangles to local
  // coordinates.
  auto rangeRects = [&](size_t start, size_t end) {
    size_t from = model_.TextToDisplay(start);
    size_t to = model_.TextToDisplay(end);
    std::vector<Rect> rects = layout.RangeRects(uint32_t(from), uint32_t(to - from));
    for (Rect& r : rects) r = {r.x + origin.x, r.y + origin.y, r.width, r.height};
    return rects;
  };
  if (focused() && !composition.active && model_.HasSelection()) {
    for (const Rect& r : rangeRects(model_.SelectionStart(), model_.SelectionEnd())) {
      canvas.FillRect(r, theme.accent.WithAlpha(0.4f));
    }
  }
  if (composition.active) {
    auto underline = [&](size_t start, size_t end, float thickness, Color color) {
      for (const Rect& r : rangeRects(start, end)) {
        canvas.FillRect({r.x, r.Bottom() - thickness, r.width, thickness}, color);
      }
    };
    // Without runs, the whole composition gets one thin underline.
    if (composition.runs.empty()) underline(composition.start, composition.end, pixel, textColor);
    for (const Models::CompositionRun& run : composition.runs) {
      size_t start = composition.start + run.start;
      // A run's end is capped at the composition's end.
      size_t end = std::min(composition.start + run.end, composition.end);
      // Attributes 1 and 3 get the selection tint and a 2-unit underline, 4 a thin critical
      // underline, and others a thin underline in the text colour.
      if (run.attribute == 1 || run.attribute == 3) {
        for (const Rect& r : rangeRects(start, end)) canvas.FillRect(r, theme.accent.WithAlpha(0.4f));
        underline(start, end, 2, textColor);
      } else if (run.attribute == 4) {
        underline(start, end, pixel, theme.critical);
      } else {
        underline(start, end, pixel, textColor);
      }
    }
  }
  if (Masked()) {
    DrawMask(canvas, origin, textColor);
  } else {
    canvas.DrawTextLayout(layout, origin, textColor);
  }
  if (focused() && caretVisible_ && !model_.readOnly() && !model_.HasSelection()) {
    Rect caret = CaretRect();
    // Only x and y are snapped; the width is then at least one local unit.
    Rect snapped = canvas.SnapToPixels({caret.x, caret.y, 0, caret.height});
    canvas.FillRect({snapped.x, snapped.y, std::max(1.0f, pixel), snapped.height}, textColor);
  }
  canvas.PopClip();

  float content = layout.Size().height;
  if (multiLine_ && content > area.height && content > 0) {
    // With area 80 and content 320 the thumb is max(20, 20) = 20 long, travel is 60 and range 240,
    // so scrollY_ 120 puts its top at area.y + 30.
    float length = std::max(kThumbMinLength, area.height * area.height / content);
    float travel = std::max(0.0f, area.height - length);
    float range = content - area.height;
    float top = area.y + (range > 0 ? scrollY_ / range * travel : 0);
    Color thumb = theme.textSecondary;
    canvas.FillRoundedRect({bounds.width - 6, top, kThumbWidth, length}, 1.5f, thumb.WithAlpha(thumb.a * 0.7f));
  }
  if (RevealButtonShown()) {
    Rect button = RevealButtonRect();
    if (revealPressed_) canvas.FillRoundedRect(button, radius, theme.subtleFillPressed);
    canvas.DrawIcon(kRevealGlyph, button, 12, revealed_ ? theme.accent : theme.textSecondary);
  }
  if (CapsLockHintShown()) {
    TextLayout hint = TextLayout::Create(kCapsLockText, {{}, theme.bodyFontSize - 2, 400},
                                         {kUnboundedLayoutLength, kUnboundedLayoutLength}, {});
    // The hint sits 4 units left of the reveal button, or 10 from the right edge.
    float right = RevealButtonShown() ? RevealButtonRect().x - 4 : bounds.width - 10;
    Size s = hint.Size();
    canvas.DrawTextLayout(hint, {right - s.width, std::round((bounds.height - s.height) / 2)}, theme.caution);
  }
}

// One dot per character where the laid-out mask characters are, so that a font
// without the mask character never shows boxes.
void TextBox::DrawMask(Canvas& canvas, Point origin, Color color) const {
  const TextLayout& layout = Layout();
  // One dot per display unit.
  size_t count = model_.DisplayText().size();
  CaretPlace from = layout.CaretPosition(0, false);
  for (size_t i = 0; i < count; ++i) {
    CaretPlace to = layout.CaretPosition(uint32_t(i + 1), false);
    float advance = to.x - from.x;
    // The radius is at most 3 and at most 30% of the advance, so dots never touch on narrow
    // glyphs; fabs covers negative advances.
    float radius = std::min(kMaskDotRadius, std::fabs(advance) * 0.3f);
    float height = from.height > 0 ? from.height : LineHeight();
    // Each dot is centred in its character's cell, using the line height when the caret height is
    // zero.
    canvas.FillEllipse({origin.x + from.x + advance / 2, origin.y + from.y + height / 2}, radius, radius, color);
    from = to;
  }
}

}  // namespace Corvan::Widget::Input
