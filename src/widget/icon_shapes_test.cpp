/*
 * Checks that each of the twelve code points listed in HasIconShape draws at least once, in the
 * given colour, with round caps on stroked paths. It also checks that every path point and every
 * ellipse's bounding corners stay inside the square centred in the rect. Finally, a code point
 * without a shape and a zero size must both return false and record nothing.
 */
#include "widget/icon_shapes.h"

#include <gtest/gtest.h>

#include "widget/testing/recording_canvas.h"

namespace Corvan::Widget {
namespace {

using Testing::CanvasOp;
using Testing::RecordingCanvas;

TEST(IconShapesTest, EveryShapeDrawsInsideItsCentredSquare) {
  const char32_t glyphs[] = {0xE70D, 0xE70E, 0xE76B, 0xE76C, 0xE73E, 0xE711,
                             0xE712, 0xE946, 0xE7BA, 0xEA39, 0xE897, 0xE7B3};
  Rect rect = {10, 20, 40, 20};  // the 16 DIP square sits at (22, 22)
  Rect square = {22, 22, 16, 16};
  for (char32_t glyph : glyphs) {
    RecordingCanvas canvas;
    ASSERT_TRUE(DrawIconShape(canvas, glyph, rect, 16, Color::Black())) << std::hex << uint32_t(glyph);
    ASSERT_FALSE(canvas.Draws().empty());
    for (const auto& call : canvas.Draws()) {
      EXPECT_EQ(call.color, Color::Black());
      std::vector<Point> points;
      if (call.op == CanvasOp::StrokePath) {
        EXPECT_EQ(call.style.cap, LineCap::Round);
        for (const PathCommand& c : call.path.commands) {
          // Counts the points each command carries: none for close, three for a cubic (two
          // controls and an end), two for a quadratic, and one for move or line.
          int n = c.kind == PathCommandKind::Close         ? 0
                  : c.kind == PathCommandKind::CubicTo     ? 3
                  : c.kind == PathCommandKind::QuadraticTo ? 2
                                                           : 1;
          for (int i = 0; i < n; ++i) points.push_back(c.points[i]);
        }
      } else {
        // Ellipses are checked by the corners of their bounding box, the centre minus and plus the
        // radii.
        points.push_back({call.from.x - call.radii.x, call.from.y - call.radii.y});
        points.push_back({call.from.x + call.radii.x, call.from.y + call.radii.y});
      }
      // Only geometry is checked, so half the stroke width may extend past the square.
      for (Point p : points) {
        EXPECT_GE(p.x, square.x);
        EXPECT_LE(p.x, square.Right());
        EXPECT_GE(p.y, square.y);
        EXPECT_LE(p.y, square.Bottom());
      }
    }
  }
  RecordingCanvas canvas;
  EXPECT_FALSE(DrawIconShape(canvas, 0xE8C8, rect, 16, Color::Black()));
  EXPECT_FALSE(DrawIconShape(canvas, 0xE70D, rect, 0, Color::Black()));
  EXPECT_TRUE(canvas.Draws().empty());
}

}  // namespace
}  // namespace Corvan::Widget
