/*
 * A text widget that keeps its raw text and a display text, and lays out the display text through
 * a TextLayout built lazily at a chosen width. Each setter that can change the layout goes through
 * TextChanged, which parses mnemonics again, drops the layout and invalidates measure and visual.
 * Measure rebuilds at the available width only when wrapping or trimming. Arrange rebuilds when
 * the given width differs and the layout depends on it, and render builds a layout if none exists.
 * OnAccessKey focuses the target or, failing that, the first focusable widget after the label
 * among its siblings.
 */
#include "widget/label.h"

#include <cmath>
#include <functional>

#include "widget/accessibility.h"
#include "widget/host.h"
#include "widget/mnemonic.h"

namespace Corvan::Widget {

namespace {

// The first focusable, visible and enabled widget of `w`'s subtree, pre-order.
Widget* FirstFocusableIn(Widget* w) {
  // A hidden or disabled widget rules out its whole subtree, children included.
  if (!w->visible() || !w->enabled()) return nullptr;
  if (w->IsFocusable()) return w;
  for (size_t i = 0; i < w->ChildCount(); ++i) {
    if (Widget* found = FirstFocusableIn(w->ChildAt(i))) return found;
  }
  return nullptr;
}

}  // namespace

Label::Label(std::u16string text, LabelStyle style) : text_(std::move(text)), style_(style) {
  SetRole(Role::Text);
  // Parsing mnemonics here makes displayText correct before any layout is built.
  TextChanged();
}

void Label::SetText(std::u16string text) {
  // Equal text returns early, so setting the same text twice raises only one name-changed event.
  if (text == text_) return;
  text_ = std::move(text);
  TextChanged();
  // The event is raised only once the label is attached to a host.
  if (host()) host()->RaiseAccessibilityEvent(this, AccessEvent::NameChanged);
}

void Label::SetUseMnemonic(bool use) {
  useMnemonic_ = use;
  TextChanged();
}

void Label::SetStyle(LabelStyle style) {
  style_ = style;
  TextChanged();
}

void Label::SetWrap(bool wrap) {
  wrap_ = wrap;
  TextChanged();
}

void Label::SetTrimming(bool trimming) {
  trimming_ = trimming;
  TextChanged();
}

void Label::SetBold(bool bold) {
  bold_ = bold;
  TextChanged();
}

void Label::SetColorKind(ColorKind kind) {
  colorKind_ = kind;
  // Colour does not affect the layout, so only a repaint is requested.
  InvalidateVisual();
}

void Label::SetTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  TextChanged();
}

// Stores a link rather than the pointer; target() reads the link's widget on every call.
void Label::SetTarget(Widget* target) { target_ = target ? target->Link() : nullptr; }

void Label::TextChanged() {
  if (useMnemonic_) {
    // For example, "Save &as && close" yields the display text "Save as & close" with the
    // underline at index 5.
    Mnemonic m = ParseMnemonic(text_);
    displayText_ = std::move(m.text);
    accessKey_ = m.key;
    accessKeyIndex_ = m.index;
  } else {
    displayText_ = text_;
    accessKey_ = 0;
    // -1 tells OnRender there is nothing to underline.
    accessKeyIndex_ = -1;
  }
  // An empty layout makes the next measure or render build a new one.
  layout_ = {};
  InvalidateMeasure();
  InvalidateVisual();
}

FontSpec Label::Font() const {
  const Theme& theme = CurrentTheme();
  FontSpec font;
  switch (style_) {
    case LabelStyle::Body: font = {{}, theme.bodyFontSize, 400}; break;
    case LabelStyle::Caption: font = {{}, theme.captionFontSize, 400}; break;
    case LabelStyle::Subtitle: font = {{}, theme.subtitleFontSize, 600}; break;
    // Title uses a fixed size of 28 instead of a theme size.
    case LabelStyle::Title: font = {{}, 28, 600}; break;
  }
  // Bold changes only the weight; the size stays the style's.
  if (bold_) font.weight = 600;
  return font;
}

TextStyle Label::Style() const {
  return {alignment_, ParagraphAlignment::Top, wrap_ ? TextWrapping::Wrap : TextWrapping::NoWrap,
          trimming_ ? TextTrimming::CharacterEllipsis : TextTrimming::None};
}

void Label::BuildLayout(float width) {
  layout_ = TextLayout::Create(displayText_, Font(), {width, INFINITY}, Style());
  layoutWidth_ = width;
}

Size Label::MeasureOverride(Size available) {
  // Without wrapping or trimming, the text is laid out at infinite width and reports its natural
  // one-line width even when less is available. Eighteen 7-DIP characters measure 126 in a 60-wide
  // slot.
  bool constrained = wrap_ || trimming_;
  BuildLayout(constrained ? available.width : INFINITY);
  Size s = layout_.Size();
  // Rounded up to whole DIPs.
  return {std::ceil(s.width), std::ceil(s.height)};
}

void Label::ArrangeOverride(Size final) {
  // Wrapping, trimming and alignment work within the width actually given.
  bool needsWidth = wrap_ || trimming_ || alignment_ != TextAlignment::Leading;
  // Comparing with layoutWidth_ skips the rebuild when measure already built the layout at this
  // width.
  if (needsWidth && final.width != layoutWidth_) BuildLayout(final.width);
}

void Label::OnRender(Canvas& canvas) {
  // A layout dropped by a text, theme or DPI change is rebuilt here if no measure has run since.
  if (layout_.Empty()) BuildLayout(wrap_ || trimming_ ? size().width : INFINITY);
  if (accessKeyIndex_ >= 0) {
    bool underline = host() && host()->UnderlinesAccessKeys();
    // The underline is set or cleared on every render, so it follows the host's access-key state
    // without any text change.
    layout_.SetUnderline(uint32_t(accessKeyIndex_), 1, underline);
  }
  Color color = IsEnabledInTree() ? ColorOfKind(CurrentTheme(), colorKind_) : CurrentTheme().textDisabled;
  canvas.DrawTextLayout(layout_, {0, 0}, color);
}

void Label::OnAccessKey() {
  if (Widget* t = target()) {
    t->Focus(FocusReason::Keyboard);
    return;
  }
  Widget* parent = this->parent();
  if (!parent) return;
  bool after = false;
  // Only siblings after the label are searched, each depth first and in child order; earlier
  // siblings and widgets outside the parent are never tried.
  for (size_t i = 0; i < parent->ChildCount(); ++i) {
    Widget* sibling = parent->ChildAt(i);
    if (sibling == this) {
      after = true;
      continue;
    }
    if (!after) continue;
    if (Widget* found = FirstFocusableIn(sibling)) {
      found->Focus(FocusReason::Keyboard);
      return;
    }
  }
}

}  // namespace Corvan::Widget
