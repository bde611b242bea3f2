// ListHeader: the column header row of a ListView, its child. Draws the titles,
// the sort chevron and, over a check-box column, a three-state box for all rows;
// a click sorts, a divider drag resizes, a title drag reorders, a right click asks
// the list for a header context menu. It works on its list's columns directly.
#pragma once

#include <cstdint>

#include "widget/list/column_model.h"
#include "widget/widget.h"

namespace Corvan::Widget::List {

class ListView;

class ListHeader : public Widget {
 public:
  static constexpr float kDividerTolerance = 5;
  static constexpr float kDragThreshold = 5;

  explicit ListHeader(ListView& list);

  int32_t hoveredColumn() const { return hovered_; }
  int32_t pressedColumn() const { return pressed_; }
  // The column index under a local point and whether it is its divider.
  ColumnModel::Hit HitAt(Point local) const;
  // The column's rectangle in header coordinates.
  Rect ColumnRect(int32_t index) const;
  // The three-state box of the check-box column, empty when there is none.
  Rect CheckBoxRect() const;

  CursorKind Cursor() const override;
  bool IsTabStop() const override { return false; }
  std::u16string ClassName() const override { return u"ListHeader"; }

 protected:
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerMove(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  void OnPointerLeave() override;
  void OnCaptureLost() override;
  Size MeasureOverride(Size available) override;
  void OnRender(Canvas& canvas) override;

 private:
  void EndDrag();

  ListView& list_;
  int32_t hovered_ = -1;
  int32_t pressed_ = -1;
  bool overDivider_ = false;
  float pressX_ = 0;
  bool reordering_ = false;
  bool reordered_ = false;
};

}  // namespace Corvan::Widget::List
