// RowScrollModel: the vertical geometry of a list of equal-height rows: which row
// is where for a scroll offset, and the offset that shows a row. Every setter
// keeps the offset inside [0, MaxOffset()].
#pragma once

#include <cstdint>

#include "widget/models/selection_model.h"

namespace Corvan::Widget::List {

using Models::RowRange;

enum class ScrollIntoViewMode : int32_t {
  Minimal = 0,  // unchanged when fully visible, else the nearer edge
  Top = 1,
  Bottom = 2,
  Center = 3,
};

class RowScrollModel {
 public:
  void SetRowCount(int64_t count);
  // Values <= 0 become 1.
  void SetRowHeight(double height);
  void SetViewportHeight(double height);
  void SetOffset(double offset);

  int64_t rowCount() const { return rowCount_; }
  double rowHeight() const { return rowHeight_; }
  double viewportHeight() const { return viewportHeight_; }
  double offset() const { return offset_; }
  double MaxOffset() const;
  double ClampOffset(double offset) const;

  // The row at viewport y, -1 outside the viewport or past the last row.
  int64_t RowAtY(double y) const;
  // -1 when there are no rows.
  int64_t FirstVisibleRow() const;
  // Rows touching the viewport, widened by `extra` rows on both sides.
  RowRange VisibleRange(int64_t extra = 0) const;
  // Rows that fit the viewport completely, at least 1.
  int64_t PageRows() const;
  // The clamped offset that shows `row`, judged from offset `from`.
  double OffsetToShow(int64_t row, ScrollIntoViewMode mode, double from) const;
  double OffsetToShow(int64_t row, ScrollIntoViewMode mode) const { return OffsetToShow(row, mode, offset_); }
  // The row's top edge in viewport coordinates.
  double RowTop(int64_t row) const { return double(row) * rowHeight_ - offset_; }

 private:
  int64_t rowCount_ = 0;
  double rowHeight_ = 1;
  double viewportHeight_ = 0;
  double offset_ = 0;
};

}  // namespace Corvan::Widget::List
