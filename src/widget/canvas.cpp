/*
 * Implements the shared geometry rules declared for Canvas: dash patterns, walking a PathSpec into
 * an IPathSink, validated PixelImage construction, and the stroke-inset and pixel-snapping
 * arithmetic that backends and test doubles reuse. The functions are independent, stateless and do
 * no drawing themselves.
 */
#include "widget/canvas.h"

#include <algorithm>
#include <cmath>

namespace Corvan::Widget {

std::span<const float> DashPattern(DashStyle dash) {
  // Lengths are multiples of the stroke width, so at width 2 a dash is 8 on and 4 off.
  static constexpr float kDashed[] = {4, 2};
  static constexpr float kDotted[] = {1, 1};
  static constexpr float kDashDot[] = {4, 2, 1, 2};
  switch (dash) {
    case DashStyle::Dashed: return kDashed;
    case DashStyle::Dotted: return kDotted;
    case DashStyle::DashDot: return kDashDot;
    case DashStyle::Solid: break;
  }
  return {};
}

void TracePath(const PathSpec& path, IPathSink& sink) {
  bool open = false;
  Point current;
  // A drawing command with no open figure begins one at current, which is (0, 0) at the start.
  auto ensureFigure = [&] {
    if (!open) sink.BeginFigure(current);
    open = true;
  };
  for (const PathCommand& c : path.commands) {
    switch (c.kind) {
      case PathCommandKind::MoveTo:
        if (open) sink.EndFigure(false);
        current = c.points[0];
        sink.BeginFigure(current);
        open = true;
        break;
      case PathCommandKind::LineTo:
        ensureFigure();
        sink.LineTo(c.points[0]);
        current = c.points[0];
        break;
      case PathCommandKind::QuadraticTo:
        ensureFigure();
        sink.QuadraticTo(c.points[0], c.points[1]);
        current = c.points[1];
        break;
      case PathCommandKind::CubicTo:
        ensureFigure();
        sink.CubicTo(c.points[0], c.points[1], c.points[2]);
        current = c.points[2];
        break;
      // current is not reset to the figure's start, so a later drawing command starts a new figure
      // at the last endpoint.
      case PathCommandKind::Close:
        if (open) sink.EndFigure(true);
        open = false;
        break;
    }
  }
  if (open) sink.EndFigure(false);
}

PixelImage PixelImage::Own(uint32_t width, uint32_t height, std::vector<uint8_t> pixels, float dpi) {
  PixelImage image;
  // Computed in 64 bits so that large dimensions cannot wrap around; any mismatch with width *
  // height * 4 returns an empty image.
  if (uint64_t(width) * height * 4 != pixels.size()) return image;
  image.width_ = width;
  image.height_ = height;
  image.dpi_ = dpi;
  image.owned_ = std::move(pixels);
  return image;
}

PixelImage PixelImage::Borrow(uint32_t width, uint32_t height, const uint8_t* pixels, float dpi) {
  PixelImage image;
  // Only a null pointer is rejected, since no buffer length is passed.
  if (!pixels) return image;
  image.width_ = width;
  image.height_ = height;
  image.dpi_ = dpi;
  image.external_ = pixels;
  return image;
}

float LimitRadius(Rect rect, float radius) {
  // The upper bound is kept at 0 or more, so a rectangle of negative size still gives std::clamp a
  // valid range; for 10 x 6 and radius 8 the result is 3.
  return std::clamp(radius, 0.0f, std::max(0.0f, std::min(rect.width, rect.height) / 2));
}

RectStroke ResolveRectStroke(Rect rect, float width) {
  if (width >= rect.width || width >= rect.height) return {true, rect, 0};
  float h = width / 2;
  // For {0, 0, 10, 6} and width 2 the outline's centre line runs along {1, 1, 8, 4}.
  return {false, {rect.x + h, rect.y + h, rect.width - width, rect.height - width}, 0};
}

RectStroke ResolveRoundedStroke(Rect rect, float radius, float width) {
  if (2 * width >= rect.width || 2 * width >= rect.height) return {true, rect, LimitRadius(rect, radius)};
  RectStroke s = ResolveRectStroke(rect, width);
  // For 10 x 6, radius 4 and width 2, the inset rectangle is 8 x 4 and the radius 3 is limited to
  // 2.
  s.radius = LimitRadius(s.rect, radius - width / 2);
  return s;
}

Point InsetEllipseRadii(float radiusX, float radiusY, float width) {
  return {std::max(0.0f, radiusX - width / 2), std::max(0.0f, radiusY - width / 2)};
}

Rect SnapRectToPixels(Rect r, float s, Point t) {
  // Each edge is converted to device pixels, rounded and converted back, so the width may change;
  // at scale 1.5, x 0.5 and width 1 become x 0.667 and width 0.667.
  float x0 = std::round((t.x + r.x) * s) / s - t.x;
  float y0 = std::round((t.y + r.y) * s) / s - t.y;
  float x1 = std::round((t.x + r.x + r.width) * s) / s - t.x;
  float y1 = std::round((t.y + r.y + r.height) * s) / s - t.y;
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Corvan::Widget
