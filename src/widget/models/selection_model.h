// SelectionModel: which rows of a list are selected, with a focus row and an
// anchor for range extension.
//
// The selection is a sorted list of disjoint, non-touching half-open ranges, so
// selecting every one of millions of rows costs one range. Every operation returns
// the SelectionChange it caused (exactly the rows added and removed, and the focus
// and anchor moves) and hands it to the change callback when something changed.
// Rows outside [0, rowCount) leave the model unchanged. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Corvan::Widget::Models {

// Rows [begin, end).
struct RowRange {
  int64_t begin = 0;
  int64_t end = 0;
  friend bool operator==(const RowRange&, const RowRange&) = default;
  int64_t Count() const { return end > begin ? end - begin : 0; }
  bool Empty() const { return end <= begin; }
  bool Contains(int64_t row) const { return row >= begin && row < end; }
};

// Sorted, with overlapping and touching ranges joined and empty ones dropped.
std::vector<RowRange> NormalizeRanges(std::vector<RowRange> ranges);
// Rows in `a` and not in `b`; both normalized.
std::vector<RowRange> SubtractRanges(std::span<const RowRange> a, std::span<const RowRange> b);

enum class SelectionMode : int32_t { None = 0, Single = 1, Multiple = 2 };

// What a SelectionChange reports, as bits.
namespace SelectionChangeFlag {
constexpr uint32_t Ranges = 1;  // rows were added or removed
constexpr uint32_t Focus = 2;
constexpr uint32_t Anchor = 4;
constexpr uint32_t Reset = 8;  // the model was reset to a row count
}  // namespace SelectionChangeFlag

struct SelectionChange {
  std::vector<RowRange> added;
  std::vector<RowRange> removed;
  int64_t oldFocus = -1;
  int64_t newFocus = -1;
  int64_t oldAnchor = -1;
  int64_t newAnchor = -1;
  int64_t row = -1;  // the row the operation was about, -1 when none
  uint32_t flags = 0;
  bool Changed() const { return flags != 0; }
};

class SelectionModel {
 public:
  using ChangeCallback = std::function<void(const SelectionChange&)>;

  explicit SelectionModel(SelectionMode mode = SelectionMode::Multiple, int64_t rowCount = 0);

  // Clears the selection, sets the row count; no focus, no anchor.
  SelectionChange Reset(int64_t count);
  SelectionChange SelectOnly(int64_t row);
  SelectionChange Toggle(int64_t row);
  // The rows from the anchor to `row`, replacing the selection (Multiple).
  SelectionChange ExtendTo(int64_t row);
  // The rows from the anchor to `row`, added to the selection (Multiple).
  SelectionChange AddRangeFromAnchor(int64_t row);
  // Clamped to the rows; focus and anchor stay.
  SelectionChange SelectRange(RowRange range);
  SelectionChange DeselectRange(RowRange range);
  SelectionChange SelectAll();
  SelectionChange ClearSelection();
  SelectionChange SetFocusRow(int64_t row);
  SelectionChange SetAnchor(int64_t row);
  SelectionChange SetSelection(std::span<const RowRange> ranges);

  bool IsSelected(int64_t row) const;
  const std::vector<RowRange>& Ranges() const { return ranges_; }
  int64_t SelectedCount() const;
  int64_t rowCount() const { return rowCount_; }
  int64_t anchor() const { return anchor_; }
  int64_t focus() const { return focus_; }
  SelectionMode mode() const { return mode_; }

  void SetOnChange(ChangeCallback callback) { onChange_ = std::move(callback); }

 private:
  bool Valid(int64_t row) const { return row >= 0 && row < rowCount_; }
  std::vector<RowRange> Clamped(std::span<const RowRange> ranges) const;
  // Moves to the given state and reports what differs from the current one.
  SelectionChange Apply(std::vector<RowRange> next, int64_t focus, int64_t anchor, int64_t row,
                        uint32_t extraFlags = 0);

  std::vector<RowRange> ranges_;
  int64_t rowCount_ = 0;
  int64_t anchor_ = -1;
  int64_t focus_ = -1;
  SelectionMode mode_;
  ChangeCallback onChange_;
};

}  // namespace Corvan::Widget::Models
