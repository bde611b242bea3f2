/*
 * ComboBox shows one selected string from a list and opens a ComboPopup listing them all. While
 * open, it pushes key and character handlers onto the host's input router and keeps the returned
 * token in keyboard_. Close and the popup's dismissal reset that token, so keys return to normal
 * routing. Every selection change goes through SetSelected, which syncs the editable TextBox
 * child, raises an accessibility event and calls onSelectionChanged. In editable mode a TextBox
 * child covers the control and only the right-hand button strip toggles the list; otherwise the
 * whole control toggles it and paints its own text.
 */
#include "widget/input/combo_box.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/host.h"

namespace Corvan::Widget::Input {

namespace {

constexpr uint32_t kF4 = 115;
constexpr float kChevronSize = 12;
constexpr float kTextLeft = 11;

// Treats every key code from Key::Left through Key::Down as an arrow key.
bool IsNavigationKey(uint32_t key) {
  return key == Key::Home || key == Key::End || (key >= Key::Left && key <= Key::Down);
}

}  // namespace

ComboBox::ComboBox() {
  SetRole(Role::ComboBox);
  // The popup calls back into this box; the destructor empties both callbacks so later popup calls
  // find nothing to run.
  popup_.onChosen = [this](int32_t index) { Choose(index); };
  popup_.onDismissed = [this] {
    open_ = false;
    keyboard_.Reset();
    InvalidateVisual();
  };
}

ComboBox::~ComboBox() {
  keyboard_.Reset();
  popup_.onChosen = {};
  popup_.onDismissed = {};
}

// Type-ahead timing is in milliseconds; without a host the clock reads 0.
double ComboBox::NowMs() const { return host() ? host()->Now() * 1000 : 0; }

// ---- Items and selection ----

void ComboBox::SetItems(std::vector<std::u16string> items) {
  // Closes first because an open popup was given a pointer to items_, which is about to be
  // replaced.
  Close();
  items_ = std::move(items);
  typeAhead_.Clear();
  layout_ = {};
  InvalidateMeasure();
  InvalidateVisual();
  // An index that falls off the new list clears the selection; a still-valid index keeps its
  // position even if its text changed, and layout_ is already reset so the new text draws.
  if (selected_ >= int32_t(items_.size())) SetSelected(-1);
}

void ComboBox::SetSelected(int32_t index) {
  // -1 means no selection; out-of-range and unchanged indexes return early, so no event or
  // callback fires for them.
  if (index < -1 || index >= int32_t(items_.size()) || index == selected_) return;
  selected_ = index;
  layout_ = {};
  if (textBox_) textBox_->SetText(SelectedText());
  InvalidateVisual();
  if (host()) host()->RaiseAccessibilityEvent(this, 3);
  if (onSelectionChanged) onSelectionChanged(index);
}

std::u16string ComboBox::SelectedText() const {
  return selected_ >= 0 && selected_ < int32_t(items_.size()) ? items_[size_t(selected_)] : std::u16string();
}

void ComboBox::SetEditable(bool editable) {
  if (editable == this->editable()) return;
  if (editable) {
    textBox_ = AddChild(std::make_unique<TextBox>());
    textBox_->SetInsets(0, kButtonWidth - 8);
    textBox_->SetText(SelectedText());
    textBox_->onFocusLost = [this] { Close(); };
  } else {
    // Keeping the removed child in a local destroys it only at the end of this branch.
    std::unique_ptr<Widget> removed = RemoveChild(textBox_);
    textBox_ = nullptr;
  }
  InvalidateMeasure();
}

// ---- The list ----

void ComboBox::Open() {
  // A host is needed for screen placement and input routing, and popup_.Open may still refuse,
  // leaving the box closed.
  if (open_ || !host()) return;
  Rect anchor = ScreenBounds();
  if (!popup_.Open(host(), &items_, selected_, maxVisibleItems_, anchor, size().width)) return;
  open_ = true;
  InputHandlers handlers;
  handlers.keyDown = [this](const KeyEvent& e) { return OnPopupKey(e); };
  handlers.character = [this](const CharEvent& e) { return OnPopupChar(e); };
  keyboard_ = host()->inputRouter().Push(std::move(handlers));
  InvalidateVisual();
}

void ComboBox::Close() {
  if (!open_) return;
  open_ = false;
  keyboard_.Reset();
  popup_.Close();
  InvalidateVisual();
}

void ComboBox::Toggle() {
  if (open_) {
    Close();
  } else {
    Open();
  }
}

void ComboBox::Choose(int32_t index) {
  Close();
  SetSelected(index);
}

int32_t ComboBox::TypeAhead(char32_t c, int32_t current) {
  return int32_t(typeAhead_.Type(c, NowMs(), current, int64_t(items_.size()),
                                 [this](int64_t row) { return std::u16string_view(items_[size_t(row)]); }));
}

bool ComboBox::OnPopupKey(const KeyEvent& e) {
  ComboPopup::Panel* panel = popup_.panel();
  if (!panel) return false;
  int32_t count = int32_t(items_.size());
  int32_t highlight = panel->highlight();
  bool alt = e.modifiers & Modifier::Alt;
  // Clamps to the list, so moves past either end stop there; with no highlight (-1), Down lands on
  // row 0.
  auto moveTo = [&](int32_t index) {
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    panel->SetHighlight(index);
    panel->ScrollIntoView(index);
  };
  // Without a highlighted row the list just closes and the selection stays unchanged.
  auto chooseOrClose = [&] {
    if (highlight >= 0) {
      Choose(highlight);
    } else {
      Close();
    }
  };
  // Pages move one row less than the visible count, at least one: with 8 visible rows, PageDown
  // moves 7.
  int32_t page = std::max(1, panel->visibleRows() - 1);
  switch (e.key) {
    case Key::Up:
    case Key::Down:
      if (alt) {
        chooseOrClose();
      } else {
        moveTo(e.key == Key::Up ? highlight - 1 : highlight + 1);
      }
      return true;
    case Key::PageUp: moveTo(highlight - page); return true;
    case Key::PageDown: moveTo(highlight + page); return true;
    case Key::Home:
    case Key::End:
      if (editable()) return false;
      moveTo(e.key == Key::Home ? 0 : count - 1);
      return true;
    case Key::Enter:
    case kF4: chooseOrClose(); return true;
    case Key::Escape: Close(); return true;
    // Tab commits or closes, but is reported as unhandled so its usual handling still runs.
    case Key::Tab: chooseOrClose(); return false;
    default: return false;
  }
}

bool ComboBox::OnPopupChar(const CharEvent& e) {
  if (editable() || e.system || e.codePoint < 32) return false;
  // A space that does not extend a running type-ahead search is swallowed, so a lone space does
  // nothing but "new york" can still be typed.
  if (e.codePoint == U' ' && !typeAhead_.Running(NowMs())) return true;
  ComboPopup::Panel* panel = popup_.panel();
  // The search starts from the highlighted row, or from the selection if the panel is gone.
  int32_t match = TypeAhead(e.codePoint, panel ? panel->highlight() : selected_);
  if (match >= 0 && panel) {
    panel->SetHighlight(match);
    panel->ScrollIntoView(match);
  }
  return true;
}

// ---- Input while closed ----

Rect ComboBox::ButtonArea() const {
  return {std::max(0.0f, size().width - kButtonWidth), 0, kButtonWidth, size().height};
}

Widget* ComboBox::HitTest(Point local) {
  // In editable mode the TextBox child covers the button strip, so the box claims hits there
  // itself to get the pointer events.
  if (editable() && visible() && Bounds().Contains(local) && ButtonArea().Contains(local)) return this;
  return Widget::HitTest(local);
}

bool ComboBox::OnPointerDown(const PointerEvent& e) {
  if (e.button != PointerButton::Left) return false;
  // Non-editable boxes take the press but act only on release.
  if (!editable()) return true;
  if (!ButtonArea().Contains(e.position)) return false;
  textBox_->Focus(FocusReason::Pointer);
  return true;
}

bool ComboBox::OnPointerUp(const PointerEvent& e) {
  if (e.button != PointerButton::Left) return false;
  Rect area = editable() ? ButtonArea() : Bounds();
  // A release outside the area does nothing but is still consumed.
  if (area.Contains(e.position)) Toggle();
  return true;
}

bool ComboBox::OnKeyDown(const KeyEvent& e) {
  // While open, keys reach the popup handlers pushed in Open instead.
  if (open_) return false;
  bool alt = e.modifiers & Modifier::Alt;
  bool ctrl = e.modifiers & Modifier::Ctrl;
  if ((alt && e.key == Key::Down) || (e.key == kF4 && !alt && !ctrl)) {
    Open();
    return true;
  }
  if (alt || ctrl) return false;
  if (!editable() && (e.key == Key::Space || e.key == Key::Enter)) {
    Open();
    return true;
  }
  if (!IsNavigationKey(e.key)) return false;
  // With opensOnNavigation_ set, a non-editable box opens on navigation keys instead of changing
  // the selection directly.
  if (opensOnNavigation_ && !editable()) {
    Open();
    return true;
  }
  bool sideways = e.key == Key::Left || e.key == Key::Right || e.key == Key::Home || e.key == Key::End;
  int32_t count = int32_t(items_.size());
  // Editable boxes leave Left, Right, Home and End to the text, and an empty list ignores
  // navigation.
  if ((editable() && sideways) || count == 0) return false;
  int32_t target = selected_;
  switch (e.key) {
    case Key::Up:
    // With no selection (-1), Up gives max(0, -2) = 0 and Down gives min(count - 1, 0) = 0, so
    // both select the first item.
    case Key::Left: target = std::max(0, selected_ - 1); break;
    case Key::Down:
    case Key::Right: target = std::min(count - 1, selected_ + 1); break;
    case Key::Home: target = 0; break;
    case Key::End: target = count - 1; break;
    default: break;
  }
  SetSelected(target);
  return true;
}

bool ComboBox::OnChar(const CharEvent& e) {
  if (editable() || e.system || (e.modifiers & Modifier::Ctrl) || e.codePoint < 32) return false;
  if (e.codePoint == U' ' && !typeAhead_.Running(NowMs())) return true;
  // Once open, the character goes to the popup, so type-ahead moves the highlight instead of the
  // selection.
  if (opensOnNavigation_) Open();
  if (open_) return OnPopupChar(e);
  int32_t match = TypeAhead(e.codePoint, selected_);
  if (match >= 0) SetSelected(match);
  return true;
}

void ComboBox::OnFocusChanged(bool focused) {
  if (!focused) Close();
  InvalidateVisual();
}

// ---- Layout and painting ----

Size ComboBox::MeasureOverride(Size available) {
  // Infinite available width falls back to 180; the height is always the theme's control height.
  Size size = {std::isfinite(available.width) ? available.width : 180, CurrentTheme().controlHeight};
  if (textBox_) textBox_->Measure(size);
  return size;
}

void ComboBox::ArrangeOverride(Size final) {
  if (textBox_) textBox_->Arrange({0, 0, final.width, final.height});
}

void ComboBox::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  Rect bounds = Bounds();
  bool enabled = IsEnabledInTree();
  // Editable boxes paint nothing here; the TextBox child draws the text and OnRenderOverlay draws
  // the chevron.
  if (editable()) return;
  Color fill = !enabled             ? theme.controlFillDisabled
               : pressed() || open_ ? theme.controlFillPressed
               : hovered()          ? theme.controlFillHover
                                    : theme.controlFill;
  canvas.FillRoundedRect(bounds, theme.cornerRadius, fill);
  canvas.StrokeRoundedRect(bounds, theme.cornerRadius, enabled ? theme.controlStroke : theme.controlSubtleStroke,
                           1 / canvas.Scale());
  float textWidth = std::max(0.0f, bounds.width - kTextLeft - kButtonWidth);
  // The cached layout is rebuilt only after SetSelected or SetItems clears it, or when the text
  // width changes.
  if (layout_.Empty() || layoutWidth_ != textWidth) {
    TextStyle style;
    style.trimming = TextTrimming::CharacterEllipsis;
    layout_ = TextLayout::Create(SelectedText(), {{}, theme.bodyFontSize, 400}, {textWidth, bounds.height}, style);
    layoutWidth_ = textWidth;
  }
  // The vertical offset is rounded so the text sits on a whole coordinate.
  canvas.DrawTextLayout(layout_, {kTextLeft, std::round((bounds.height - layout_.Size().height) / 2)},
                        enabled ? theme.textPrimary : theme.textDisabled);
}

void ComboBox::OnRenderOverlay(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  Rect button = ButtonArea();
  bool enabled = IsEnabledInTree();
  if (editable() && enabled && (hovered() || open_)) {
    // Hover fill inset 2 on the left, 4 on the right and 4 top and bottom within the button strip.
    Rect inner = {button.x + 2, button.y + 4, button.width - 6, button.height - 8};
    canvas.FillRoundedRect(inner, theme.cornerRadius,
                           open_ || pressed() ? theme.subtleFillPressed : theme.subtleFillHover);
  }
  // Centred in the strip, then shifted 2 left: for a strip 32 wide and 32 tall at x 148, the
  // chevron lands at (148 + 10 - 2, 10) = (156, 10).
  Rect glyph = {button.x + (button.width - kChevronSize) / 2 - 2, (button.height - kChevronSize) / 2, kChevronSize,
                kChevronSize};
  canvas.DrawIcon(kChevronGlyph, glyph, kChevronSize, enabled ? theme.textSecondary : theme.textDisabled);
  if (!editable() && ShowsFocusVisual()) {
    Rect bounds = Bounds();
    // Two-ring focus visual: a 2-wide outer ring on the bounds and a 1-wide inner ring inset 2
    // with a corner radius one smaller.
    canvas.StrokeRoundedRect(bounds, theme.cornerRadius, theme.focusOuter, 2);
    canvas.StrokeRoundedRect({2, 2, bounds.width - 4, bounds.height - 4}, theme.cornerRadius - 1, theme.focusInner, 1);
  }
}

}  // namespace Corvan::Widget::Input
