// The Direct2D canvas drawn off screen at scales 1, 1.5 and 2, checked pixel by
// pixel against what the shared geometry rules predict. Edges are placed on
// whole device pixels at every scale, so no anti-aliasing blurs the checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "widget/text_layout.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/win32_util.h"

namespace Corvan::Widget {
namespace {

struct Rgba {
  int r, g, b, a;
};

class CanvasPixels : public ::testing::TestWithParam<float> {
 protected:
  float s() const { return GetParam(); }
  void Render(const std::function<void(Canvas&)>& paint) {
    image_ = RenderCanvasOffscreen(uint32_t(200 * s()), uint32_t(120 * s()), s(), Color::White(), paint);
    ASSERT_FALSE(image_.Empty());
  }
  // The device pixel whose top-left corner is DIP (x, y), offset by whole pixels.
  Rgba At(float x, float y, int dx = 0, int dy = 0) const {
    int px = int(std::lround(x * s())) + dx;
    int py = int(std::lround(y * s())) + dy;
    const uint8_t* p = image_.pixels() + (size_t(py) * image_.width() + size_t(px)) * 4;
    return {p[2], p[1], p[0], p[3]};
  }
  static bool Near(Rgba c, Rgba want, int tolerance = 2) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance && std::abs(c.a - want.a) <= tolerance;
  }

  PixelImage image_;
};

const Rgba kWhite = {255, 255, 255, 255};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

TEST_P(CanvasPixels, FillsAndStrokesStayInsideTheirRectangles) {
  Render([](Canvas& c) {
    c.FillRect({10, 10, 20, 10}, Color::Rgb(0xFF0000));
    c.StrokeRect({40, 10, 20, 20}, Color::Rgb(0xFF0000), 2);
    c.StrokeRect({70, 10, 6, 20}, Color::Rgb(0x0000FF), 10);  // as wide as the rectangle: filled
    c.FillRoundedRect({90, 10, 20, 10}, 50, Color::Rgb(0x0000FF));
  });
  EXPECT_TRUE(Near(At(10, 10), kRed));
  EXPECT_TRUE(Near(At(10, 10, -1, 0), kWhite));
  EXPECT_TRUE(Near(At(30, 20, -1, -1), kRed));
  EXPECT_TRUE(Near(At(30, 20, 0, -1), kWhite));

  RectStroke outline = ResolveRectStroke({40, 10, 20, 20}, 2);
  EXPECT_FALSE(outline.fill);
  EXPECT_TRUE(Near(At(40, 20), kRed));    // the outer edge of the band
  EXPECT_TRUE(Near(At(42, 20), kWhite));  // the band is 2 DIPs wide, inside
  EXPECT_TRUE(Near(At(40, 20, -1, 0), kWhite));
  EXPECT_TRUE(Near(At(50, 20), kWhite));

  EXPECT_TRUE(ResolveRectStroke({70, 10, 6, 20}, 10).fill);
  EXPECT_TRUE(Near(At(73, 20), kBlue));

  // Radius 50 on a 20 x 10 rectangle is limited to 5: the corner is cut, the
  // middle of the top edge is not.
  EXPECT_EQ(LimitRadius({90, 10, 20, 10}, 50), 5);
  EXPECT_TRUE(Near(At(90, 10), kWhite, 40));
  EXPECT_TRUE(Near(At(100, 10), kBlue));
}

TEST_P(CanvasPixels, ClipsLayersAndTransforms) {
  Render([](Canvas& c) {
    c.PushClip({0, 40, 30, 10});
    c.PopOpacity();  // the innermost layer is a clip: nothing is popped
    c.FillRect({0, 30, 100, 40}, Color::Rgb(0xFF0000));
    c.PopClip();
    c.PushOpacity(0.5f);
    c.FillRect({40, 40, 20, 20}, Color::Rgb(0x0000FF));
    c.PopOpacity();
    c.PushTransform(Matrix::Translation(100, 40));
    c.FillRect({0, 0, 10, 10}, Color::Rgb(0x0000FF));
    c.PushRoundedClip({20, 0, 20, 20}, 4);
    c.FillRect({0, 0, 100, 100}, Color::Rgb(0xFF0000));
    c.PopClip();
    c.PopTransform();
  });
  EXPECT_TRUE(Near(At(10, 45), kRed));
  EXPECT_TRUE(Near(At(10, 35), kWhite));
  EXPECT_TRUE(Near(At(30, 45), kWhite));
  // Wine ignores layers: its opacity is always 1.
  if (!Detail::RunningUnderWine()) {
    EXPECT_TRUE(Near(At(50, 50), {127, 127, 255, 255}, 3));
  }
  EXPECT_TRUE(Near(At(100, 40), kBlue));
  EXPECT_TRUE(Near(At(100, 40, -1, 0), kWhite));
  EXPECT_TRUE(Near(At(130, 50), kRed));    // inside the rounded clip
  EXPECT_TRUE(Near(At(145, 50), kWhite));  // beside it
}

TEST_P(CanvasPixels, ImagesTextAndPixelSnapping) {
  // A 2 x 2 image: red, green / blue, white.
  std::vector<uint8_t> bgra = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  PixelImage image = PixelImage::Own(2, 2, bgra);
  TextLayout text = TextLayout::Create(u"MW", {u"", 20, 700, false}, {INFINITY, INFINITY}, {});
  ASSERT_FALSE(text.Empty());
  Rect snapped;
  Render([&](Canvas& c) {
    c.DrawImage(image, {}, {10, 10, 20, 20}, 1, ImageQuality::Nearest);
    c.DrawTextLayout(text, {50, 10}, Color::Black());
    c.PushTransform(Matrix::Translation(0.4f, 0));
    snapped = c.SnapToPixels({1, 1, 3, 3});
    c.PopTransform();
  });
  EXPECT_TRUE(Near(At(12, 12), kRed));
  EXPECT_TRUE(Near(At(22, 12), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(At(12, 22), kBlue));
  EXPECT_TRUE(Near(At(22, 22), kWhite));
  EXPECT_EQ(snapped, SnapRectToPixels({1, 1, 3, 3}, s(), {0.4f, 0}));

  // The text leaves dark pixels inside its box and none beyond it.
  Size box = text.Size();
  int dark = 0;
  for (float y = 10; y < 10 + box.height; y += 1 / s()) {
    for (float x = 50; x < 50 + box.width; x += 1 / s()) dark += At(x, y).r < 100;
  }
  EXPECT_GT(dark, 20);
  EXPECT_TRUE(Near(At(50 + box.width + 4, 20), kWhite));
}

INSTANTIATE_TEST_SUITE_P(Scales, CanvasPixels, ::testing::Values(1.0f, 1.5f, 2.0f));

}  // namespace
}  // namespace Corvan::Widget
