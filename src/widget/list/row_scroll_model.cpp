/*
 * Keeps the vertical geometry of a list of equal-height rows: the row count, row height, viewport
 * height and a scroll offset. Each setter re-clamps the offset through ClampOffset, so the offset
 * stays in [0, MaxOffset()] after any change. The queries divide offsets and viewport positions by
 * the row height to map between pixels and row indices.
 */
#include "widget/list/row_scroll_model.h"

#include <algorithm>
#include <cmath>

namespace Corvan::Widget::List {

void RowScrollModel::SetRowCount(int64_t count) {
  rowCount_ = std::max<int64_t>(0, count);
  offset_ = ClampOffset(offset_);
}

void RowScrollModel::SetRowHeight(double height) {
  // NaN and non-positive heights fail height > 0 and become 1, and positive heights below 1 are
  // raised to 1, so the divisions by rowHeight_ below never divide by zero.
  rowHeight_ = height > 0 ? std::max(1.0, height) : 1;
  offset_ = ClampOffset(offset_);
}

void RowScrollModel::SetViewportHeight(double height) {
  viewportHeight_ = std::max(0.0, height);
  offset_ = ClampOffset(offset_);
}

void RowScrollModel::SetOffset(double offset) { offset_ = ClampOffset(offset); }

// Content height minus viewport height: for example, 100 rows of 20 in a 300 viewport give 1700.
// The result is 0 whenever every row fits.
double RowScrollModel::MaxOffset() const { return std::max(0.0, double(rowCount_) * rowHeight_ - viewportHeight_); }

double RowScrollModel::ClampOffset(double offset) const {
  if (!(offset > 0)) return 0;  // NaN as well
  return std::min(offset, MaxOffset());
}

int64_t RowScrollModel::RowAtY(double y) const {
  if (y < 0 || y >= viewportHeight_) return -1;
  int64_t row = int64_t(std::floor((y + offset_) / rowHeight_));
  return row < rowCount_ ? row : -1;
}

int64_t RowScrollModel::FirstVisibleRow() const {
  if (rowCount_ == 0) return -1;
  return std::min(rowCount_ - 1, int64_t(std::floor(offset_ / rowHeight_)));
}

RowRange RowScrollModel::VisibleRange(int64_t extra) const {
  int64_t first = int64_t(std::floor(offset_ / rowHeight_)) - extra;
  // The first row is rounded down and the end is rounded up, so rows that are only partly visible
  // at either edge count. For example, offset 30, height 20 and viewport 50 give [1, 4).
  int64_t end = int64_t(std::ceil((viewportHeight_ + offset_) / rowHeight_)) + extra;
  return {std::clamp<int64_t>(first, 0, rowCount_), std::clamp<int64_t>(end, 0, rowCount_)};
}

int64_t RowScrollModel::PageRows() const {
  // The 1e-9 absorbs rounding error, so a viewport of 100 with rows of 20 gives 5 instead of 4.
  return std::max<int64_t>(1, int64_t(std::floor(viewportHeight_ / rowHeight_ + 1e-9)));
}

double RowScrollModel::OffsetToShow(int64_t row, ScrollIntoViewMode mode, double from) const {
  double top = double(row) * rowHeight_;
  double alignTop = top;
  double alignBottom = top + rowHeight_ - viewportHeight_;
  switch (mode) {
    case ScrollIntoViewMode::Top: return ClampOffset(alignTop);
    case ScrollIntoViewMode::Bottom: return ClampOffset(alignBottom);
    case ScrollIntoViewMode::Center: return ClampOffset(rowHeight_ * 0.5 + top - viewportHeight_ * 0.5);
    case ScrollIntoViewMode::Minimal: break;
  }
  // Minimal keeps `from` when the row lies wholly inside the viewport there. Otherwise it aligns
  // whichever edge needs the smaller move.
  if (top >= from && top + rowHeight_ <= from + viewportHeight_) return ClampOffset(from);
  return ClampOffset(std::fabs(alignTop - from) <= std::fabs(alignBottom - from) ? alignTop : alignBottom);
}

}  // namespace Corvan::Widget::List
