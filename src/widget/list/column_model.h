// The columns of a list: what the application declares (ListColumn), the sort
// state, and ColumnModel, the horizontal geometry: widths within their limits, the
// display order, the horizontal scroll offset and the state of a divider or title
// drag. Column indexes are in the order the columns were added; ids are the
// application's own.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "widget/canvas.h"

namespace Corvan::Widget::List {

struct ListColumn {
  int32_t id = 0;  // handed to CellText
  std::u16string title;
  float width = 120;
  float minWidth = 40;
  float maxWidth = INFINITY;
  TextAlignment alignment = TextAlignment::Leading;
  bool visible = true;
  bool sortable = true;
  bool resizable = true;
  bool hasIcon = false;  // reserves 24 DIPs before the text for CellIcon
  bool autoFit = false;  // the width follows the content
};

struct SortState {
  int32_t columnId = -1;   // -1 unsorted
  int32_t descending = 0;  // 0 ascending, 1 descending
  friend bool operator==(const SortState&, const SortState&) = default;
};

class ColumnModel {
 public:
  struct Column {
    int32_t id = 0;
    double width = 0;
    double minWidth = 0;
    double maxWidth = INFINITY;
    bool resizable = true;
    bool visible = true;
  };
  enum class HitKind : int32_t { None = 0, Column = 1, Divider = 2 };
  struct Hit {
    HitKind kind = HitKind::None;
    int32_t index = -1;
  };

  // Returns the new column's index; it is shown last.
  int32_t Add(const ListColumn& column);
  int32_t Count() const { return int32_t(columns_.size()); }
  const Column& At(int32_t index) const { return columns_[size_t(index)]; }
  int32_t IndexOfId(int32_t id) const;
  // Clamped to [minimum, max(minimum, maximum)]; the offset is clamped again.
  void SetWidth(int32_t index, double width);

  const std::vector<int32_t>& DisplayOrder() const { return order_; }
  // Visible column indexes in display order.
  std::vector<int32_t> VisibleInOrder() const;
  // Moves a column to another display position; false when nothing moved.
  bool MoveToDisplayPosition(int32_t index, int32_t position);
  int32_t DisplayPositionOf(int32_t index) const;

  double TotalWidth() const;
  // The column's left edge in content coordinates, 0 for a hidden column.
  double LeftOf(int32_t index) const;
  // The visible column (divider when within `tolerance` of a resizable column's
  // right edge) at content x.
  Hit HitTest(double x, double tolerance) const;

  void SetViewportWidth(double width);
  void SetOffset(double offset);
  double viewportWidth() const { return viewportWidth_; }
  double offset() const { return offset_; }
  double MaxOffset() const;

  // A divider drag: the width follows the pointer from where the drag began.
  void BeginResize(int32_t index, double x);
  void UpdateResize(double x);
  void EndResize() { resizeColumn_ = -1; }
  int32_t resizeColumn() const { return resizeColumn_; }
  void SetReorderColumn(int32_t index) { reorderColumn_ = index; }
  int32_t reorderColumn() const { return reorderColumn_; }

 private:
  std::vector<Column> columns_;
  std::vector<int32_t> order_;
  double viewportWidth_ = 0;
  double offset_ = 0;
  int32_t resizeColumn_ = -1;
  double resizeStartX_ = 0;
  double resizeStartWidth_ = 0;
  int32_t reorderColumn_ = -1;
};

}  // namespace Corvan::Widget::List
