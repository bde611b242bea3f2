/*
 * Lays out children in rows and columns in two measuring phases. First, each child is measured
 * against its spanned Pixel column width, per-column automatic widths are gathered, spanning
 * children add any shortfall, and SizeTracks fixes the columns. Then each child is measured again
 * at its real column width to gather row heights the same way. Arrange re-runs SizeTracks for the
 * final size from the automatic sizes kept since the last measure, then places each child at the
 * summed offsets. Cells are keyed by link serial and pruned lazily.
 */
#include "widget/grid.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Corvan::Widget {

namespace {

// The upper bound is max(min, max), so a max below min yields min. For example, min 10 and max 5
// clamp 20 to 10.
float Clamp(const GridLength& t, float v) {
  float top = std::max(t.min, t.max);
  if (v < t.min) return t.min;
  if (v > top) return top;
  return v;
}

float Weight(const GridLength& t) { return std::max(0.0f, t.value); }

// A single shared list that stands in for empty row or column lists and is returned by reference.
const std::vector<GridLength>& OneStar() {
  static const std::vector<GridLength> tracks = {GridLength::Star(1)};
  return tracks;
}

// The length a child spanning [first, first + span) may use: the spanned Pixel
// tracks plus spacing, or infinity when any spanned track is not Pixel.
float SpanLimit(const std::vector<GridLength>& tracks, int32_t first, int32_t span, float spacing) {
  // Span 1 adds no spacing. For example, Pixel tracks of 50 and 30 with spacing 4 give 84.
  float sum = float(span - 1) * spacing;
  for (int32_t i = first; i < first + span; ++i) {
    if (tracks[i].kind != GridUnit::Pixel) return INFINITY;
    sum += Clamp(tracks[i], tracks[i].value);
  }
  return sum;
}

float SpanSum(const std::vector<float>& sizes, int32_t first, int32_t span, float spacing) {
  float sum = float(span - 1) * spacing;
  for (int32_t i = first; i < first + span; ++i) sum += sizes[i];
  return sum;
}

// What a spanning child needs beyond the automatic sizes of its tracks goes in
// equal parts to its tracks that are not Pixel.
void SpreadExcess(const std::vector<GridLength>& tracks, std::vector<float>& automatic, int32_t first, int32_t span,
                  float spacing, float desired) {
  // The test !(extra > 0) also rejects NaN. For example, automatic sizes 10 and 10 with spacing 4
  // and a desired 40 leave 16 extra, which gives 8 to each of two flexible tracks. If every
  // spanned track is Pixel, nothing changes.
  float extra = desired - SpanSum(automatic, first, span, spacing);
  if (!(extra > 0)) return;
  int32_t flexible = 0;
  for (int32_t i = first; i < first + span; ++i) flexible += tracks[i].kind != GridUnit::Pixel;
  if (flexible == 0) return;
  for (int32_t i = first; i < first + span; ++i) {
    if (tracks[i].kind != GridUnit::Pixel) automatic[i] += extra / float(flexible);
  }
}

// Each offset is the sum of the earlier sizes plus one spacing per gap, so sizes 10 and 20 with
// spacing 5 give offsets 0 and 15.
std::vector<float> Offsets(const std::vector<float>& sizes, float spacing) {
  std::vector<float> offsets(sizes.size());
  float at = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    offsets[i] = at;
    at += sizes[i] + spacing;
  }
  return offsets;
}

// There is one spacing fewer than there are tracks, and an empty list totals 0 rather than a
// negative gap count.
float Total(const std::vector<float>& sizes, float spacing) {
  if (sizes.empty()) return 0;
  float sum = float(sizes.size() - 1) * spacing;
  for (float s : sizes) sum += s;
  return sum;
}

}  // namespace

std::vector<float> SizeTracks(const std::vector<GridLength>& tracks, const std::vector<float>& automatic, float length,
                              float spacing) {
  size_t n = tracks.size();
  std::vector<float> sizes(n, 0);
  if (n == 0) return sizes;
  auto autoSize = [&](size_t i) { return i < automatic.size() ? automatic[i] : 0.0f; };
  // The first pass sizes Pixel and Auto tracks and adds them to the fixed total with the gaps,
  // while Star tracks only add their weights. If no Star weight is positive, the Star tracks stay
  // 0.
  float fixed = float(n - 1) * spacing;
  float weights = 0;
  for (size_t i = 0; i < n; ++i) {
    const GridLength& t = tracks[i];
    if (t.kind == GridUnit::Star) {
      weights += Weight(t);
      continue;
    }
    sizes[i] = Clamp(t, t.kind == GridUnit::Pixel ? t.value : autoSize(i));
    fixed += sizes[i];
  }
  if (weights <= 0) return sizes;

  // Each Star track gets its weight times the largest automatic size per unit of weight, which
  // keeps the proportions while fitting every track's content. For example, weights 1 and 2 with
  // content 30 and 40 give ratios 30 and 20, so the sizes are 30 and 60.
  if (!std::isfinite(length)) {
    float perWeight = 0;
    for (size_t i = 0; i < n; ++i) {
      if (tracks[i].kind == GridUnit::Star && Weight(tracks[i]) > 0) {
        perWeight = std::max(perWeight, autoSize(i) / Weight(tracks[i]));
      }
    }
    for (size_t i = 0; i < n; ++i) {
      if (tracks[i].kind == GridUnit::Star) sizes[i] = Clamp(tracks[i], perWeight * Weight(tracks[i]));
    }
    return sizes;
  }

  float remaining = std::max(0.0f, length - fixed);
  std::vector<bool> frozen(n, false);
  // A track whose clamped size differs from its share is frozen, and its size leaves the
  // remainder. For example, with length 100 and two weight-1 stars, the first capped at 20, pass 1
  // gives the first 20 (frozen, remainder 80) and the second 40. Pass 2 then gives the second all
  // 80.
  for (int pass = 0; pass < 4; ++pass) {
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
      if (tracks[i].kind == GridUnit::Star && !frozen[i]) sum += Weight(tracks[i]);
    }
    if (sum <= 0) break;
    bool froze = false;
    for (size_t i = 0; i < n; ++i) {
      if (tracks[i].kind != GridUnit::Star || frozen[i]) continue;
      float share = remaining * Weight(tracks[i]) / sum;
      float size = Clamp(tracks[i], share);
      sizes[i] = size;
      // A NaN share also freezes its track, so it takes no further passes.
      if (size != share || std::isnan(size) || std::isnan(share)) {
        frozen[i] = true;
        remaining = std::max(0.0f, remaining - size);
        froze = true;
      }
    }
    if (!froze) break;
  }
  return sizes;
}

void Grid::AddRow(GridLength row) {
  rows_.push_back(row);
  InvalidateMeasure();
}

void Grid::AddColumn(GridLength column) {
  columns_.push_back(column);
  InvalidateMeasure();
}

void Grid::SetColumns(std::vector<GridLength> columns) {
  columns_ = std::move(columns);
  InvalidateMeasure();
}

void Grid::SetSpacing(float rowSpacing, float columnSpacing) {
  rowSpacing_ = rowSpacing;
  columnSpacing_ = columnSpacing;
  InvalidateMeasure();
}

// Stale entries are pruned before the new serial is stored, and the stored cell is already
// normalised.
Widget* Grid::AddCell(std::unique_ptr<Widget> child, int32_t row, int32_t column, int32_t rowSpan, int32_t columnSpan) {
  Widget* added = AddChild(std::move(child));
  if (!added) return nullptr;
  DropStaleCells();
  cells_[added->Link()->serial] = {std::max(0, row), std::max(0, column), std::max(1, rowSpan),
                                   std::max(1, columnSpan)};
  InvalidateMeasure();
  return added;
}

void Grid::DropStaleCells() {
  // Entries of removed children stay until the map grows past twice the child count plus 8, which
  // spreads the cost of a rebuild over many additions.
  if (cells_.size() <= 2 * ChildCount() + 8) return;
  std::unordered_set<uint32_t> current;
  for (Widget* c : Children()) current.insert(c->Link()->serial);
  std::erase_if(cells_, [&](const auto& entry) { return !current.contains(entry.first); });
}

const std::vector<GridLength>& Grid::Rows() const { return rows_.empty() ? OneStar() : rows_; }
const std::vector<GridLength>& Grid::Columns() const { return columns_.empty() ? OneStar() : columns_; }

// A child with no entry gets cell (0, 0) with span 1. The row and column are limited to the last
// track and the spans to what remains, so with 3 rows, row 5 with span 2 becomes row 2 with span
// 1.
Grid::Cell Grid::CellOf(Widget* child) const {
  Cell cell;
  auto it = cells_.find(child->Link()->serial);
  if (it != cells_.end()) cell = it->second;
  int32_t rowCount = int32_t(Rows().size());
  int32_t columnCount = int32_t(Columns().size());
  cell.row = std::min(cell.row, rowCount - 1);
  cell.column = std::min(cell.column, columnCount - 1);
  cell.rowSpan = std::min(cell.rowSpan, rowCount - cell.row);
  cell.columnSpan = std::min(cell.columnSpan, columnCount - cell.column);
  return cell;
}

Size Grid::MeasureOverride(Size available) {
  const auto& rows = Rows();
  const auto& columns = Columns();
  struct Item {
    Widget* widget;
    Cell cell;
    Size desired;
  };
  std::vector<Item> items;
  autoColumns_.assign(columns.size(), 0);
  for (Widget* c : Children()) {
    if (!c->visible()) continue;
    Cell cell = CellOf(c);
    // In the first pass a child gets a fixed width only when every spanned column is Pixel;
    // otherwise the width is unlimited.
    float width = SpanLimit(columns, cell.column, cell.columnSpan, columnSpacing_);
    Size d = c->Measure({width, INFINITY});
    if (cell.columnSpan == 1) autoColumns_[cell.column] = std::max(autoColumns_[cell.column], d.width);
    items.push_back({c, cell, d});
  }
  // Spanning children run after every single-span width is known, so only the real shortfall is
  // spread.
  for (const Item& item : items) {
    if (item.cell.columnSpan > 1) {
      SpreadExcess(columns, autoColumns_, item.cell.column, item.cell.columnSpan, columnSpacing_, item.desired.width);
    }
  }
  columnSizes_ = SizeTracks(columns, autoColumns_, available.width, columnSpacing_);

  autoRows_.assign(rows.size(), 0);
  for (Item& item : items) {
    const Cell& cell = item.cell;
    float width = SpanSum(columnSizes_, cell.column, cell.columnSpan, columnSpacing_);
    float height = SpanLimit(rows, cell.row, cell.rowSpan, rowSpacing_);
    // Children are measured again at their final column widths, so any height that depends on
    // width matches the layout used.
    item.desired = item.widget->Measure({width, height});
    if (cell.rowSpan == 1) autoRows_[cell.row] = std::max(autoRows_[cell.row], item.desired.height);
  }
  for (const Item& item : items) {
    if (item.cell.rowSpan > 1) {
      SpreadExcess(rows, autoRows_, item.cell.row, item.cell.rowSpan, rowSpacing_, item.desired.height);
    }
  }
  rowSizes_ = SizeTracks(rows, autoRows_, available.height, rowSpacing_);
  return {Total(columnSizes_, columnSpacing_), Total(rowSizes_, rowSpacing_)};
}

void Grid::ArrangeOverride(Size final) {
  const auto& rows = Rows();
  const auto& columns = Columns();
  // The resize keeps the automatic sizes from the last measure, and tracks added since then get 0.
  autoColumns_.resize(columns.size(), 0);
  autoRows_.resize(rows.size(), 0);
  columnSizes_ = SizeTracks(columns, autoColumns_, final.width, columnSpacing_);
  rowSizes_ = SizeTracks(rows, autoRows_, final.height, rowSpacing_);
  std::vector<float> x = Offsets(columnSizes_, columnSpacing_);
  std::vector<float> y = Offsets(rowSizes_, rowSpacing_);
  for (Widget* c : Children()) {
    if (!c->visible()) continue;
    Cell cell = CellOf(c);
    // CellOf keeps each cell inside the current tracks, so the offset and size indices stay in
    // range.
    c->Arrange({x[cell.column], y[cell.row], SpanSum(columnSizes_, cell.column, cell.columnSpan, columnSpacing_),
                SpanSum(rowSizes_, cell.row, cell.rowSpan, rowSpacing_)});
  }
}

}  // namespace Corvan::Widget
