/*
 * Implements the drop-down list. Panel keeps a pointer to the owner's item vector together with
 * the highlighted row and the first shown row, and paints only the visible rows, making each row's
 * text layout on its first paint. ComboPopup makes its popup surface and panel on the first Open
 * that succeeds, then on every Open restores the theme, item count, highlight and scroll and sizes
 * and places the surface. Pointer releases on rows go out through onChosen and outside presses
 * through onDismissed; the item vector must stay alive while the panel can paint, since only its
 * address is held.
 */
#include "widget/input/combo_popup.h"

#include <algorithm>
#include <cmath>

#include "widget/host.h"
#include "widget/input/place_popup.h"

namespace Corvan::Widget::Input {

namespace {

// Text inset from both sides of a row, corner radius of the highlight, and size of the selection
// mark.
constexpr float kTextLeft = 12;
constexpr float kHotRadius = 4;
constexpr float kMarkWidth = 3;
constexpr float kMarkHeight = 16;

}  // namespace

// ---- Panel ----

void ComboPopup::Panel::SetItems(const std::vector<std::u16string>* items, int32_t visibleRows) {
  items_ = items;
  // Never fewer than one visible row.
  visibleRows_ = std::max(1, visibleRows);
  topRow_ = 0;
  highlight_ = -1;
  // Cached layouts are dropped because each index may now name a different string.
  layouts_.clear();
  InvalidateVisual();
}

void ComboPopup::Panel::SetHighlight(int32_t index) {
  // Out-of-range indexes clear the highlight rather than being clamped.
  if (index < -1 || index >= Count()) index = -1;
  if (index == highlight_) return;
  highlight_ = index;
  InvalidateVisual();
}

void ComboPopup::Panel::ScrollIntoView(int32_t index) {
  if (index < 0) return;
  // Scrolls just enough to show the row: with 8 visible rows and top 0, index 10 sets the top to
  // 10 - 8 + 1 = 3.
  if (index < topRow_) topRow_ = index;
  if (index >= topRow_ + visibleRows_) topRow_ = index - visibleRows_ + 1;
  // Keeps the top within 0 to Count() - visibleRows_, 0 when all rows fit.
  topRow_ = std::clamp(topRow_, 0, std::max(0, Count() - visibleRows_));
  InvalidateVisual();
}

void ComboPopup::Panel::ScrollBy(int32_t rows) {
  // Returns without repainting when clamping leaves the top unchanged.
  int32_t top = std::clamp(topRow_ + rows, 0, std::max(0, Count() - visibleRows_));
  if (top == topRow_) return;
  topRow_ = top;
  InvalidateVisual();
}

int32_t ComboPopup::Panel::RowAt(float y) const {
  if (y < kPadding) return -1;
  // y 84 gives floor(80 / 32) = 2, then the scroll offset is added; y in the top padding, below
  // the visible rows or past the last item gives -1.
  int32_t row = int32_t(std::floor((y - kPadding) / kRowHeight));
  if (row >= visibleRows_) return -1;
  row += topRow_;
  return row < Count() ? row : -1;
}

bool ComboPopup::Panel::OnPointerMove(const PointerEvent& e) {
  int32_t row = RowAt(e.position.y);
  // Over the padding the last highlight stays.
  if (row >= 0) SetHighlight(row);
  return true;
}

// Claims only left presses; the choice is made on release.
bool ComboPopup::Panel::OnPointerDown(const PointerEvent& e) { return e.button == PointerButton::Left; }

bool ComboPopup::Panel::OnPointerUp(const PointerEvent& e) {
  // A release outside the panel, after dragging off it, chooses nothing.
  if (e.button != PointerButton::Left || !Bounds().Contains(e.position)) return false;
  int32_t row = RowAt(e.position.y);
  if (row < 0) return true;
  // The callback is copied before the call so it survives if the handler replaces onChosen.
  if (auto chosen = popup_.onChosen) chosen(row);
  return true;
}

bool ComboPopup::Panel::OnWheel(const WheelEvent& e) {
  int32_t before = topRow_;
  // A positive delta scrolls up three rows per notch; false when already at the limit, so the
  // wheel is reported unused.
  ScrollBy(-int32_t(std::lround(e.deltaY * 3)));
  return topRow_ != before;
}

void ComboPopup::Panel::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  Rect bounds = Bounds();
  canvas.FillRect(bounds, theme.surfaceBackground);
  // The layout cache is resized to the item count when the count differs.
  if (layouts_.size() != size_t(Count())) layouts_.assign(size_t(Count()), {});
  FontSpec font = {{}, theme.bodyFontSize, 400};
  TextStyle style;
  style.trimming = TextTrimming::CharacterEllipsis;
  float textWidth = std::max(0.0f, bounds.width - 2 * kTextLeft);
  // Clips to the row area so text never draws into the padding.
  canvas.PushClip({0, kPadding, bounds.width, float(visibleRows_) * kRowHeight});
  for (int32_t i = 0; i < visibleRows_ && topRow_ + i < Count(); ++i) {
    int32_t row = topRow_ + i;
    float top = kPadding + float(i) * kRowHeight;
    if (row == highlight_)
      canvas.FillRoundedRect({4, top + 2, bounds.width - 8, kRowHeight - 4}, kHotRadius, theme.subtleFillHover);
    if (row == selected) {
      // The accent mark is centred in its row: top + (32 - 16) / 2 = top + 8.
      canvas.FillRoundedRect({4, top + (kRowHeight - kMarkHeight) / 2, kMarkWidth, kMarkHeight}, 1.5f, theme.accent);
    }
    TextLayout& layout = layouts_[size_t(row)];
    // Each layout is made once, at the row width less both text insets, and trimmed with an
    // ellipsis.
    if (layout.Empty()) layout = TextLayout::Create((*items_)[size_t(row)], font, {textWidth, kRowHeight}, style);
    canvas.DrawTextLayout(layout, {kTextLeft, std::round(top + (kRowHeight - layout.Size().height) / 2)},
                          theme.textPrimary);
  }
  canvas.PopClip();
  // 1 / Scale() makes the border one device pixel thick.
  canvas.StrokeRect(bounds, theme.controlStroke, 1 / canvas.Scale());
}

// ---- ComboPopup ----

bool ComboPopup::Open(Host* owner, const std::vector<std::u16string>* items, int32_t selected, int32_t maxVisible,
                      Rect anchor, float width) {
  if (!surface_) {
    IWindowServices* services = WindowServices();
    // Without window services or a surface it returns false and tries again on the next Open.
    if (!services) return false;
    surface_ = services->MakePopup(owner);
    if (!surface_) return false;
    panel_ = surface_->host().SetRoot(std::make_unique<Panel>(*this));
    surface_->SetDismissOnOutsideClick(true, [this] {
      if (auto dismissed = onDismissed) dismissed();
    });
  }
  Host& host = surface_->host();
  // The owner's theme is reapplied on every open.
  if (owner) host.SetTheme(owner->theme());
  int32_t count = int32_t(items->size());
  // Row count is the item count clamped to 1 to maxVisible: 20 items with 8 give 8, no items give
  // one empty row.
  int32_t rows = std::clamp(count, 1, std::max(1, maxVisible));
  panel_->SetItems(items, rows);
  panel_->selected = selected;
  // Highlights the selection, else the first item, else nothing.
  int32_t highlight = selected >= 0 ? selected : (count > 0 ? 0 : -1);
  panel_->SetHighlight(highlight);
  panel_->ScrollIntoView(highlight);
  // DIP size converted to whole device pixels, rounded up.
  Size size = {width, float(rows) * kRowHeight + 2 * kPadding};
  float scale = PixelScale(host);
  Size pixels = {std::ceil(size.width * scale), std::ceil(size.height * scale)};
  Point at = PlacePopup(anchor, pixels, false);
  return surface_->Open({at.x, at.y, pixels.width, pixels.height});
}

void ComboPopup::Close() {
  if (surface_) surface_->Close();
}

}  // namespace Corvan::Widget::Input
