// VirtualRowsView: the base of list views that draw rows straight from data
// instead of holding a widget per row. It owns the vertical geometry
// (RowScrollModel), smooth wheel scrolling (ScrollAnimator driven by the host's
// animator) and the vertical ScrollBar child, and declares what derived views
// answer: their header and footer heights and the accessibility items behind
// their rows. UI thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "widget/accessibility.h"
#include "widget/animator.h"
#include "widget/list/row_scroll_model.h"
#include "widget/list/scroll_animator.h"
#include "widget/list/scroll_bar.h"
#include "widget/widget.h"

namespace Corvan::Widget::List {

// What accessibility reports for one row item or one extra child (header item).
struct AccessItemInfo {
  std::u16string name;
  int32_t role = Role::ListItem;
  bool selected = false;
  bool focused = false;
  Rect bounds;                 // in the view's coordinates
  int64_t positionInSet = -1;  // 1-based
  int64_t sizeOfSet = 0;
};

class VirtualRowsView : public Widget {
 public:
  static constexpr float kBarThickness = ScrollBar::kThickness;

  VirtualRowsView();
  ~VirtualRowsView() override;

  const RowScrollModel& rows() const { return rows_; }
  const ScrollAnimator& scrollAnimator() const { return animator_; }
  ScrollBar* verticalBar() const { return verticalBar_; }
  // NaN follows the theme's control height.
  void SetRowHeight(float height);
  float RowHeight() const;
  void SetSmoothScrolling(bool smooth) { smoothScrolling_ = smooth; }
  void SetWheelRowsPerNotch(int32_t rows) { wheelRowsPerNotch_ = rows; }
  int64_t hoverRow() const { return hoverRow_; }
  int64_t highlightRow() const { return highlightRow_; }
  void SetHighlightRow(int64_t row);

  // Jumps (stopping any animation) or, with smooth scrolling on, eases to `offset`.
  void SetVerticalOffset(double offset, bool animate);
  void ScrollIntoView(int64_t row, ScrollIntoViewMode mode, bool animate);
  void StartScrollAnimation();
  bool ScrollAnimationRunning() const { return scrollAnimation_ != 0; }

  // ---- What derived views answer ----
  virtual void OnScrolled();
  // The row under a local point, -1 for none.
  virtual int64_t RowAtPoint(Point local) const;
  virtual float HeaderHeight() const { return 0; }
  virtual float FooterHeight() const { return 0; }
  virtual void OnViewportChanged() {}
  virtual bool OnHorizontalWheel(const WheelEvent&, bool /*precise*/) { return false; }
  // Accessibility items stand for rows; an item id is stable while the rows are.
  virtual int64_t AccessItemForRow(int64_t row) const = 0;
  virtual int64_t AccessRowForItem(int64_t item) const = 0;
  virtual AccessItemInfo AccessItemProperties(int64_t item) const = 0;
  virtual int64_t AccessFocusedRow() const = 0;
  // Children without widgets of their own, such as header items.
  virtual int32_t AccessExtraChildCount() const { return 0; }
  virtual AccessItemInfo AccessExtraChildProperties(int32_t) const { return {}; }
  virtual bool AccessInvokeExtraChild(int32_t) { return false; }

  bool AccessCanScroll() const override { return rows_.MaxOffset() > 0; }
  AccessScrollInfo AccessScrollState() const override;
  bool AccessScrollBy(ScrollAmount horizontal, ScrollAmount vertical) override;
  bool AccessSetScrollPercent(double horizontal, double vertical) override;

 protected:
  bool OnWheel(const WheelEvent& e) override;
  void ArrangeOverride(Size final) override;
  void OnDetached() override;
  // Row height, viewport, row count, bar range and line step, animator maximum.
  void UpdateRowMetrics(int64_t rowCount);
  void SetHoverRow(int64_t row);
  // After the model's row count changed: hover and highlight rows past it go.
  void DropRowsPast(int64_t count);
  double NowMs() const;

 private:
  void ApplyOffset(double offset);
  void StepScrollAnimation();
  void StopScrollAnimation();

  RowScrollModel rows_;
  ScrollAnimator animator_;
  float rowHeightOverride_ = NAN;
  bool smoothScrolling_ = true;
  int32_t wheelRowsPerNotch_ = 3;
  int64_t hoverRow_ = -1;
  int64_t highlightRow_ = -1;
  ScrollBar* verticalBar_;
  // The host animator running the scroll animation, kept to cancel it after detaching.
  Animator* scrollAnimationOwner_ = nullptr;
  uint64_t scrollAnimation_ = 0;
};

}  // namespace Corvan::Widget::List
