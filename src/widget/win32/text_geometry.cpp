/*
 * Builds line and cluster positions from per-line heights and per-cluster widths, then answers
 * caret, hit-test and selection-rectangle questions with them. The constructor walks the lines in
 * order and hands each line the clusters up to its end, placing them left to right from x 0. It
 * then offsets each line by its alignment and stacks the lines vertically by paragraph alignment.
 * The queries only read lines_ and clusters_. A line refers to its clusters by the index range
 * firstCluster to endCluster.
 */
#include "widget/win32/text_geometry.h"

#include <algorithm>

namespace Corvan::Widget::Detail {

namespace {

// Turns an alignment into the share of free space placed before the text: 0 for leading, 0.5 for
// centre, 1 for trailing.
float AlignFactor(TextAlignment a) {
  if (a == TextAlignment::Center) return 0.5f;
  if (a == TextAlignment::Trailing) return 1;
  return 0;
}

float ParagraphFactor(ParagraphAlignment a) {
  if (a == ParagraphAlignment::Center) return 0.5f;
  if (a == ParagraphAlignment::Bottom) return 1;
  return 0;
}

}  // namespace

// The vertical start is the free height times the paragraph factor: a 100 high box holding 40 of
// lines, centred, begins at 30. Each line then starts where the previous one ends.
TextGeometry::TextGeometry(const std::vector<LineInfo>& lines, const std::vector<ClusterInfo>& clusters, float boxWidth,
                           float boxHeight, TextAlignment alignment, ParagraphAlignment paragraph) {
  float total = 0;
  for (const LineInfo& l : lines) total += l.height;
  float top = (boxHeight - total) * ParagraphFactor(paragraph);
  uint32_t position = 0;
  size_t c = 0;
  for (const LineInfo& info : lines) {
    Line line = {position, position + info.length, 0, top, info.height, clusters_.size(), 0};
    float x = 0;
    float contentWidth = 0;  // without trailing spaces and the break
    // Line breaks get zero width and do not advance x. Whitespace and breaks also do not extend
    // contentWidth, so trailing spaces do not shift aligned text. For example, 50 of content plus
    // a 10-wide trailing space in a 200 box, centred, gives x = 75.
    while (c < clusters.size() && position < line.end) {
      const ClusterInfo& k = clusters[c++];
      clusters_.push_back({position, k.length, x, k.newline ? 0 : k.width, k.newline});
      x += k.newline ? 0 : k.width;
      if (!k.whitespace && !k.newline) contentWidth = x;
      position += k.length;
    }
    line.endCluster = clusters_.size();
    line.x = (boxWidth - contentWidth) * AlignFactor(alignment);
    lines_.push_back(line);
    top += info.height;
  }
  textLength_ = position;
}

size_t TextGeometry::LineAtY(float y) const {
  for (size_t i = 0; i + 1 < lines_.size(); ++i) {
    if (y < lines_[i].top + lines_[i].height) return i;
  }
  return lines_.empty() ? 0 : lines_.size() - 1;
}

// Finds the last cluster that starts at or before the position, so a position inside a multi-unit
// cluster maps to that cluster. A position before the first cluster gives 0.
size_t TextGeometry::ClusterAt(uint32_t position) const {
  auto it = std::upper_bound(clusters_.begin(), clusters_.end(), position,
                             [](uint32_t p, const Cluster& k) { return p < k.start; });
  return it == clusters_.begin() ? 0 : size_t(it - clusters_.begin()) - 1;
}

CaretPlace TextGeometry::CaretPosition(uint32_t position, bool trailing) const {
  if (lines_.empty()) return {};
  // If there is no text, or the position is at or past its end, the caret goes after the last
  // cluster of the last line. That last line is empty, and the caret sits at its aligned x, when
  // the text ends in a break.
  if (clusters_.empty() || position >= textLength_) {
    // After the text: the end of the last line (a final break opens an empty one).
    const Line& last = lines_.back();
    float x = last.x;
    if (last.endCluster > last.firstCluster) {
      const Cluster& k = clusters_[last.endCluster - 1];
      x += k.x + k.width;
    }
    return {x, last.top, last.height};
  }
  size_t index = ClusterAt(position);
  const Cluster& k = clusters_[index];
  const Line* line = &lines_.front();
  // The last line whose cluster range holds the index wins; the first line is the fallback.
  for (const Line& l : lines_) {
    if (index >= l.firstCluster && index < l.endCluster) line = &l;
  }
  return {line->x + k.x + (trailing ? k.width : 0), line->top, line->height};
}

TextHit TextGeometry::HitTestPoint(float x, float y) const {
  if (lines_.empty() || clusters_.empty()) return {};
  const Line& line = lines_[LineAtY(y)];
  bool insideY = y >= lines_.front().top && y < lines_.back().top + lines_.back().height;
  size_t first = line.firstCluster;
  size_t end = line.endCluster;
  // A line break is not a place to put the caret on; its line ends before it.
  size_t lastVisible = end;
  while (lastVisible > first && clusters_[lastVisible - 1].newline) --lastVisible;
  // An empty line answers with its start. A point left of the line answers with its first cluster,
  // on the leading side.
  if (first == end) return {line.start, false, false};
  float local = x - line.x;
  if (local < 0) return {clusters_[first].start, false, false};
  for (size_t i = first; i < lastVisible; ++i) {
    const Cluster& k = clusters_[i];
    // The trailing side is chosen from the cluster's middle onward: for x 10 and width 8, a local
    // x of 15 is trailing. insideY is reported only for hits that land within a cluster.
    if (local < k.x + k.width) return {k.start, local >= k.x + k.width / 2, insideY};
  }
  // Past the last visible cluster, the hit is that cluster's trailing side. On a line holding only
  // a break, it is the break on its leading side.
  const Cluster& tail = clusters_[lastVisible > first ? lastVisible - 1 : first];
  return {tail.start, lastVisible > first, false};
}

// Clusters are taken as overlapping when start <= k.start + k.length - 1 and k.start < end. Each
// line gives at most one rectangle, from the first to the last overlapping cluster, and a zero
// length gives none.
std::vector<Rect> TextGeometry::RangeRects(uint32_t start, uint32_t length) const {
  std::vector<Rect> rects;
  uint32_t end = start + length;
  for (const Line& line : lines_) {
    float left = 0;
    float right = 0;
    bool any = false;
    for (size_t i = line.firstCluster; i < line.endCluster; ++i) {
      const Cluster& k = clusters_[i];
      if (k.start + k.length <= start || k.start >= end) continue;
      if (!any) left = k.x;
      right = k.x + k.width;
      any = true;
    }
    if (any) rects.push_back({line.x + left, line.top, right - left, line.height});
  }
  return rects;
}

}  // namespace Corvan::Widget::Detail
