/*
 * Checks TextGeometry against a tiny paragraph whose cluster widths are small whole numbers, so
 * every expected caret, hit and rectangle can be worked out by hand. Most tests run a table of
 * cases through one loop and tag each failed expectation with its input, so a failure names the
 * case. The paragraph is rebuilt with different text and paragraph alignments to show how line
 * offsets move carets. The last test covers a paragraph that ends in a line break, and one with no
 * lines at all.
 */
#include "widget/win32/text_geometry.h"

#include <gtest/gtest.h>

namespace Corvan::Widget::Detail {
namespace {

// "ab " on the first line, "cd" on the second; 10 high each.
TextGeometry TwoLines(TextAlignment alignment = TextAlignment::Leading,
                      ParagraphAlignment paragraph = ParagraphAlignment::Top) {
  // Line one has three units in clusters 5, 5 and 3 wide, the last being whitespace; line two has
  // two units, 6 wide each. The box is 40 by 30, so the two 10-high lines leave 10 spare
  // vertically.
  return TextGeometry({{3, 10}, {2, 10}}, {{1, 5}, {1, 5}, {1, 3, true}, {1, 6}, {1, 6}}, 40, 30, alignment, paragraph);
}

// A leading caret sits at the sum of the widths before it on its line, and a trailing one adds its
// own cluster: position 2 trailing is 5 + 5 + 3 = 13. Position 3 opens line two at y 10, position
// 4 trailing is 6 + 6 = 12, and the text end 5 and the out-of-range 99 both land on the end of the
// last line.
TEST(TextGeometry, CaretsFollowTheClusters) {
  TextGeometry g = TwoLines();
  struct Case {
    uint32_t position;
    bool trailing;
    float x, y;
  } cases[] = {
      {0, false, 0, 0},    {1, false, 5, 0},  {2, false, 10, 0},  {2, true, 13, 0},
      {3, false, 0, 10},   {4, true, 12, 10}, {5, false, 12, 10},  // the end of the text
      {99, false, 12, 10},
  };
  for (const Case& c : cases) {
    CaretPlace caret = g.CaretPosition(c.position, c.trailing);
    EXPECT_EQ(caret.x, c.x) << c.position;
    EXPECT_EQ(caret.y, c.y) << c.position;
    // A caret is as tall as the line it stands on.
    EXPECT_EQ(caret.height, 10) << c.position;
  }
}

// A point picks the cluster under it and goes trailing past that cluster's middle: cluster 1 spans
// 5 to 10, so x 7 is before 7.5 and leading, x 8 after it and trailing. Points outside the text
// report inside false and clamp to the nearest line: below the text, x 2 still falls in the first
// half of the 0-to-6 cluster of unit 3.
TEST(TextGeometry, HitTestsFindTheNearerEdge) {
  TextGeometry g = TwoLines();
  struct Case {
    float x, y;
    uint32_t position;
    bool trailing, inside;
  } cases[] = {
      {7, 5, 1, false, true},   {8, 5, 1, true, true},
      {0, 15, 3, false, true},  {100, 15, 4, true, false},  // beyond the line's end: its last unit, trailing
      {-5, 5, 0, false, false}, {2, 50, 3, false, false},   // below the text: the last line
  };
  for (const Case& c : cases) {
    TextHit hit = g.HitTestPoint(c.x, c.y);
    EXPECT_EQ(hit.position, c.position) << c.x << "," << c.y;
    EXPECT_EQ(hit.trailing, c.trailing) << c.x << "," << c.y;
    EXPECT_EQ(hit.inside, c.inside) << c.x << "," << c.y;
  }
}

// Range 1 to 4 takes units 1 and 2 of line one, x 5 to 13 (width 8, the space included), and unit
// 3 of line two, width 6. A range that starts at the text end gives no rectangle.
TEST(TextGeometry, RangesGiveOneRectanglePerLine) {
  TextGeometry g = TwoLines();
  auto rects = g.RangeRects(1, 3);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (Rect{5, 0, 8, 10}));
  EXPECT_EQ(rects[1], (Rect{0, 10, 6, 10}));
  EXPECT_TRUE(g.RangeRects(5, 2).empty());
}

// Centring uses a line's width without its trailing whitespace, and bottom alignment moves the
// whole 20-high block down into the 30-high box.
TEST(TextGeometry, AlignmentMovesLinesWithoutTheirTrailingSpaces) {
  TextGeometry g = TwoLines(TextAlignment::Center, ParagraphAlignment::Bottom);
  EXPECT_EQ(g.CaretPosition(0, false).x, 15);  // (40 - 10) / 2: the space does not count
  EXPECT_EQ(g.CaretPosition(0, false).y, 10);  // 30 - 20
  // Line two is 12 wide, so it starts at (40 - 12) / 2 = 14.
  EXPECT_EQ(g.CaretPosition(3, false).x, 14);
  TextGeometry right = TwoLines(TextAlignment::Trailing);
  // With trailing alignment line two starts at 40 - 12 = 28, so its last trailing caret is at 28 +
  // 12 = 40, the box's right edge.
  EXPECT_EQ(right.CaretPosition(4, true).x, 40);
}

// The second cluster is a zero-width newline ending line one, and line two has length 0, so the
// paragraph ends on an empty line.
TEST(TextGeometry, ABreakAtTheEndOpensAnEmptyLine) {
  TextGeometry g({{2, 10}, {0, 10}}, {{1, 5}, {1, 0, true, true}}, 100, 100, TextAlignment::Leading,
                 ParagraphAlignment::Top);
  // Position 2 lies after the break, so its caret stands at x 0 on the empty line at y 10.
  CaretPlace end = g.CaretPosition(2, false);
  EXPECT_EQ(end.x, 0);
  EXPECT_EQ(end.y, 10);
  TextHit hit = g.HitTestPoint(50, 5);  // the break itself is no caret stop
  EXPECT_EQ(hit.position, 0u);
  // x 50 is past everything on line one, and with the break skipped as a stop, the hit is the
  // trailing edge of unit 0.
  EXPECT_TRUE(hit.trailing);
  // y 15 is on the empty line, whose only caret stop is the text end.
  EXPECT_EQ(g.HitTestPoint(50, 15).position, 2u);
  // With no lines at all a caret still comes back, with height 0.
  EXPECT_EQ(
      TextGeometry({}, {}, 10, 10, TextAlignment::Leading, ParagraphAlignment::Top).CaretPosition(0, false).height, 0);
}

}  // namespace
}  // namespace Corvan::Widget::Detail
