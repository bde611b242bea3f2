/*
 * Draws vector outlines for a fixed set of icon-font code points. HasIconShape decides which code
 * points have a shape. DrawIconShape then builds a Box that centres a size-by-size square in the
 * rect, and a Painter that maps unit-square coordinates through that box. The Painter strokes or
 * fills each part with one shared colour and round-capped stroke. Every shape is written in
 * coordinates from 0 to 1 on both axes, so it scales with size.
 */
#include "widget/icon_shapes.h"

#include <algorithm>
#include <initializer_list>

namespace Corvan::Widget {

namespace {

namespace Glyph {
constexpr char32_t ChevronDown = 0xE70D;
constexpr char32_t ChevronUp = 0xE70E;
constexpr char32_t ChevronLeft = 0xE76B;
constexpr char32_t ChevronRight = 0xE76C;
constexpr char32_t CheckMark = 0xE73E;
constexpr char32_t Close = 0xE711;
constexpr char32_t More = 0xE712;
constexpr char32_t Info = 0xE946;
constexpr char32_t Warning = 0xE7BA;
constexpr char32_t Error = 0xEA39;
constexpr char32_t Help = 0xE897;
constexpr char32_t Reveal = 0xE7B3;
}  // namespace Glyph

// Maps the unit square onto the glyph's box.
class Box {
 public:
  // Centres the square on both axes: with rect {10, 20, 40, 20} and size 16 the origin is (10 +
  // 12, 20 + 2) = (22, 22). A size larger than the rect gives a negative offset, so the square
  // overhangs the rect.
  Box(Rect rect, float size)
      : size_(size), x_(rect.x + (rect.width - size) / 2), y_(rect.y + (rect.height - size) / 2) {}
  // u and v run from 0 to 1 across the square, and (0.5, 0.5) is its centre.
  Point At(float u, float v) const { return {x_ + u * size_, y_ + v * size_}; }
  // Scales unit lengths such as radii by the same size, so circles keep their proportion to the
  // lines.
  float Length(float u) const { return u * size_; }

 private:
  float size_;
  float x_;
  float y_;
};

// Holds a reference to the canvas, so it must not outlive the DrawIconShape call that built it;
// every helper uses the same colour and stroke.
struct Painter {
  Canvas& canvas;
  Box box;
  Color color;
  StrokeStyle stroke;

  // The first point starts the path and each later point adds a straight segment; closed joins the
  // last point back to the first, as the warning triangle needs.
  void Lines(std::initializer_list<Point> unitPoints, bool closed = false) {
    PathSpec path;
    bool first = true;
    for (Point p : unitPoints) {
      Point at = box.At(p.x, p.y);
      if (first) {
        path.MoveTo(at);
      } else {
        path.LineTo(at);
      }
      first = false;
    }
    if (closed) path.Close();
    canvas.StrokePath(path, color, stroke);
  }
  void Dot(float u, float v, float radius) {
    float r = box.Length(radius);
    canvas.FillEllipse(box.At(u, v), r, r, color);
  }
  // Always centred on the square; only the stroke width reaches the canvas, not the cap or join.
  void Ring(float radius) {
    float r = box.Length(radius);
    canvas.StrokeEllipse(box.At(0.5f, 0.5f), r, r, color, stroke.width);
  }
};

}  // namespace

bool HasIconShape(char32_t glyph) {
  switch (glyph) {
    case Glyph::ChevronDown:
    case Glyph::ChevronUp:
    case Glyph::ChevronLeft:
    case Glyph::ChevronRight:
    case Glyph::CheckMark:
    case Glyph::Close:
    case Glyph::More:
    case Glyph::Info:
    case Glyph::Warning:
    case Glyph::Error:
    case Glyph::Help:
    case Glyph::Reveal: return true;
    default: return false;
  }
}

bool DrawIconShape(Canvas& canvas, char32_t glyph, Rect rect, float size, Color color) {
  // Writing !(size > 0) also rejects NaN, because every comparison with NaN is false.
  if (!HasIconShape(glyph) || !(size > 0)) return false;
  StrokeStyle stroke;
  // Width is one fourteenth of the icon size but never under one device pixel: size 16 at scale 1
  // gives max(1, 1.14) = 1.14, and size 7 at scale 2 gives max(0.5, 0.5) = 0.5.
  stroke.width = std::max(1 / canvas.Scale(), size / 14);
  stroke.cap = LineCap::Round;
  stroke.join = LineJoin::Round;
  Painter p{canvas, Box(rect, size), color, stroke};
  switch (glyph) {
    case Glyph::ChevronDown: p.Lines({{0.2f, 0.35f}, {0.5f, 0.65f}, {0.8f, 0.35f}}); break;
    case Glyph::ChevronUp: p.Lines({{0.2f, 0.65f}, {0.5f, 0.35f}, {0.8f, 0.65f}}); break;
    case Glyph::ChevronLeft: p.Lines({{0.65f, 0.2f}, {0.35f, 0.5f}, {0.65f, 0.8f}}); break;
    case Glyph::ChevronRight: p.Lines({{0.35f, 0.2f}, {0.65f, 0.5f}, {0.35f, 0.8f}}); break;
    case Glyph::CheckMark: p.Lines({{0.12f, 0.52f}, {0.38f, 0.78f}, {0.88f, 0.24f}}); break;
    case Glyph::Close:
      p.Lines({{0.2f, 0.2f}, {0.8f, 0.8f}});
      p.Lines({{0.8f, 0.2f}, {0.2f, 0.8f}});
      break;
    case Glyph::More:
      // Dot centres at 0.2, 0.5 and 0.8 with radius 0.075 span 0.125 to 0.875, so the row stays
      // inside the square.
      for (float u : {0.2f, 0.5f, 0.8f}) p.Dot(u, 0.5f, 0.075f);
      break;
    case Glyph::Info:
      p.Ring(0.45f);
      p.Dot(0.5f, 0.3f, 0.06f);
      p.Lines({{0.5f, 0.45f}, {0.5f, 0.74f}});
      break;
    case Glyph::Warning:
      // Closed triangle with vertices reaching 0.05 to 0.95; the bar and dot below sit inside it.
      p.Lines({{0.5f, 0.08f}, {0.95f, 0.9f}, {0.05f, 0.9f}}, true);
      p.Lines({{0.5f, 0.38f}, {0.5f, 0.62f}});
      p.Dot(0.5f, 0.76f, 0.055f);
      break;
    case Glyph::Error:
      p.Ring(0.45f);
      p.Lines({{0.34f, 0.34f}, {0.66f, 0.66f}});
      p.Lines({{0.66f, 0.34f}, {0.34f, 0.66f}});
      break;
    case Glyph::Help: {
      p.Ring(0.45f);
      PathSpec hook;
      // The hook is two cubic curves: the top arc, then a descent to (0.5, 0.6), which ends above
      // the dot at 0.74.
      hook.MoveTo(p.box.At(0.36f, 0.38f))
          .CubicTo(p.box.At(0.36f, 0.2f), p.box.At(0.64f, 0.2f), p.box.At(0.64f, 0.38f))
          .CubicTo(p.box.At(0.64f, 0.5f), p.box.At(0.5f, 0.5f), p.box.At(0.5f, 0.6f));
      canvas.StrokePath(hook, color, stroke);
      p.Dot(0.5f, 0.74f, 0.055f);
      break;
    }
    case Glyph::Reveal: {
      PathSpec eye;
      // Two quadratic curves between the same end points, one bulging up and one down, form the
      // eye outline.
      eye.MoveTo(p.box.At(0.05f, 0.5f))
          .QuadraticTo(p.box.At(0.5f, 0.05f), p.box.At(0.95f, 0.5f))
          .QuadraticTo(p.box.At(0.5f, 0.95f), p.box.At(0.05f, 0.5f))
          .Close();
      canvas.StrokePath(eye, color, stroke);
      p.Dot(0.5f, 0.5f, 0.13f);
      break;
    }
    // Reached only if a code point passes HasIconShape without a case here, so the two lists must
    // stay in step.
    default: return false;
  }
  return true;
}

}  // namespace Corvan::Widget
