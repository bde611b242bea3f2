// Grid: children in cells of rows and columns whose tracks are fixed (Pixel),
// sized to their content (Auto) or share what is left by weight (Star).
//
// An empty row or column list acts as one Star track of weight 1. Children without
// a cell sit at (0, 0) spanning one cell; cells beyond the grid are limited to it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "widget/widget.h"

namespace Corvan::Widget {

enum class GridUnit : int32_t { Pixel = 0, Auto = 1, Star = 2 };

// Every track is clamped to [min, max(min, max)]; a Star weight <= 0 counts as 0.
struct GridLength {
  GridUnit kind = GridUnit::Star;
  float value = 1;  // the size for Pixel, the weight for Star
  float min = 0;
  float max = INFINITY;

  static GridLength Pixel(float size) { return {GridUnit::Pixel, size}; }
  static GridLength Auto() { return {GridUnit::Auto, 0}; }
  static GridLength Star(float weight = 1) { return {GridUnit::Star, weight}; }
  GridLength Limits(float lo, float hi) const { return {kind, value, lo, hi}; }
};

// Track sizes for the available `length` (infinite: Star tracks take the largest
// automatic size per unit of weight). `automatic` holds the content size of each
// track. Finite lengths share what remains after Pixel, Auto and spacing among
// the Star tracks, re-dividing in up to four passes what clamped tracks leave.
std::vector<float> SizeTracks(const std::vector<GridLength>& tracks, const std::vector<float>& automatic, float length,
                              float spacing);

class Grid : public Widget {
 public:
  void AddRow(GridLength row);
  void AddColumn(GridLength column);
  void SetColumns(std::vector<GridLength> columns);
  void SetSpacing(float rowSpacing, float columnSpacing);
  // Negative row and column are stored as 0, spans below 2 as 1. Null when the
  // child was refused.
  Widget* AddCell(std::unique_ptr<Widget> child, int32_t row, int32_t column, int32_t rowSpan = 1,
                  int32_t columnSpan = 1);
  template <class T>
  T* AddCell(std::unique_ptr<T> child, int32_t row, int32_t column, int32_t rowSpan = 1, int32_t columnSpan = 1) {
    return static_cast<T*>(AddCell(std::unique_ptr<Widget>(std::move(child)), row, column, rowSpan, columnSpan));
  }

  const std::vector<float>& columnSizes() const { return columnSizes_; }
  const std::vector<float>& rowSizes() const { return rowSizes_; }
  std::u16string ClassName() const override { return u"Grid"; }

 protected:
  Size MeasureOverride(Size available) override;
  void ArrangeOverride(Size final) override;

 private:
  struct Cell {
    int32_t row = 0;
    int32_t column = 0;
    int32_t rowSpan = 1;
    int32_t columnSpan = 1;
  };
  // The child's cell limited to the current tracks.
  Cell CellOf(Widget* child) const;
  void DropStaleCells();
  const std::vector<GridLength>& Rows() const;
  const std::vector<GridLength>& Columns() const;

  std::vector<GridLength> rows_;
  std::vector<GridLength> columns_;
  // Keyed by the child's link serial, which unlike its address is never reused.
  std::unordered_map<uint32_t, Cell> cells_;
  std::vector<float> columnSizes_;
  std::vector<float> rowSizes_;
  std::vector<float> autoColumns_;
  std::vector<float> autoRows_;
  float rowSpacing_ = 0;
  float columnSpacing_ = 0;
};

}  // namespace Corvan::Widget
