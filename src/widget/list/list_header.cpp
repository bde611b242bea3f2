/*
 * Draws and drives the header row over a ListView, reading and changing the list's ColumnModel,
 * column declarations, sort state and selection directly. Header x is turned into content x by
 * adding the model's offset before hit testing. A left press starts a divider resize, toggles the
 * selection from the check box or records a pressed column. Later moves resize, reorder once past
 * kDragThreshold, or track hover. Release reports a resize or reorder through onColumnsChanged or
 * treats the press as a click, and EndDrag clears the drag state on release and on capture loss.
 */
#include "widget/list/list_header.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/list/list_view.h"
#include "widget/text_layout.h"

namespace Corvan::Widget::List {

namespace {

constexpr float kChevronSize = 8;
constexpr char32_t kChevronUp = 0xE70E;
constexpr char32_t kChevronDown = 0xE70D;

}  // namespace

ListHeader::ListHeader(ListView& list) : list_(list) { SetRole(Role::Header); }

ColumnModel::Hit ListHeader::HitAt(Point local) const {
  const ColumnModel& model = list_.columnModel_;
  // Adding the offset turns header-local x into the content x that HitTest works in.
  return model.HitTest(local.x + model.offset(), kDividerTolerance);
}

Rect ListHeader::ColumnRect(int32_t index) const {
  const ColumnModel& model = list_.columnModel_;
  // x may be negative or past the header width when the column is scrolled partly or wholly out of
  // view.
  return {float(model.LeftOf(index) - model.offset()), 0, float(model.At(index).width), ListView::kHeaderHeight};
}

Rect ListHeader::CheckBoxRect() const {
  int32_t index = list_.columnModel_.IndexOfId(list_.checkboxColumn_);
  if (index < 0 || !list_.columnModel_.At(index).visible) return {};
  Rect r = ColumnRect(index);
  // A 16-DIP square, inset from the column's left edge and centred vertically in the header.
  return {r.x + ListView::kCellInset, (r.height - 16) / 2, 16, 16};
}

CursorKind ListHeader::Cursor() const {
  // The sizing cursor stays for the whole resize, even after the pointer leaves the divider.
  return list_.columnModel_.resizeColumn() >= 0 || overDivider_ ? CursorKind::SizeWE : CursorKind::Arrow;
}

bool ListHeader::OnPointerDown(const PointerEvent& e) {
  if (e.button == PointerButton::Right) {
    if (list_.onHeaderContextRequest) list_.onHeaderContextRequest(LocalToWindow(e.position));
    return true;
  }
  if (e.button != PointerButton::Left) return false;
  ColumnModel::Hit hit = HitAt(e.position);
  if (hit.kind == ColumnModel::HitKind::Divider) {
    list_.columnModel_.BeginResize(hit.index, e.position.x);
    return true;
  }
  if (hit.kind != ColumnModel::HitKind::Column) return false;
  // This test runs only on a column hit, so near a divider the resize takes precedence over the
  // box.
  if (CheckBoxRect().Contains(e.position)) {
    // A header state of 2 clears the selection; any other state selects all rows.
    if (list_.HeaderCheckState() == 2) {
      list_.selection_->ClearSelection();
    } else {
      list_.selection_->SelectAll();
    }
    return true;
  }
  pressed_ = hit.index;
  pressX_ = e.position.x;
  InvalidateVisual();
  return true;
}

bool ListHeader::OnPointerMove(const PointerEvent& e) {
  ColumnModel& model = list_.columnModel_;
  if (model.resizeColumn() >= 0) {
    model.UpdateResize(e.position.x);
    list_.InvalidateMeasure();
    return true;
  }
  if (pressed_ >= 0) {
    // With fewer than two visible columns a press never turns into a reorder and can only end as a
    // click.
    bool enoughColumns = model.VisibleInOrder().size() >= 2;
    // Once reordering_ is set the threshold no longer applies, so the column keeps following the
    // pointer even back near pressX_.
    if (enoughColumns && (reordering_ || std::fabs(e.position.x - pressX_) > kDragThreshold)) {
      reordering_ = true;
      // Any hit kind other than None counts; its index names the column whose display position the
      // pressed column takes.
      ColumnModel::Hit hit = model.HitTest(e.position.x + model.offset(), 0);
      if (hit.kind != ColumnModel::HitKind::None && hit.index != pressed_ &&
          model.MoveToDisplayPosition(pressed_, model.DisplayPositionOf(hit.index))) {
        reordered_ = true;
        list_.ClearLayoutCache();
        list_.InvalidateVisual();
      }
    }
    return true;
  }
  ColumnModel::Hit hit = HitAt(e.position);
  int32_t hovered = hit.kind == ColumnModel::HitKind::Column ? hit.index : -1;
  bool overDivider = hit.kind == ColumnModel::HitKind::Divider;
  if (hovered != hovered_ || overDivider != overDivider_) {
    hovered_ = hovered;
    overDivider_ = overDivider;
    InvalidateVisual();
  }
  // Hover tracking leaves the event unhandled.
  return false;
}

bool ListHeader::OnPointerUp(const PointerEvent& e) {
  ColumnModel& model = list_.columnModel_;
  // These values are read before EndDrag resets them.
  bool resized = model.resizeColumn() >= 0;
  bool reordered = reordered_;
  bool clicked = pressed_ >= 0 && !reordering_;
  int32_t pressed = pressed_;
  ColumnModel::Hit hit = HitAt(e.position);
  EndDrag();
  if (resized || reordered) {
    if (list_.onColumnsChanged) list_.onColumnsChanged();
  } else if (clicked && hit.kind == ColumnModel::HitKind::Column && hit.index == pressed) {
    list_.ClickHeaderColumn(pressed);
  }
  return true;
}

void ListHeader::OnPointerLeave() {
  hovered_ = -1;
  overDivider_ = false;
  InvalidateVisual();
}

void ListHeader::OnCaptureLost() { EndDrag(); }

void ListHeader::EndDrag() {
  list_.columnModel_.EndResize();
  pressed_ = -1;
  reordering_ = false;
  reordered_ = false;
  InvalidateVisual();
}

Size ListHeader::MeasureOverride(Size available) {
  // An unbounded available width measures as 0 wide.
  return {std::isfinite(available.width) ? available.width : 0, ListView::kHeaderHeight};
}

void ListHeader::OnRender(Canvas& canvas) {
  const Theme& theme = CurrentTheme();
  const ColumnModel& model = list_.columnModel_;
  canvas.FillRect({0, size().height - 1, size().width, 1}, theme.dividerStroke);
  FontSpec font{{}, theme.bodyFontSize, 600};
  Color text = list_.IsEnabledInTree() ? theme.textSecondary : theme.textDisabled;
  int painted = 0;
  for (int32_t index : model.VisibleInOrder()) {
    Rect r = ColumnRect(index);
    // Off-screen columns are skipped before counting, so kMaxPaintedColumns limits only columns
    // that reach into the header.
    if (r.Right() <= 0 || r.x >= size().width) continue;
    if (++painted > ListView::kMaxPaintedColumns) break;
    const ListColumn& column = list_.columns_[size_t(index)];
    Rect background = {r.x + 2, r.y + 3, r.width - 4, r.height - 6};
    // A plain press gets the pressed fill; a column being dragged gets the hover fill instead.
    if (index == pressed_ && !reordering_) {
      canvas.FillRoundedRect(background, theme.cornerRadius, theme.subtleFillPressed);
    } else if (index == hovered_ || (index == pressed_ && reordering_)) {
      canvas.FillRoundedRect(background, theme.cornerRadius, theme.subtleFillHover);
    }
    float x = r.x + ListView::kCellInset;
    if (column.id == list_.checkboxColumn_) {
      list_.PaintCheckBox(canvas, CheckBoxRect(), list_.HeaderCheckState());
      x += ListView::kSlot;
    }
    // The room left for the title after the inset and any check box; with none left the title is
    // not drawn.
    float available = r.Right() - ListView::kCellInset - x;
    if (available > 0) {
      TextStyle style{column.alignment, ParagraphAlignment::Top, TextWrapping::NoWrap, TextTrimming::CharacterEllipsis};
      TextLayout title = TextLayout::Create(column.title, font, {available, r.height}, style);
      // Rounding keeps the vertically centred title on whole DIPs.
      canvas.DrawTextLayout(title, {x, std::round((r.height - title.Size().height) / 2)}, text);
    }
    if (column.id == list_.sort_.columnId) {
      // The chevron sits in an 8-DIP band at the top of the column, spanning its width.
      canvas.DrawIcon(list_.sort_.descending ? kChevronDown : kChevronUp, {r.x, 1, r.width, kChevronSize}, kChevronSize,
                      text);
    }
  }
}

}  // namespace Corvan::Widget::List
