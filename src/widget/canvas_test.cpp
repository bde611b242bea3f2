/*
 * Checks the canvas helpers and small value types by calling them with literal inputs and
 * comparing the result fields: mnemonic parsing and key upper-casing, stroke resolution into inset
 * rectangles or fills, pixel snapping at a DPI scale and under a translation, path tracing into a
 * sink, dash patterns, and PixelImage buffer checks. Only the snapping test builds a
 * RecordingCanvas, to show that the canvas combines its scale with a pushed transform before
 * snapping.
 */
#include "widget/canvas.h"

#include <gtest/gtest.h>

#include <string>

#include "widget/mnemonic.h"
#include "widget/testing/recording_canvas.h"

namespace Corvan::Widget {
namespace {

// Each case gives the raw label, the text with markers removed, the upper-cased key (0 when there
// is none) and the key's UTF-16 index in the stripped text (-1 when there is none). For example,
// in "모두 선택(&A)" the six units before "A" put it at index 6, and "&&" always collapses to one
// literal ampersand rather than acting as a marker.
TEST(Mnemonic, MarkersDisplayTextAndKey) {
  struct Case {
    std::u16string in;
    std::u16string text;
    char16_t key;
    int32_t index;
  } cases[] = {
      {u"&Undo", u"Undo", u'U', 0},
      {u"Select &All", u"Select All", u'A', 7},
      {u"Cu&t", u"Cut", u'T', 2},
      {u"Fish && Chips", u"Fish & Chips", 0, -1},
      {u"&&a&&", u"&a&", 0, -1},
      {u"A&&&b", u"A&b", u'B', 2},          // a literal ampersand, then the marker
      {u"&x and &y", u"x and y", u'X', 0},  // only the first marker counts
      {u"& space", u" space", 0, -1},       // a marked space is no key
      {u"end&", u"end", 0, -1},
      {u"모두 선택(&A)", u"모두 선택(A)", u'A', 6},
      {u"&\u00e9t\u00e9", u"\u00e9t\u00e9", u'\u00c9', 0},
  };
  for (const Case& c : cases) {
    Mnemonic m = ParseMnemonic(c.in);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.key, c.key);
    EXPECT_EQ(m.index, c.index);
  }
}

// Letters map to their capitals across scripts, including the Greek final sigma to capital sigma
// and fullwidth Latin, while digits and caseless kana come back unchanged.
TEST(Mnemonic, UpperCaseKeys) {
  EXPECT_EQ(UpperCaseKey(u'q'), u'Q');
  EXPECT_EQ(UpperCaseKey(u'Q'), u'Q');
  EXPECT_EQ(UpperCaseKey(u'7'), u'7');
  EXPECT_EQ(UpperCaseKey(u'\u00ff'), u'\u0178');
  EXPECT_EQ(UpperCaseKey(u'\u0101'), u'\u0100');
  EXPECT_EQ(UpperCaseKey(u'\u017a'), u'\u0179');
  EXPECT_EQ(UpperCaseKey(u'\u03c2'), u'\u03a3');
  EXPECT_EQ(UpperCaseKey(u'\u0434'), u'\u0414');
  EXPECT_EQ(UpperCaseKey(u'\uff41'), u'\uff21');
  EXPECT_EQ(UpperCaseKey(u'\u3042'), u'\u3042');
}

TEST(CanvasRules, StrokesStayInsideOrBecomeFills) {
  // A stroke 10 wide cannot fit inside a rectangle only 6 wide, so the result becomes a fill of
  // the whole rectangle.
  RectStroke wide = ResolveRectStroke({0, 0, 6, 20}, 10);
  EXPECT_TRUE(wide.fill);
  EXPECT_EQ(wide.rect, (Rect{0, 0, 6, 20}));

  // A width-2 stroke is kept inside the rectangle by insetting half its width on each side: 10 + 1
  // = 11 and 100 - 2 = 98.
  RectStroke thin = ResolveRectStroke({10, 10, 100, 20}, 2);
  EXPECT_FALSE(thin.fill);
  EXPECT_EQ(thin.rect, (Rect{11, 11, 98, 18}));

  // The corner radius shrinks by half the stroke width along with the inset, so 6 - 1 = 5.
  RectStroke rounded = ResolveRoundedStroke({0, 0, 40, 20}, 6, 2);
  EXPECT_FALSE(rounded.fill);
  EXPECT_EQ(rounded.rect, (Rect{1, 1, 38, 18}));
  EXPECT_EQ(rounded.radius, 5);
  EXPECT_TRUE(ResolveRoundedStroke({0, 0, 40, 20}, 6, 10).fill);  // twice the width reaches the height
  // A radius of 1 minus the 2-unit inset stops at 0 rather than going negative.
  EXPECT_EQ(ResolveRoundedStroke({0, 0, 40, 20}, 1, 4).radius, 0);

  // The radius is capped at half the shorter side, so 10 / 2 = 5, and a smaller request is kept as
  // given.
  EXPECT_EQ(LimitRadius({0, 0, 20, 10}, 50), 5);
  EXPECT_EQ(LimitRadius({0, 0, 20, 10}, 3), 3);
  // The second radius is too small for the inset and ends at 0 instead of a negative value.
  EXPECT_EQ(InsetEllipseRadii(10, 1, 4), (Point{8, 0}));
}

TEST(CanvasRules, SnapToPixelsRoundsDeviceEdges) {
  // 150 %: device edges every 2/3 DIP.
  Rect r = SnapRectToPixels({0.2f, 0.5f, 10.1f, 3}, 1.5f, {});
  EXPECT_NEAR(r.x, 0, 1e-5);
  EXPECT_NEAR(r.y, 2 / 3.0f, 1e-5);
  EXPECT_NEAR(r.width, 10, 1e-5);
  EXPECT_NEAR(r.Bottom(), 10 / 3.0f, 1e-5);
  // A translation of 0.4 DIP is part of where the device pixels lie.
  Rect t = SnapRectToPixels({0, 0, 5, 5}, 1, {0.4f, 0.6f});
  EXPECT_NEAR(t.x, -0.4f, 1e-5);
  EXPECT_NEAR(t.y, 0.4f, 1e-5);
  EXPECT_NEAR(t.width, 5, 1e-5);

  Testing::RecordingCanvas canvas(2);
  canvas.PushTransform(Matrix::Translation(0.3f, 0));
  Rect s = canvas.SnapToPixels({0, 0, 1, 1});
  EXPECT_NEAR(s.x, 0.2f, 1e-5);  // device x 0.6 rounds to 1 -> 0.5 DIP -> 0.2 local
}

TEST(CanvasRules, PathFigures) {
  // Each callback logs a letter and the x of its end point truncated to an int, so the expected
  // string reads as the sequence of figures.
  struct Recorder : IPathSink {
    std::string log;
    void BeginFigure(Point p) override { log += "B" + std::to_string(int(p.x)) + " "; }
    void LineTo(Point p) override { log += "L" + std::to_string(int(p.x)) + " "; }
    void QuadraticTo(Point, Point p) override { log += "Q" + std::to_string(int(p.x)) + " "; }
    void CubicTo(Point, Point, Point p) override { log += "C" + std::to_string(int(p.x)) + " "; }
    void EndFigure(bool closed) override { log += closed ? "closed " : "open "; }
  };
  Recorder r;
  TracePath(PathSpec{}.LineTo({1, 0}).MoveTo({5, 0}).QuadraticTo({6, 0}, {7, 0}).Close().CubicTo({}, {}, {9, 0}), r);
  // An implicit figure at (0, 0); move-to ends it open; close ends one; a drawing
  // command after close starts at the current point.
  EXPECT_EQ(r.log, "B0 L1 open B5 Q7 closed B7 C9 open ");
  // An empty spec produces no callbacks at all, not even an empty figure.
  Recorder empty;
  TracePath(PathSpec{}, empty);
  EXPECT_EQ(empty.log, "");
}

TEST(CanvasRules, DashPatternsAndPlainStrokes) {
  // Solid has no dash array, while DashDot yields the four values 4, 2, 1, 2 in that order.
  EXPECT_TRUE(DashPattern(DashStyle::Solid).empty());
  EXPECT_EQ(std::vector<float>(DashPattern(DashStyle::DashDot).begin(), DashPattern(DashStyle::DashDot).end()),
            (std::vector<float>{4, 2, 1, 2}));
  EXPECT_TRUE(StrokeStyle{}.IsPlain());
  // Any field that differs from the default style, such as a round cap, makes the style not plain.
  EXPECT_FALSE((StrokeStyle{1, DashStyle::Solid, 0, LineCap::Round}).IsPlain());
}

TEST(PixelImage, OwnedBuffersMustMatchTheirSize) {
  // A 2 by 2 image needs 16 bytes at 4 per pixel, so a 15-byte buffer is refused and yields an
  // empty image.
  EXPECT_TRUE(PixelImage::Own(2, 2, std::vector<uint8_t>(15)).Empty());
  PixelImage image = PixelImage::Own(2, 2, std::vector<uint8_t>(16, 7), 144);
  EXPECT_FALSE(image.Empty());
  EXPECT_EQ(image.pixels()[15], 7);
  EXPECT_EQ(image.dpi(), 144);
  // A copy still reads the same pixel values as the image it was copied from.
  PixelImage copy = image;
  EXPECT_EQ(copy.pixels()[0], 7);
}

}  // namespace
}  // namespace Corvan::Widget
