// ListView's painting and column auto-fit.
#include <algorithm>
#include <cmath>

#include "widget/list/list_header.h"
#include "widget/list/list_view.h"

namespace Corvan::Widget::List {

namespace {

constexpr float kCheckBoxSize = 16;
constexpr float kIconSize = 16;
constexpr float kMinTextWidth = 6;
constexpr float kSortArrowWidth = 18;
constexpr int64_t kAutoFitExtraRows = 100;

Color WithAlphaTimes(Color c, float factor) { return c.WithAlpha(c.a * factor); }

}  // namespace

// Rows and the rubber band are clipped to the area below the header, so rows scrolled under it are
// never drawn over it. The area's height is clamped at zero when the view is shorter than the
// header. The clip is pushed and popped here on every path.
void ListView::OnRender(Canvas& canvas) {
  float top = HeaderHeight();
  Rect area = {0, top, size().width, std::max(0.0f, size().height - top)};
  canvas.PushClip(area);
  // With no source or no rows, only the empty text is painted, and no row backgrounds are.
  if (!source_ || RowCount() == 0) {
    PaintEmptyText(canvas);
  } else {
    // The visible columns, in display order, are computed once per frame and shared by every row
    // painted.
    std::vector<int32_t> visible = columnModel_.VisibleInOrder();
    RowRange range = rows().VisibleRange();
    for (int64_t row = range.begin; row < range.end; ++row) PaintRow(canvas, row, visible);
  }
  if (band_.active) {
    const Theme& theme = CurrentTheme();
    // The band's start is kept relative to the scrolled content. Subtracting both scroll offsets
    // and adding the header height brings it back into view coordinates, so the band stays
    // anchored to the rows while the view scrolls. The pointer end is used as is.
    Point a = {band_.start.x - float(columnModel_.offset()), band_.start.y + top - float(rows().offset())};
    Point b = band_.pointer;
    // The two corners are normalised with min and absolute differences, so dragging up or left
    // also works. For example, a = (100, 50) and b = (40, 80) give {40, 50, 60, 30}.
    Rect band = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
    // WithAlphaTimes scales the accent's own alpha instead of replacing it, so a translucent
    // accent stays fainter.
    canvas.FillRect(band, WithAlphaTimes(theme.accent, 0.15f));
    canvas.StrokeRect(band, theme.accent, 1);
  }
  canvas.PopClip();
}

// Layers are painted in a fixed order: the selection or hover fill, the highlight, the selection
// bar, the focus ring, and then the cells on top.
void ListView::PaintRow(Canvas& canvas, int64_t row, const std::vector<int32_t>& visibleColumns) {
  const Theme& theme = CurrentTheme();
  bool dark = theme.mode == ThemeMode::Dark;
  float rowHeight = float(rows().rowHeight());
  float y = float(HeaderHeight() + rows().RowTop(row));
  // The background is inset 4 DIPs on each side and 2 DIPs top and bottom. With a header of 32 and
  // rows of 32, row 1 starts at y 64 and gets {4, 66, width - 8, 28}.
  Rect rect = {4, y + 2, size().width - 8, rowHeight - 4};
  bool selected = selection_->IsSelected(row);
  bool hovered = row == hoverRow();
  // High contrast fills only selected rows, with solid accent, and draws no hover fill.
  if (theme.highContrast) {
    if (selected) canvas.FillRoundedRect(rect, theme.cornerRadius, theme.accent);
  } else if (selected) {
    // The alpha depends on theme and hover. Light and not hovered gives 0.15; dark and hovered
    // gives 0.26 + 0.07 = 0.33.
    float alpha = (dark ? 0.26f : 0.15f) + (hovered ? 0.07f : 0);
    canvas.FillRoundedRect(rect, theme.cornerRadius, theme.accent.WithAlpha(alpha));
  } else if (hovered) {
    canvas.FillRoundedRect(rect, theme.cornerRadius, theme.subtleFillHover);
  }
  // The highlight row is painted over any selection fill, with a stronger alpha and a 1.5 DIP
  // outline.
  if (row == highlightRow()) {
    canvas.FillRoundedRect(rect, theme.cornerRadius, theme.accent.WithAlpha(dark ? 0.32f : 0.2f));
    canvas.StrokeRoundedRect(rect, theme.cornerRadius, theme.accent, 1.5f);
  }
  if (selected && !theme.highContrast) {
    // The selection bar is 3 wide and 16 tall at the row's left edge, centred by starting 8 above
    // the row's middle.
    canvas.FillRoundedRect({4, y + rowHeight / 2 - 8, 3, 16}, 1.5f, theme.accent);
  }
  // The focus ring is two strokes and is drawn only when ShowsFocusVisual allows it. The inner
  // stroke is inset by 2 with its radius reduced by 1, clamped at zero.
  if (row == selection_->focus() && ShowsFocusVisual()) {
    canvas.StrokeRoundedRect(rect, theme.cornerRadius, theme.focusOuter, 2);
    Rect inner = {rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 4};
    canvas.StrokeRoundedRect(inner, std::max(0.0f, theme.cornerRadius - 1), theme.focusInner, 1);
  }

  // Disabled wins over everything. Otherwise only a selected row in high contrast switches to the
  // on-accent text colour.
  Color text = !IsEnabledInTree()               ? theme.textDisabled
               : theme.highContrast && selected ? theme.textOnAccent
                                                : theme.textPrimary;
  float centerY = y + rowHeight / 2;
  int painted = 0;
  for (int32_t index : visibleColumns) {
    Rect cell = CellRect(row, index);
    // Cells lying wholly left or right of the view are skipped and do not count toward
    // kMaxPaintedColumns.
    if (cell.Right() <= 0 || cell.x >= size().width) continue;
    // The pre-increment lets exactly kMaxPaintedColumns on-screen cells paint before the loop
    // stops.
    if (++painted > kMaxPaintedColumns) break;
    const ListColumn& column = columns_[size_t(index)];
    float x = cell.x + kCellInset;
    float width = cell.width - 2 * kCellInset;
    // The checkbox mirrors row selection: state 2 when selected, 0 otherwise. Its slot comes
    // before any icon and the text.
    if (column.id == checkboxColumn_) {
      PaintCheckBox(canvas, {x, centerY - kCheckBoxSize / 2, kCheckBoxSize, kCheckBoxSize}, selected ? 2 : 0);
      x += kSlot;
      width -= kSlot;
    }
    if (column.hasIcon) {
      // The icon is requested at device pixels rather than DIPs. At a scale of 1.5 it asks for
      // lround(24) = 24 pixels, but it is drawn into a 16 DIP box.
      auto icon = source_->CellIcon(row, column.id, int32_t(std::lround(kIconSize * canvas.Scale())));
      if (icon && !icon->Empty()) {
        canvas.DrawImage(*icon, {}, {x, centerY - kIconSize / 2, kIconSize, kIconSize}, 1, ImageQuality::Linear);
      }
      x += kSlot;
      width -= kSlot;
    }
    // When the checkbox and icon slots leave under 6 DIPs, the text is skipped. The loop still
    // moves on to the next column.
    if (width < kMinTextWidth) continue;
    const TextLayout& layout = CellLayout(row, column, width);
    // The text's top is rounded to a whole unit so it does not land between pixels.
    canvas.DrawTextLayout(layout, {x, std::round(centerY - layout.Size().height / 2)}, text);
  }
}

// Layouts are cached per (row, column id) and reused only when the width matches exactly; a width
// change rebuilds the entry in place. The whole cache is cleared only when a new key arrives and
// the limit has been reached.
const TextLayout& ListView::CellLayout(int64_t row, const ListColumn& column, float width) {
  CellKey key{row, column.id};
  auto it = layoutCache_.find(key);
  if (it != layoutCache_.end() && it->second.width == width) return it->second.layout;
  if (it == layoutCache_.end() && layoutCache_.size() >= kLayoutCacheLimit) ClearLayoutCache();
  // Text is laid out on one line, trimmed with a character ellipsis, in a box as tall as a row.
  TextStyle style{column.alignment, ParagraphAlignment::Top, TextWrapping::NoWrap, TextTrimming::CharacterEllipsis};
  TextLayout layout =
      TextLayout::Create(source_->CellText(row, column.id), ListFont(), {width, float(rows().rowHeight())}, style);
  CachedLayout& entry = layoutCache_[key];
  entry = {std::move(layout), width};
  return entry.layout;
}

// State 0 clear, 1 some (header only), 2 set.
void ListView::PaintCheckBox(Canvas& canvas, Rect box, int32_t state) {
  const Theme& theme = CurrentTheme();
  float radius = 3;
  if (state == 0) {
    canvas.FillRoundedRect(box, radius, theme.controlFill);
    canvas.StrokeRoundedRect(box, radius, theme.controlStrongStroke, 1);
    return;
  }
  // The check mark offsets are fixed from the box origin and assume the 16 DIP box.
  canvas.FillRoundedRect(box, radius, theme.accent);
  if (state == 1) {
    canvas.FillRect({box.x + 4, box.y + box.height / 2 - 0.75f, box.width - 8, 1.5f}, theme.textOnAccent);
    return;
  }
  PathSpec check;
  check.MoveTo({box.x + 3.5f, box.y + 8.5f})
      .LineTo({box.x + 6.5f, box.y + 11.5f})
      .LineTo({box.x + 12.5f, box.y + 4.5f});
  canvas.StrokePath(check, theme.textOnAccent, StrokeStyle{1.5f, DashStyle::Solid, 0, LineCap::Round, LineJoin::Round});
}

void ListView::PaintEmptyText(Canvas& canvas) {
  if (emptyText_.empty()) return;
  const Theme& theme = CurrentTheme();
  float top = HeaderHeight();
  float areaHeight = std::max(0.0f, size().height - top);
  TextStyle style{TextAlignment::Center, ParagraphAlignment::Top, TextWrapping::Wrap, TextTrimming::None};
  float width = std::max(0.0f, size().width - 2 * kCellInset);
  TextLayout layout = TextLayout::Create(emptyText_, ListFont(), {width, areaHeight}, style);
  // The text's middle sits halfway down the row area but never more than 80 below the header. An
  // area of 100 gives 50, and an area of 300 gives 80.
  float centerY = top + std::min(80.0f, areaHeight / 2);
  canvas.DrawTextLayout(layout, {kCellInset, std::round(centerY - layout.Size().height / 2)},
                        IsEnabledInTree() ? theme.textSecondary : theme.textDisabled);
}

// ---- Auto-fit ----

void ListView::ScheduleAutoFit() {
  // This only marks the work and requests a measure pass. RunAutoFit does the measuring and clears
  // the flag.
  autoFitPending_ = true;
  InvalidateMeasure();
}

// For each visible auto-fit column, the width is the widest of its bold title and the texts in the
// measured rows, plus two cell insets. The title adds the sort arrow when the column is sorted,
// and both title and cells add the checkbox slot; cells also add the icon slot. The result is
// capped at the smaller of maxWidth and kAutoFitCap, then raised to minWidth, so minWidth wins
// over the cap.
void ListView::RunAutoFit() {
  autoFitPending_ = false;
  bool changed = false;
  RowRange range = rows().VisibleRange(kAutoFitExtraRows);
  FontSpec cellFont = ListFont();
  FontSpec titleFont{{}, CurrentTheme().bodyFontSize, 600};
  TextStyle style;
  for (int32_t index = 0; index < columnModel_.Count(); ++index) {
    const ListColumn& column = columns_[size_t(index)];
    if (!column.autoFit || !column.visible) continue;
    float checkbox = column.id == checkboxColumn_ ? kSlot : 0;
    float widest = MeasureText(column.title, titleFont, INFINITY, style).width +
                   (column.id == sort_.columnId ? kSortArrowWidth : 0) + checkbox;
    float cellExtra = (column.hasIcon ? kSlot : 0) + checkbox;
    // The source check is in the loop condition, so with no source only the title is measured.
    for (int64_t row = range.begin; source_ && row < range.end; ++row) {
      widest =
          std::max(widest, MeasureText(source_->CellText(row, column.id), cellFont, INFINITY, style).width + cellExtra);
    }
    float width = std::min(widest + 2 * kCellInset, std::min(column.maxWidth, kAutoFitCap));
    width = std::max(width, column.minWidth);
    if (width != float(columnModel_.At(index).width)) {
      columnModel_.SetWidth(index, width);
      // The width is read back from the model rather than taken from the computed value, so
      // columns_ mirrors what the model actually stored.
      columns_[size_t(index)].width = float(columnModel_.At(index).width);
      changed = true;
    }
  }
  if (!changed) return;
  // Cached layouts were built for the old widths, so the cache is cleared. The header and the view
  // are then repainted together, and only when something changed.
  ClearLayoutCache();
  header_->InvalidateVisual();
  InvalidateVisual();
}

}  // namespace Corvan::Widget::List
