/*
 * Keeps a list selection as normalized half-open row ranges plus a focus row and an anchor row,
 * and reports changes by set difference. NormalizeRanges and SubtractRanges do the range
 * arithmetic. Each operation checks its row or clamps its ranges, builds the next normalized list
 * for the current mode, and passes it to Apply. Apply diffs that list against the current one,
 * stores the new state and notifies the callback. Rejected input returns an empty change without
 * reaching Apply.
 */
#include "widget/models/selection_model.h"

#include <algorithm>

namespace Corvan::Widget::Models {

std::vector<RowRange> NormalizeRanges(std::vector<RowRange> ranges) {
  std::erase_if(ranges, [](const RowRange& r) { return r.Empty(); });
  // Sorting by begin is enough because the loop joins any range that starts at or before the last
  // kept end. For example, {0,3},{3,5},{4,9} become {0,9}.
  std::sort(ranges.begin(), ranges.end(), [](const RowRange& a, const RowRange& b) { return a.begin < b.begin; });
  std::vector<RowRange> out;
  for (const RowRange& r : ranges) {
    if (!out.empty() && r.begin <= out.back().end) {
      out.back().end = std::max(out.back().end, r.end);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

std::vector<RowRange> SubtractRanges(std::span<const RowRange> a, std::span<const RowRange> b) {
  std::vector<RowRange> out;
  size_t j = 0;
  for (RowRange r : a) {
    while (j < b.size() && b[j].end <= r.begin) ++j;
    int64_t cursor = r.begin;
    // The cursor walks through r and emits the gaps between the overlapping b ranges. For example,
    // a={0,10} and b={2,4},{6,8} give {0,2},{4,6},{8,10}.
    for (size_t k = j; k < b.size() && b[k].begin < r.end; ++k) {
      if (b[k].begin > cursor) out.push_back({cursor, b[k].begin});
      cursor = std::max(cursor, b[k].end);
    }
    if (cursor < r.end) out.push_back({cursor, r.end});
  }
  return out;
}

SelectionModel::SelectionModel(SelectionMode mode, int64_t rowCount)
    : rowCount_(std::max<int64_t>(0, rowCount)), mode_(mode) {}

std::vector<RowRange> SelectionModel::Clamped(std::span<const RowRange> ranges) const {
  std::vector<RowRange> out;
  for (RowRange r : ranges) {
    r.begin = std::max<int64_t>(0, r.begin);
    // Clamping can leave end <= begin, as with {20,30} and 10 rows; such ranges are dropped. The
    // input order is kept.
    r.end = std::min(rowCount_, r.end);
    if (!r.Empty()) out.push_back(r);
  }
  return out;
}

SelectionChange SelectionModel::Apply(std::vector<RowRange> next, int64_t focus, int64_t anchor, int64_t row,
                                      uint32_t extraFlags) {
  SelectionChange change;
  // Both differences rely on next already being normalized, as every caller builds it.
  change.added = SubtractRanges(next, ranges_);
  change.removed = SubtractRanges(ranges_, next);
  change.oldFocus = focus_;
  change.newFocus = focus;
  change.oldAnchor = anchor_;
  change.newAnchor = anchor;
  change.row = row;
  change.flags = extraFlags;
  // The Reset flag alone makes Changed() true, so Reset always reaches the callback even when
  // nothing was selected.
  if (!change.added.empty() || !change.removed.empty()) change.flags |= SelectionChangeFlag::Ranges;
  if (focus != focus_) change.flags |= SelectionChangeFlag::Focus;
  if (anchor != anchor_) change.flags |= SelectionChangeFlag::Anchor;
  ranges_ = std::move(next);
  focus_ = focus;
  anchor_ = anchor;
  // The callback runs after the state is stored, so it sees the new ranges, focus and anchor.
  if (change.Changed() && onChange_) onChange_(change);
  return change;
}

SelectionChange SelectionModel::Reset(int64_t count) {
  rowCount_ = std::max<int64_t>(0, count);
  return Apply({}, -1, -1, -1, SelectionChangeFlag::Reset);
}

SelectionChange SelectionModel::SelectOnly(int64_t row) {
  if (!Valid(row)) return {};
  // In None mode the ranges stay as they are and only focus and anchor move.
  if (mode_ == SelectionMode::None) return Apply(ranges_, row, row, row);
  return Apply({{row, row + 1}}, row, row, row);
}

SelectionChange SelectionModel::Toggle(int64_t row) {
  if (!Valid(row)) return {};
  RowRange one{row, row + 1};
  switch (mode_) {
    case SelectionMode::None: return Apply(ranges_, row, row, row);
    case SelectionMode::Single:
      return Apply(IsSelected(row) ? std::vector<RowRange>{} : std::vector{one}, row, row, row);
    case SelectionMode::Multiple: break;
  }
  // Removing one row splits its range and keeps the list normalized. Adding goes through
  // NormalizeRanges so the row merges with its neighbours: {2,3},{4,6} plus row 3 gives {2,6}.
  if (IsSelected(row)) return Apply(SubtractRanges(ranges_, std::span(&one, 1)), row, row, row);
  std::vector<RowRange> next = ranges_;
  next.push_back(one);
  return Apply(NormalizeRanges(std::move(next)), row, row, row);
}

SelectionChange SelectionModel::ExtendTo(int64_t row) {
  if (!Valid(row)) return {};
  // Without a valid anchor, or outside Multiple mode, the extension behaves as a plain click.
  if (mode_ != SelectionMode::Multiple || !Valid(anchor_)) return SelectOnly(row);
  return Apply({{std::min(anchor_, row), std::max(anchor_, row) + 1}}, row, anchor_, row);
}

SelectionChange SelectionModel::AddRangeFromAnchor(int64_t row) {
  if (!Valid(row)) return {};
  if (mode_ != SelectionMode::Multiple) return SelectOnly(row);
  int64_t anchor = Valid(anchor_) ? anchor_ : row;
  std::vector<RowRange> next = ranges_;
  next.push_back({std::min(anchor, row), std::max(anchor, row) + 1});
  return Apply(NormalizeRanges(std::move(next)), row, anchor, row);
}

SelectionChange SelectionModel::SelectRange(RowRange range) {
  std::vector<RowRange> clamped = Clamped(std::span(&range, 1));
  if (clamped.empty() || mode_ == SelectionMode::None) return {};
  // Single mode keeps only the first row of the clamped range. The row is -1 because no single row
  // is the subject.
  if (mode_ == SelectionMode::Single) return Apply({{clamped[0].begin, clamped[0].begin + 1}}, focus_, anchor_, -1);
  std::vector<RowRange> next = ranges_;
  next.push_back(clamped[0]);
  return Apply(NormalizeRanges(std::move(next)), focus_, anchor_, -1);
}

SelectionChange SelectionModel::DeselectRange(RowRange range) {
  std::vector<RowRange> clamped = Clamped(std::span(&range, 1));
  if (clamped.empty()) return {};
  return Apply(SubtractRanges(ranges_, clamped), focus_, anchor_, -1);
}

SelectionChange SelectionModel::SelectAll() {
  if (mode_ != SelectionMode::Multiple || rowCount_ == 0) return {};
  return Apply({{0, rowCount_}}, focus_, anchor_, -1);
}

SelectionChange SelectionModel::ClearSelection() { return Apply({}, focus_, anchor_, -1); }

SelectionChange SelectionModel::SetFocusRow(int64_t row) {
  if (!Valid(row)) return {};
  return Apply(ranges_, row, anchor_, row);
}

SelectionChange SelectionModel::SetAnchor(int64_t row) {
  if (!Valid(row)) return {};
  return Apply(ranges_, focus_, row, row);
}

SelectionChange SelectionModel::SetSelection(std::span<const RowRange> ranges) {
  if (mode_ == SelectionMode::None) return {};
  std::vector<RowRange> clamped = Clamped(ranges);
  if (mode_ == SelectionMode::Single) {
    std::vector<RowRange> next;
    // Clamped keeps the caller's order, so the row comes from the first surviving range, not the
    // lowest one.
    if (!clamped.empty()) next.push_back({clamped[0].begin, clamped[0].begin + 1});
    return Apply(std::move(next), focus_, anchor_, -1);
  }
  return Apply(NormalizeRanges(std::move(clamped)), focus_, anchor_, -1);
}

bool SelectionModel::IsSelected(int64_t row) const {
  // Range ends rise along the list, so upper_bound finds the first range ending after row. For
  // {2,6},{9,12} and row 7 that is {9,12}, which does not contain 7.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), row,
                             [](int64_t r, const RowRange& range) { return r < range.end; });
  return it != ranges_.end() && it->Contains(row);
}

int64_t SelectionModel::SelectedCount() const {
  int64_t n = 0;
  for (const RowRange& r : ranges_) n += r.Count();
  return n;
}

}  // namespace Corvan::Widget::Models
