// TextGeometry: caret positions, hit tests and range rectangles of a laid-out
// paragraph computed from its line and cluster metrics alone. The DirectWrite
// layout uses it where the system's own hit testing is missing (Wine has none),
// so a text box can place its caret everywhere the toolkit runs. Plain data, no
// Windows header; tested natively.
#pragma once

#include <cstdint>
#include <vector>

#include "widget/canvas.h"
#include "widget/text_engine.h"

namespace Corvan::Widget::Detail {

struct LineInfo {
  uint32_t length = 0;  // text units, trailing spaces and the line break included
  float height = 0;
};

struct ClusterInfo {
  uint32_t length = 0;  // text units
  float width = 0;
  bool whitespace = false;
  bool newline = false;
};

class TextGeometry {
 public:
  // Lines are placed in a box of `boxWidth` x `boxHeight` by the alignments.
  TextGeometry(const std::vector<LineInfo>& lines, const std::vector<ClusterInfo>& clusters, float boxWidth,
               float boxHeight, TextAlignment alignment, ParagraphAlignment paragraph);

  CaretPlace CaretPosition(uint32_t position, bool trailing) const;
  TextHit HitTestPoint(float x, float y) const;
  std::vector<Rect> RangeRects(uint32_t start, uint32_t length) const;

 private:
  struct Cluster {
    uint32_t start;
    uint32_t length;
    float x;  // from the line's left edge
    float width;
    bool newline;
  };
  struct Line {
    uint32_t start;
    uint32_t end;
    float x;  // the alignment offset
    float top;
    float height;
    size_t firstCluster;
    size_t endCluster;
  };
  size_t LineAtY(float y) const;
  size_t ClusterAt(uint32_t position) const;

  std::vector<Line> lines_;
  std::vector<Cluster> clusters_;
  uint32_t textLength_ = 0;
};

}  // namespace Corvan::Widget::Detail
