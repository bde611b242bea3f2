/*
 * Keeps the horizontal layout of list columns: each width clamped to its limits, a display order
 * kept apart from insertion order, a scroll offset bounded by the visible width minus the
 * viewport, and the state of a divider drag. Each change to a width or to the viewport calls
 * SetOffset with the current offset, so the offset is clamped again against the new MaxOffset.
 * LeftOf and HitTest walk order_ and skip hidden columns, so positions add up only visible widths
 * in display order.
 */
#include "widget/list/column_model.h"

#include <algorithm>

namespace Corvan::Widget::List {

namespace {

double ClampWidth(double width, double minimum, double maximum) {
  // A maximum below the minimum is raised to it, so std::clamp always gets lo <= hi; e.g. minimum
  // 60, maximum 40, width 80 gives 60.
  return std::clamp(width, minimum, std::max(minimum, maximum));
}

}  // namespace

int32_t ColumnModel::Add(const ListColumn& column) {
  Column c{column.id, 0, column.minWidth, column.maxWidth, column.resizable, column.visible};
  c.width = ClampWidth(column.width, c.minWidth, c.maxWidth);
  columns_.push_back(c);
  int32_t index = int32_t(columns_.size()) - 1;
  order_.push_back(index);
  // Clamps the current offset again, since the total width may have changed.
  SetOffset(offset_);
  return index;
}

int32_t ColumnModel::IndexOfId(int32_t id) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].id == id) return int32_t(i);
  }
  return -1;
}

void ColumnModel::SetWidth(int32_t index, double width) {
  if (index < 0 || index >= Count()) return;
  Column& c = columns_[size_t(index)];
  c.width = ClampWidth(width, c.minWidth, c.maxWidth);
  SetOffset(offset_);
}

std::vector<int32_t> ColumnModel::VisibleInOrder() const {
  std::vector<int32_t> out;
  for (int32_t i : order_) {
    if (columns_[size_t(i)].visible) out.push_back(i);
  }
  return out;
}

bool ColumnModel::MoveToDisplayPosition(int32_t index, int32_t position) {
  int32_t from = DisplayPositionOf(index);
  if (from < 0) return false;
  // order_ holds Count() entries, so erasing and then inserting at the clamped position puts the
  // column exactly there; e.g. {0,1,2} with 2 moved to 0 becomes {2,0,1}.
  position = std::clamp(position, 0, Count() - 1);
  if (position == from) return false;
  order_.erase(order_.begin() + from);
  order_.insert(order_.begin() + position, index);
  return true;
}

int32_t ColumnModel::DisplayPositionOf(int32_t index) const {
  auto it = std::find(order_.begin(), order_.end(), index);
  return it == order_.end() ? -1 : int32_t(it - order_.begin());
}

double ColumnModel::TotalWidth() const {
  double total = 0;
  for (const Column& c : columns_) {
    if (c.visible) total += c.width;
  }
  return total;
}

double ColumnModel::LeftOf(int32_t index) const {
  double x = 0;
  for (int32_t i : order_) {
    // A hidden column gives 0, and so does an index that is not in order_.
    if (i == index) return columns_[size_t(i)].visible ? x : 0;
    if (columns_[size_t(i)].visible) x += columns_[size_t(i)].width;
  }
  return 0;
}

ColumnModel::Hit ColumnModel::HitTest(double x, double tolerance) const {
  double left = 0;
  for (int32_t i : order_) {
    const Column& c = columns_[size_t(i)];
    if (!c.visible) continue;
    double right = left + c.width;
    // The divider test comes first, so x from right - tolerance to right + tolerance is the
    // divider even where it overlaps the next column; with width 100 and tolerance 5, x 96 and 104
    // are column 0's divider.
    if (c.resizable && std::abs(x - right) <= tolerance) return {HitKind::Divider, i};
    if (x >= left && x < right) return {HitKind::Column, i};
    left = right;
  }
  return {};
}

void ColumnModel::SetViewportWidth(double width) {
  viewportWidth_ = std::max(0.0, width);
  SetOffset(offset_);
}

double ColumnModel::MaxOffset() const { return std::max(0.0, TotalWidth() - viewportWidth_); }

// Zero or negative offsets become 0, and MaxOffset is never negative, so offset_ stays in [0,
// MaxOffset()].
void ColumnModel::SetOffset(double offset) { offset_ = offset > 0 ? std::min(offset, MaxOffset()) : 0; }

void ColumnModel::BeginResize(int32_t index, double x) {
  if (index < 0 || index >= Count()) return;
  resizeColumn_ = index;
  resizeStartX_ = x;
  resizeStartWidth_ = columns_[size_t(index)].width;
}

void ColumnModel::UpdateResize(double x) {
  // The width follows the whole movement since BeginResize, not each step, so a limit reached
  // mid-drag is not carried forward; start width 100 at x 500, pointer at 560 gives 160.
  if (resizeColumn_ >= 0) SetWidth(resizeColumn_, resizeStartWidth_ + (x - resizeStartX_));
}

}  // namespace Corvan::Widget::List
