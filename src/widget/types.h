// The toolkit's value types: geometry in device-independent pixels (DIPs, 1/96
// inch) as 32-bit floats, straight-alpha colours, alignment and cursor shapes.
// Plain records; any thread may use them.
#pragma once

#include <cstdint>

namespace Corvan::Widget {

struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(Point, Point) = default;
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
  float width = 0;
  float height = 0;
  friend bool operator==(Size, Size) = default;
};

// A point (px, py) is inside when x <= px < x + width and y <= py < y + height.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
  float Right() const { return x + width; }
  float Bottom() const { return y + height; }
  bool Contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

struct Thickness {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  friend bool operator==(const Thickness&, const Thickness&) = default;
  static Thickness Uniform(float v) { return {v, v, v, v}; }
};

// Channels 0..1, alpha not premultiplied. The default is opaque black.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  friend bool operator==(const Color&, const Color&) = default;

  // From 0xRRGGBB.
  static constexpr Color Rgb(uint32_t rgb, float alpha = 1) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, alpha};
  }
  static constexpr Color White(float alpha = 1) { return {1, 1, 1, alpha}; }
  static constexpr Color Black(float alpha = 1) { return {0, 0, 0, alpha}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // 0xRRGGBB with each channel rounded to the nearest byte.
  uint32_t ToRgb() const;
};

// from + (to - from) * t per channel.
Color Lerp(const Color& from, const Color& to, float t);

enum class Alignment : int32_t { Stretch = 0, Start = 1, Center = 2, End = 3 };

enum class CursorKind : uint8_t {
  Arrow = 0,
  Hand = 1,
  IBeam = 2,
  SizeWE = 3,
  SizeNS = 4,
  SizeAll = 5,
  Wait = 6,
  No = 7,
  Cross = 8,
  SizeNWSE = 9,
  SizeNESW = 10,
};

// A 3x2 affine transform: x' = x*m11 + y*m21 + dx, y' = x*m12 + y*m22 + dy.
struct Matrix {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  friend bool operator==(const Matrix&, const Matrix&) = default;
  static Matrix Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  Point Apply(Point p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
};

// The transform that applies `first`, then `second`.
Matrix operator*(const Matrix& first, const Matrix& second);

}  // namespace Corvan::Widget
