/*
 * Shows the data source's rows through VirtualRowsView. Column descriptions live in columns_ and
 * widths, order, visibility and horizontal offset in columnModel_; both are indexed alike.
 * RowCount is read from the SelectionModel, so Refresh must reset that model with the source's
 * count. The model's change callback drives repaint, accessibility events and onSelectionChanged.
 * Column auto-fit is deferred and consumed in ArrangeOverride while autoFitPending_ is set.
 * CaptureState and RestoreState carry selection, focus and scroll position across a Refresh by the
 * application's row keys.
 */
#include "widget/list/list_view.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/host.h"
#include "widget/list/list_header.h"

namespace Corvan::Widget::List {

namespace {

// Each line step of the horizontal bar scrolls the columns by 24 DIPs.
constexpr float kHorizontalLineStep = 24;

}  // namespace

ListView::ListView() {
  SetRole(Role::List);
  // AddChild takes the unique_ptr and returns a raw pointer that later calls use.
  header_ = AddChild(std::make_unique<ListHeader>(*this));
  horizontalBar_ = AddChild(std::make_unique<ScrollBar>(Orientation::Horizontal));
  horizontalBar_->SetAutoHide(true);
  horizontalBar_->SetLineStep(kHorizontalLineStep);
  // Dragging the bar scrolls through SetHorizontalOffset, the same path that wheel and arrow keys
  // take.
  horizontalBar_->onValueChanged = [this](double value) { SetHorizontalOffset(value); };
  // Starts with zero rows; rows appear only once SetDataSource or Refresh resets the model with
  // the source's count.
  InstallSelectionModel(std::make_unique<SelectionModel>(SelectionMode::Multiple, 0));
}

ListView::~ListView() = default;

// ---- Content ----

void ListView::SetDataSource(IListDataSource* source) {
  source_ = source;
  Refresh();
}

void ListView::Refresh() {
  CancelRename();
  CancelEdit();
  // A null source means an empty list, and a negative count from the source is clamped to 0.
  int64_t count = source_ ? std::max<int64_t>(0, source_->RowCount()) : 0;
  // Must be read before Reset on the selection model, which still holds the old count here. Going
  // from 0 to 50 rows schedules an auto-fit; going from 50 to 60 does not.
  bool firstRows = RowCount() == 0 && count > 0;
  DropRowsPast(count);
  UpdateRowMetrics(count);
  if (firstRows) ScheduleAutoFit();
  selection_->Reset(count);
  ClearLayoutCache();
  // Dropping a half-typed prefix keeps it from matching against the new rows.
  typeAhead_.Clear();
  InvalidateVisual();
}

int32_t ListView::AddColumn(const ListColumn& column) {
  columns_.push_back(column);
  // Both containers grow together, so the returned index also addresses columns_, as
  // SetColumnWidth and ClickHeaderColumn rely on.
  int32_t index = columnModel_.Add(column);
  // The first column added becomes the type-ahead column unless one is already set.
  if (typeAheadColumn_ < 0) typeAheadColumn_ = column.id;
  ScheduleAutoFit();
  header_->InvalidateVisual();
  return index;
}

void ListView::SetColumnWidth(int32_t index, float width) {
  // An index outside the model is ignored without error.
  if (index < 0 || index >= columnModel_.Count()) return;
  columnModel_.SetWidth(index, width);
  // The width is read back from the model rather than taken from the argument, so columns_ mirrors
  // whatever the model stored.
  columns_[size_t(index)].width = float(columnModel_.At(index).width);
  ScheduleAutoFit();
}

void ListView::SetHeaderVisible(bool visible) {
  headerVisible_ = visible;
  header_->SetVisible(visible);
  InvalidateMeasure();
}

void ListView::SetEmptyText(std::u16string text) {
  emptyText_ = std::move(text);
  InvalidateVisual();
}

void ListView::SetSortState(SortState state) {
  sort_ = state;
  header_->InvalidateVisual();
}

void ListView::SetCheckboxColumn(int32_t columnId) {
  checkboxColumn_ = columnId;
  ClearLayoutCache();
  InvalidateVisual();
}

void ListView::ClickHeaderColumn(int32_t index) {
  const ListColumn& column = columns_[size_t(index)];
  if (!column.sortable) return;
  // A newly clicked column starts ascending, and clicking the sorted column again flips it. Sorted
  // ascending on id 3, a click on 3 gives descending, and a click on 5 gives ascending on 5. Rows
  // are not reordered here; onSortChanged leaves that to the source.
  SortState next{column.id, 0};
  if (sort_.columnId == column.id) next.descending = sort_.descending ? 0 : 1;
  sort_ = next;
  header_->InvalidateVisual();
  if (onSortChanged) onSortChanged(sort_);
}

int32_t ListView::HeaderCheckState() const {
  int64_t selected = selection_->SelectedCount();
  if (selected == 0) return 0;
  // With 10 rows, 10 selected gives 2, 3 selected gives 1 and none gives 0. An empty list always
  // gives 0.
  return selected >= RowCount() ? 2 : 1;
}

// ---- Selection ----

void ListView::InstallSelectionModel(std::unique_ptr<SelectionModel> model) {
  selection_ = std::move(model);
  // Every selection change, from any path, goes through OnSelectionModelChanged.
  selection_->SetOnChange([this](const SelectionChange& change) { OnSelectionModelChanged(change); });
}

void ListView::OnSelectionModelChanged(const SelectionChange& change) {
  CancelRename();
  // Resetting lastClickedRow_ makes the slow second click that starts a rename count only when the
  // selection did not change in between.
  lastClickedRow_ = -1;
  // A change of ranges ends an edit; a change that only moves focus keeps it.
  if (change.flags & Models::SelectionChangeFlag::Ranges) CancelEdit();
  InvalidateVisual();
  header_->InvalidateVisual();
  if (host()) host()->RaiseAccessibilityEvent(this, AccessEvent::SelectionChanged, int32_t(change.newFocus));
  if (onSelectionChanged) onSelectionChanged(change);
}

void ListView::SetSelectionMode(SelectionMode mode) {
  // The old model is cleared and then replaced with one of the new mode and the same row count, so
  // focus and anchor are lost.
  selection_->ClearSelection();
  InstallSelectionModel(std::make_unique<SelectionModel>(mode, RowCount()));
  InvalidateVisual();
}

void ListView::SelectOnly(int64_t row) { selection_->SelectOnly(row); }

// ---- State across refreshes ----

ListViewState ListView::CaptureState(const std::function<std::u16string(int64_t row)>& keyOfRow) const {
  ListViewState state;
  for (const RowRange& r : selection_->Ranges()) {
    // Each selected row yields its own key, so a large selection gives an equally long list.
    for (int64_t row = r.begin; row < r.end; ++row) state.selectedKeys.push_back(keyOfRow(row));
  }
  if (selection_->focus() >= 0) {
    state.hasFocusKey = true;
    state.focusKey = keyOfRow(selection_->focus());
  }
  int64_t first = rows().FirstVisibleRow();
  if (first >= 0) {
    state.hasFirstVisibleKey = true;
    state.firstVisibleKey = keyOfRow(first);
    // The remainder is how far the offset lies past that row's top. With rowHeight 20, offset 130
    // and first row 6, it is 130 - 120 = 10.
    state.firstVisibleRemainder = rows().offset() - double(first) * rows().rowHeight();
  }
  // The raw offset is the fallback for when the first visible key no longer maps to a row.
  state.offset = rows().offset();
  return state;
}

void ListView::RestoreState(const ListViewState& state,
                            const std::function<int64_t(const std::u16string& key)>& rowOfKey) {
  // Refresh comes first so that RowCount reflects the new data and the selection is empty before
  // keys are mapped.
  Refresh();
  std::vector<RowRange> ranges;
  for (const std::u16string& key : state.selectedKeys) {
    int64_t row = rowOfKey(key);
    // Keys that map to -1 or past the row count are dropped. Each found row becomes a one-row
    // range, and the ranges are normalized before being set.
    if (row >= 0 && row < RowCount()) ranges.push_back({row, row + 1});
  }
  selection_->SetSelection(Models::NormalizeRanges(std::move(ranges)));
  if (state.hasFocusKey) {
    int64_t focus = rowOfKey(state.focusKey);
    selection_->SetFocusRow(focus);
    selection_->SetAnchor(focus);
  }
  int64_t first = state.hasFirstVisibleKey ? rowOfKey(state.firstVisibleKey) : -1;
  // If the key maps to row 40, with rowHeight 20 and remainder 10, the offset is 810. If that row
  // is gone, the saved raw offset is used.
  double offset = first >= 0 && first < RowCount() ? double(first) * rows().rowHeight() + state.firstVisibleRemainder
                                                   : state.offset;
  SetVerticalOffset(offset, false);
}

// ---- Geometry ----

float ListView::HeaderHeight() const { return headerVisible_ ? kHeaderHeight : 0; }

// Space for the horizontal bar is reserved only while the columns can scroll.
float ListView::FooterHeight() const { return horizontalBar_->IsScrollable() ? ScrollBar::kThickness : 0; }

Rect ListView::CellRect(int64_t row, int32_t columnIndex) const {
  // x is the column's left edge minus the horizontal offset, so a column at 200 with offset 50
  // starts at 150. y adds the header height to the row's top.
  return {float(columnModel_.LeftOf(columnIndex) - columnModel_.offset()), float(HeaderHeight() + rows().RowTop(row)),
          float(columnModel_.At(columnIndex).width), float(rows().rowHeight())};
}

FontSpec ListView::ListFont() const { return {{}, CurrentTheme().bodyFontSize, 400}; }

void ListView::ShowScrollBars() {
  verticalBar()->Show();
  horizontalBar_->Show();
}

void ListView::SetHorizontalOffset(double offset) {
  double before = columnModel_.offset();
  columnModel_.SetOffset(offset);
  horizontalBar_->SetValue(columnModel_.offset());
  // The bar is always synced to the model's value. Repaint and onScrolled happen only when the
  // offset really moved, so pressing Right at the end does nothing more.
  if (columnModel_.offset() == before) return;
  InvalidateVisual();
  header_->InvalidateVisual();
  if (onScrolled) onScrolled();
}

void ListView::OnScrolled() {
  VirtualRowsView::OnScrolled();
  if (onScrolled) onScrolled();
}

bool ListView::OnHorizontalWheel(const WheelEvent& e, bool precise) {
  // Returns false when the columns fit, leaving the wheel event unconsumed.
  if (columnModel_.MaxOffset() <= 0) return false;
  // Without a horizontal delta the negated vertical delta is used. One plain notch of deltaY 1
  // moves the columns by -96 DIPs, and one precise notch by -120.
  float notches = e.deltaX != 0 ? e.deltaX : -e.deltaY;
  SetHorizontalOffset(columnModel_.offset() + notches * (precise ? 120 : 96));
  horizontalBar_->Show();
  return true;
}

Size ListView::MeasureOverride(Size available) {
  // An unbounded available size falls back to 480 by 320.
  Size size = {std::isfinite(available.width) ? available.width : 480,
               std::isfinite(available.height) ? available.height : 320};
  header_->Measure({size.width, kHeaderHeight});
  verticalBar()->Measure({ScrollBar::kThickness, size.height});
  horizontalBar_->Measure({size.width, ScrollBar::kThickness});
  return size;
}

void ListView::ArrangeOverride(Size final) {
  // The viewport width is set first, since auto-fit and the bar's range both depend on it.
  columnModel_.SetViewportWidth(final.width);
  // Before the bars: fitted widths decide whether the columns scroll.
  if (autoFitPending_) {
    UpdateRowMetrics(RowCount());
    RunAutoFit();
  }
  horizontalBar_->SetRange(columnModel_.TotalWidth(), final.width);
  horizontalBar_->SetValue(columnModel_.offset());
  VirtualRowsView::ArrangeOverride(final);
  if (headerVisible_) header_->Arrange({0, 0, final.width, kHeaderHeight});
  // The horizontal bar stops short of the vertical bar when that bar shows, so the two do not
  // overlap in the corner.
  float barWidth = verticalBar()->IsScrollable() ? final.width - ScrollBar::kThickness : final.width;
  horizontalBar_->Arrange({0, final.height - ScrollBar::kThickness, std::max(0.0f, barWidth), ScrollBar::kThickness});
}

void ListView::OnThemeChanged() {
  // Cached text layouts depend on the theme's font, so they are dropped and the list is measured
  // again.
  ClearLayoutCache();
  InvalidateMeasure();
}

void ListView::OnDpiChanged() { ClearLayoutCache(); }

void ListView::OnFocusChanged(bool) { InvalidateVisual(); }

// ---- Rename and edit ----

void ListView::CancelRename() {
  renamePending_ = false;
  // A timer id of 0 means no timer is running.
  if (renameTimer_) KillTimer(renameTimer_);
  renameTimer_ = 0;
}

bool ListView::BeginEdit(int64_t row, int32_t columnId) {
  int32_t index = columnModel_.IndexOfId(columnId);
  // No handler, no source, an out-of-range row or an unknown column id ends the call here and
  // records no edit state.
  if (!onBeginEdit || !source_ || row < 0 || row >= RowCount() || index < 0) return false;
  ListEditRequest request;
  request.row = row;
  request.columnId = columnId;
  request.cellRect = CellRect(row, index);
  // The inset grows by one slot each for an icon and a check box: 12 + 24 + 24 = 60. A 50-DIP cell
  // then gets a text width of 0.
  float inset = kCellInset + (columns_[size_t(index)].hasIcon ? kSlot : 0) + (columnId == checkboxColumn_ ? kSlot : 0);
  request.textRect = {request.cellRect.x + inset, request.cellRect.y, std::max(0.0f, request.cellRect.width - inset),
                      request.cellRect.height};
  request.text = std::u16string(source_->CellText(row, columnId));
  // The link is taken before calling the handler, which may destroy the list; afterwards, members
  // are only touched if the widget survived.
  auto link = Link();
  bool accepted = onBeginEdit(request);
  if (!link->widget || !accepted) return false;
  editedRow_ = row;
  editedColumn_ = columnId;
  return true;
}

void ListView::CancelEdit() {
  // Doing nothing when no edit is active means onEndEdit fires once per edit.
  if (editedRow_ < 0) return;
  editedRow_ = -1;
  editedColumn_ = -1;
  if (onEndEdit) onEndEdit();
}

// ---- Accessibility ----

int32_t ListView::AccessRowCount() const { return int32_t(std::min<int64_t>(RowCount(), INT32_MAX)); }

int32_t ListView::AccessColumnCount() const { return int32_t(columnModel_.VisibleInOrder().size()); }

// Items and rows share the same index; anything out of range gives -1.
int64_t ListView::AccessItemForRow(int64_t row) const { return row >= 0 && row < RowCount() ? row : -1; }

int64_t ListView::AccessRowForItem(int64_t item) const { return item >= 0 && item < RowCount() ? item : -1; }

AccessItemInfo ListView::AccessItemProperties(int64_t item) const {
  AccessItemInfo info;
  int64_t row = AccessRowForItem(item);
  if (row < 0) return info;
  // The accessible name is the cell text of the type-ahead column.
  if (source_ && typeAheadColumn_ >= 0) info.name = std::u16string(source_->CellText(row, typeAheadColumn_));
  info.selected = selection_->IsSelected(row);
  info.focused = row == selection_->focus();
  // An item's bounds span the full list width, not a single cell.
  info.bounds = {0, float(HeaderHeight() + rows().RowTop(row)), size().width, float(rows().rowHeight())};
  info.positionInSet = row + 1;
  info.sizeOfSet = RowCount();
  return info;
}

// Header columns count as extra children only while the header is shown.
int32_t ListView::AccessExtraChildCount() const { return headerVisible_ ? AccessColumnCount() : 0; }

AccessItemInfo ListView::AccessExtraChildProperties(int32_t index) const {
  AccessItemInfo info;
  std::vector<int32_t> visible = columnModel_.VisibleInOrder();
  if (!headerVisible_ || index < 0 || size_t(index) >= visible.size()) return info;
  int32_t column = visible[size_t(index)];
  // visible holds column indices, which also index columns_.
  info.name = columns_[size_t(column)].title;
  info.role = Role::HeaderItem;
  info.bounds = header_->ColumnRect(column);
  info.positionInSet = index + 1;
  info.sizeOfSet = int64_t(visible.size());
  return info;
}

bool ListView::AccessInvokeExtraChild(int32_t index) {
  std::vector<int32_t> visible = columnModel_.VisibleInOrder();
  if (!headerVisible_ || index < 0 || size_t(index) >= visible.size()) return false;
  // Invoking a header item behaves like clicking it, so a sortable column changes the sort.
  ClickHeaderColumn(visible[size_t(index)]);
  return true;
}

}  // namespace Corvan::Widget::List
