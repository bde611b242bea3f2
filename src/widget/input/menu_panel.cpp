/*
 * Lays out and paints one level of a pop-up menu. EnsureRows builds a cached row table (top,
 * height, text and shortcut layouts, access-key index) and the panel's width and height;
 * PanelSize, RowAt, RowRect, MeasureOverride and OnRender all go through it, so after the items
 * change ItemsChanged must be called or stale rows are used. The hot index marks one row, painted
 * only when that item is enabled, and drawsBackground chooses between a rounded filled panel and a
 * plain stroked one.
 */
#include "widget/input/menu_panel.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/mnemonic.h"

namespace Corvan::Widget::Input {

namespace {

constexpr char32_t kCheckGlyph = 0xE73E;
constexpr char32_t kSubmenuGlyph = 0xE76C;
constexpr float kBackgroundRadius = 8;
constexpr float kHotRadius = 4;
// Gap before the shortcut column, and the room left at the right end with and without a submenu
// chevron.
constexpr float kShortcutGap = 32;
constexpr float kSubmenuRoom = 32;
constexpr float kPlainRoom = 16;

}  // namespace

MenuPanel::MenuPanel(const std::vector<MenuItem>* items, int32_t level, bool showAccessKeys)
    : items_(items), level_(level), showAccessKeys_(showAccessKeys) {
  SetRole(Role::Menu);
  SetTabStop(false);
}

void MenuPanel::SetHot(int32_t index) {
  // Out-of-range indexes clear the hot row.
  if (index < -1 || index >= int32_t(items_->size())) index = -1;
  if (index == hot_) return;
  hot_ = index;
  InvalidateVisual();
}

void MenuPanel::SetDrawsBackground(bool draws) {
  drawsBackground_ = draws;
  InvalidateVisual();
}

void MenuPanel::ItemsChanged() { InvalidateRows(); }

void MenuPanel::InvalidateRows() {
  rowsValid_ = false;
  // Width and height come from the rows, so the measure is invalidated too.
  InvalidateMeasure();
  InvalidateVisual();
}

void MenuPanel::EnsureRows() {
  if (rowsValid_) return;
  rowsValid_ = true;
  rows_.clear();
  FontSpec font = {{}, CurrentTheme().bodyFontSize, 400};
  TextStyle style;
  float y = kTop;
  float widestText = 0;
  float widestShortcut = 0;
  bool anyShortcut = false;
  bool anySubmenu = false;
  for (const MenuItem& item : *items_) {
    Row row;
    row.top = y;
    // Separators take kSeparatorHeight, get no layouts and are left out of the width calculation.
    row.height = item.kind == MenuItemKind::Separator ? kSeparatorHeight : kRowHeight;
    if (item.kind != MenuItemKind::Separator) {
      // The '&' marker is removed from the text, and its position in the stripped text is kept for
      // underlining.
      Mnemonic m = ParseMnemonic(item.text);
      row.accessKeyIndex = m.index;
      row.text = TextLayout::Create(m.text, font, {kUnboundedLayoutLength, kUnboundedLayoutLength}, style);
      row.textWidth = std::ceil(row.text.Size().width);
      if (!item.shortcut.empty()) {
        row.shortcut = TextLayout::Create(item.shortcut, font, {kUnboundedLayoutLength, kUnboundedLayoutLength}, style);
        row.shortcutWidth = std::ceil(row.shortcut.Size().width);
        anyShortcut = true;
      }
      anySubmenu = anySubmenu || item.kind == MenuItemKind::Submenu;
      widestText = std::max(widestText, row.textWidth);
      widestShortcut = std::max(widestShortcut, row.shortcutWidth);
    }
    y += row.height;
    rows_.push_back(std::move(row));
  }
  // Width is the widest text plus kTextLeft, plus the widest shortcut and a 32 gap if any item has
  // one, plus 32 if any submenu else 16: text 100 and shortcut 50 with a submenu give 100 +
  // kTextLeft + 82 + 32, raised to kMinWidth if smaller.
  width_ = std::max(kMinWidth, widestText + kTextLeft + (anyShortcut ? widestShortcut + kShortcutGap : 0) +
                                   (anySubmenu ? kSubmenuRoom : kPlainRoom));
  // kTop is added again as bottom padding.
  height_ = y + kTop;
}

Size MenuPanel::PanelSize() {
  EnsureRows();
  return {width_, height_};
}

int32_t MenuPanel::RowAt(float y) {
  EnsureRows();
  // Separators are rows too; y above the first or below the last row gives -1.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (y >= rows_[i].top && y < rows_[i].top + rows_[i].height) return int32_t(i);
  }
  return -1;
}

Rect MenuPanel::RowRect(int32_t index) {
  EnsureRows();
  if (index < 0 || index >= int32_t(rows_.size())) return {};
  return {0, rows_[index].top, width_, rows_[index].height};
}

Size MenuPanel::MeasureOverride(Size) { return PanelSize(); }

void MenuPanel::OnRender(Canvas& canvas) {
  EnsureRows();
  const Theme& theme = CurrentTheme();
  float pixel = 1 / canvas.Scale();
  Rect bounds = Bounds();
  if (drawsBackground_) canvas.FillRoundedRect(bounds, kBackgroundRadius, theme.surfaceBackground);
  // Bounded by both the rows and the items so neither is indexed past its end.
  for (size_t i = 0; i < rows_.size() && i < items_->size(); ++i) {
    const MenuItem& item = (*items_)[i];
    Row& row = rows_[i];
    if (item.kind == MenuItemKind::Separator) {
      // The separator line is snapped to the pixel grid, one device pixel thick and inset 8 DIPs
      // on each side.
      float y = canvas.SnapToPixels({0, row.top + row.height / 2, 0, 0}).y;
      canvas.FillRect({8, y, bounds.width - 16, pixel}, theme.controlStroke);
      continue;
    }
    if (int32_t(i) == hot_ && item.enabled) {
      canvas.FillRoundedRect({4, row.top, bounds.width - 8, row.height}, kHotRadius, theme.subtleFillHover);
    }
    PaintRow(canvas, item, row);
  }
  if (drawsBackground_) {
    canvas.StrokeRoundedRect(bounds, kBackgroundRadius, theme.controlStroke, pixel);
  } else {
    canvas.StrokeRect(bounds, theme.controlStroke, pixel);
  }
}

void MenuPanel::PaintRow(Canvas& canvas, const MenuItem& item, Row& row) {
  const Theme& theme = CurrentTheme();
  Color text = item.enabled ? theme.textPrimary : theme.textDisabled;
  Color secondary = item.enabled ? theme.textSecondary : theme.textDisabled;
  float middle = row.top + row.height / 2;
  float width = Bounds().width;
  // At most one leading mark: a set check, else a set radio dot, else a command's icon glyph.
  if (item.kind == MenuItemKind::Check && item.checked) {
    canvas.DrawIcon(kCheckGlyph, {14, middle - 8, 16, 16}, 12, text);
  } else if (item.kind == MenuItemKind::Radio && item.checked) {
    canvas.FillEllipse({22, middle}, 3.5f, 3.5f, text);
  } else if (item.HasGlyph()) {
    canvas.DrawIcon(char32_t(item.id), {14, middle - 8, 16, 16}, 16, text);
  }
  // The underline is reapplied on each paint from showAccessKeys_.
  if (row.accessKeyIndex >= 0) row.text.SetUnderline(uint32_t(row.accessKeyIndex), 1, showAccessKeys_);
  canvas.DrawTextLayout(row.text, {kTextLeft, std::round(middle - row.text.Size().height / 2)}, text);
  bool submenu = item.kind == MenuItemKind::Submenu;
  if (submenu) canvas.DrawIcon(kSubmenuGlyph, {width - 28, middle - 8, 16, 16}, 10, secondary);
  if (!row.shortcut.Empty()) {
    // The shortcut is right-aligned 12 DIPs from the edge, or 32 when the chevron at width - 28
    // takes the end.
    float end = width - (submenu ? 32 : 12);
    canvas.DrawTextLayout(row.shortcut, {end - row.shortcutWidth, std::round(middle - row.shortcut.Size().height / 2)},
                          secondary);
  }
}

}  // namespace Corvan::Widget::Input
