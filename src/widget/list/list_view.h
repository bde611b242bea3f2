// ListView: a table of any number of rows drawn straight from an
// IListDataSource, only the visible ones, at a fixed row height.
//
// It adds to VirtualRowsView columns with a header (sort, resize, reorder), single
// or multiple selection by mouse and keyboard with ranges (SelectionModel),
// type-ahead search (case folded, Korean initial consonants), rubber-band
// selection with auto-scroll, a horizontal scroll bar, context, drag and
// in-place edit requests, activation, auto-fitted columns and the capture and
// restore of its state across a refresh keyed by the application's row keys.
// The list never reorders rows: sorting is the data source's job, followed by
// Refresh. The source is not owned and must outlive its use. UI thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "widget/list/column_model.h"
#include "widget/list/list_data_source.h"
#include "widget/list/type_ahead.h"
#include "widget/list/virtual_rows_view.h"
#include "widget/models/selection_model.h"
#include "widget/text_layout.h"

namespace Corvan::Widget::List {

class ListHeader;

using Models::SelectionChange;
using Models::SelectionMode;
using Models::SelectionModel;

struct ListContextRequest {
  int64_t row = -1;  // -1 when not over a row
  Point point;       // window DIPs
  int32_t byKeyboard = 0;
};

struct ListDragRequest {
  std::vector<RowRange> ranges;  // the selection when the drag began
  int64_t pressedRow = -1;
  Point pressPoint;  // window DIPs
};

struct ListEditRequest {
  int64_t row = -1;
  int32_t columnId = -1;
  Rect cellRect;  // list coordinates
  Rect textRect;
  std::u16string text;
};

// What CaptureState remembers, by the application's row keys.
struct ListViewState {
  std::vector<std::u16string> selectedKeys;
  bool hasFocusKey = false;
  std::u16string focusKey;
  bool hasFirstVisibleKey = false;
  std::u16string firstVisibleKey;
  double firstVisibleRemainder = 0;  // how much of that row was scrolled past
  double offset = 0;
};

class ListView : public VirtualRowsView {
 public:
  static constexpr float kHeaderHeight = 32;
  static constexpr float kCellInset = 12;
  static constexpr float kSlot = 24;  // an icon's or a check box's share of a cell
  static constexpr size_t kLayoutCacheLimit = 4000;
  static constexpr int kMaxPaintedColumns = 64;
  static constexpr float kAutoFitCap = 420;

  ListView();
  ~ListView() override;

  // ---- Content ----
  void SetDataSource(IListDataSource* source);
  IListDataSource* dataSource() const { return source_; }
  // Reads the row count again; clears selection, edits and caches.
  void Refresh();
  int32_t AddColumn(const ListColumn& column);
  void SetColumnWidth(int32_t index, float width);
  const std::vector<ListColumn>& columns() const { return columns_; }
  const ColumnModel& columnModel() const { return columnModel_; }
  void SetHeaderVisible(bool visible);
  void SetEmptyText(std::u16string text);
  void SetSortState(SortState state);
  SortState sortState() const { return sort_; }
  // -1 for none; the first column added is the default.
  void SetTypeAheadColumn(int32_t columnId) { typeAheadColumn_ = columnId; }
  void SetKoreanInitialMatching(bool on) { typeAhead_.SetKoreanInitials(on); }
  // A column whose cells show a check box for the row's selection; -1 for none.
  void SetCheckboxColumn(int32_t columnId);
  int32_t checkboxColumn() const { return checkboxColumn_; }

  // ---- Selection ----
  void SetSelectionMode(SelectionMode mode);
  SelectionMode selectionMode() const { return selection_->mode(); }
  void SelectOnly(int64_t row);
  const std::vector<RowRange>& SelectedRanges() const { return selection_->Ranges(); }
  int64_t FocusedRow() const { return selection_->focus(); }
  SelectionModel& selection() { return *selection_; }
  int64_t editedRow() const { return editedRow_; }

  // ---- State across refreshes ----
  ListViewState CaptureState(const std::function<std::u16string(int64_t row)>& keyOfRow) const;
  // Refreshes, then selects, focuses and scrolls back to the rows whose keys
  // still map to a row (`rowOfKey` answers -1 for a key that is gone).
  void RestoreState(const ListViewState& state, const std::function<int64_t(const std::u16string& key)>& rowOfKey);

  // ---- Callbacks ----
  std::function<void(int64_t row)> onActivate;
  std::function<void(const ListContextRequest&)> onContextRequest;
  std::function<void(Point windowPoint)> onHeaderContextRequest;
  std::function<void(const ListDragRequest&)> onDragRequest;
  std::function<void(const SelectionChange&)> onSelectionChanged;
  std::function<void(SortState)> onSortChanged;
  std::function<void()> onColumnsChanged;
  std::function<void()> onScrolled;
  std::function<bool(const ListEditRequest&)> onBeginEdit;
  std::function<void()> onEndEdit;

  // ---- Geometry ----
  ListHeader* header() const { return header_; }
  ScrollBar* horizontalBar() const { return horizontalBar_; }
  float HeaderHeight() const override;
  float FooterHeight() const override;
  // The cell's rectangle in list coordinates.
  Rect CellRect(int64_t row, int32_t columnIndex) const;
  FontSpec ListFont() const;
  size_t LayoutCacheSize() const { return layoutCache_.size(); }
  bool bandActive() const { return band_.active; }

  bool IsFocusable() const override { return true; }
  std::u16string ClassName() const override { return u"ListView"; }
  int32_t AccessRowCount() const override;
  int32_t AccessColumnCount() const override;
  int64_t AccessItemForRow(int64_t row) const override;
  int64_t AccessRowForItem(int64_t item) const override;
  AccessItemInfo AccessItemProperties(int64_t item) const override;
  int64_t AccessFocusedRow() const override { return selection_->focus(); }
  int32_t AccessExtraChildCount() const override;
  AccessItemInfo AccessExtraChildProperties(int32_t index) const override;
  bool AccessInvokeExtraChild(int32_t index) override;

 protected:
  void OnScrolled() override;
  bool OnHorizontalWheel(const WheelEvent& e, bool precise) override;
  bool OnKeyDown(const KeyEvent& e) override;
  bool OnChar(const CharEvent& e) override;
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerMove(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  void OnPointerLeave() override;
  void OnCaptureLost() override;
  Size MeasureOverride(Size available) override;
  void ArrangeOverride(Size final) override;
  void OnRender(Canvas& canvas) override;
  void OnThemeChanged() override;
  void OnDpiChanged() override;
  void OnFocusChanged(bool focused) override;

 private:
  friend class ListHeader;

  struct PressState {
    int64_t row = -1;
    Point point;  // local
    bool dragCandidate = false;
    bool deferredSelect = false;
    bool contextPending = false;
  };
  struct BandState {
    bool active = false;
    bool additive = false;
    std::vector<RowRange> base;
    Point start;    // content coordinates
    Point pointer;  // local
    uint64_t timer = 0;
  };
  struct CachedLayout {
    TextLayout layout;
    float width = 0;
  };
  using CellKey = std::pair<int64_t, int32_t>;  // row, column id
  struct CellKeyHash {
    size_t operator()(const CellKey& k) const { return std::hash<int64_t>()(k.first * 1000003 + k.second); }
  };

  int64_t RowCount() const { return selection_->rowCount(); }
  void InstallSelectionModel(std::unique_ptr<SelectionModel> model);
  void OnSelectionModelChanged(const SelectionChange& change);
  void ShowScrollBars();
  void SetHorizontalOffset(double offset);
  void CancelRename();
  bool BeginEdit(int64_t row, int32_t columnId);
  void CancelEdit();
  void ClearPress();
  // Keyboard.
  bool MoveFocusRow(uint32_t key, uint8_t modifiers);
  void RequestContextFromKeyboard();
  bool TypeAheadRunning() const;
  // Pointer.
  // -1 past the columns' total width or outside the rows.
  int64_t RowUnder(Point local) const;
  bool InCheckboxArea(Point local) const;
  Point ToContent(Point local) const;
  void StartBand(Point local, bool additive);
  void UpdateBand();
  void AutoScrollBand();
  void EndBand();
  // Painting.
  void PaintRow(Canvas& canvas, int64_t row, const std::vector<int32_t>& visibleColumns);
  void PaintCheckBox(Canvas& canvas, Rect box, int32_t state);
  void PaintEmptyText(Canvas& canvas);
  const TextLayout& CellLayout(int64_t row, const ListColumn& column, float width);
  void ClearLayoutCache() { layoutCache_.clear(); }
  // Columns.
  void ScheduleAutoFit();
  void RunAutoFit();
  void ClickHeaderColumn(int32_t index);
  // 0 none, 1 some, 2 all rows selected.
  int32_t HeaderCheckState() const;

  IListDataSource* source_ = nullptr;
  std::vector<ListColumn> columns_;
  ColumnModel columnModel_;
  SortState sort_;
  std::unique_ptr<SelectionModel> selection_;
  TypeAheadSearch typeAhead_{1000};
  int32_t typeAheadColumn_ = -1;
  bool headerVisible_ = true;
  int32_t checkboxColumn_ = -1;
  std::u16string emptyText_ = u"This list is empty";
  ListHeader* header_;
  ScrollBar* horizontalBar_;
  std::unordered_map<CellKey, CachedLayout, CellKeyHash> layoutCache_;
  PressState press_;
  BandState band_;
  int64_t lastClickedRow_ = -1;
  bool renamePending_ = false;
  uint64_t renameTimer_ = 0;
  int64_t editedRow_ = -1;
  int32_t editedColumn_ = -1;
  bool autoFitPending_ = false;
};

}  // namespace Corvan::Widget::List
