// Canvas: the drawing interface widgets paint through, and its value records.
//
// Coordinates are DIPs in the current transform; an implementation multiplies by
// its Scale (dpi / 96) itself. A canvas lives for one frame and belongs to the UI
// thread. The free functions below are the geometry rules every implementation
// shares, so that backends and test doubles agree on what a call draws.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "widget/types.h"

namespace Corvan::Widget {

class TextLayout;

enum class DashStyle : int32_t { Solid = 0, Dashed = 1, Dotted = 2, DashDot = 3 };
enum class LineCap : int32_t { Flat = 0, Round = 1, Square = 2 };
enum class LineJoin : int32_t { Miter = 0, Round = 1, Bevel = 2 };

struct StrokeStyle {
  float width = 1;
  DashStyle dash = DashStyle::Solid;
  float dashOffset = 0;
  LineCap cap = LineCap::Flat;  // at both ends and on dashes
  LineJoin join = LineJoin::Miter;
  friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
  // Solid, flat caps and miter joins need no platform stroke object.
  bool IsPlain() const { return dash == DashStyle::Solid && cap == LineCap::Flat && join == LineJoin::Miter; }
};
constexpr float kMiterLimit = 10;
// Dash lengths in multiples of the stroke width; empty for solid.
std::span<const float> DashPattern(DashStyle dash);

struct GradientStop {
  float position = 0;  // clamped to 0..1
  Color color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Stops are interpolated in gamma 2.2 space and clamped at the ends. No stops
// draw nothing.
struct Gradient {
  bool radial = false;
  Point start;  // linear
  Point end;
  Point center;  // radial, origin offset 0
  float radiusX = 0;
  float radiusY = 0;
  std::vector<GradientStop> stops;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

enum class PathCommandKind : int32_t { MoveTo = 0, LineTo = 1, QuadraticTo = 2, CubicTo = 3, Close = 4 };

struct PathCommand {
  PathCommandKind kind = PathCommandKind::MoveTo;
  Point points[3];  // quadratic: control, end; cubic: control 1, control 2, end
  friend bool operator==(const PathCommand&, const PathCommand&) = default;
};

struct PathSpec {
  std::vector<PathCommand> commands;
  friend bool operator==(const PathSpec&, const PathSpec&) = default;

  PathSpec& MoveTo(Point p) { return Add({PathCommandKind::MoveTo, {p}}); }
  PathSpec& LineTo(Point p) { return Add({PathCommandKind::LineTo, {p}}); }
  PathSpec& QuadraticTo(Point c, Point p) { return Add({PathCommandKind::QuadraticTo, {c, p}}); }
  PathSpec& CubicTo(Point c1, Point c2, Point p) { return Add({PathCommandKind::CubicTo, {c1, c2, p}}); }
  PathSpec& Close() { return Add({PathCommandKind::Close, {}}); }

 private:
  PathSpec& Add(PathCommand c) {
    commands.push_back(c);
    return *this;
  }
};

// Receives the figures of a PathSpec as a geometry builder wants them.
class IPathSink {
 public:
  virtual ~IPathSink() = default;
  virtual void BeginFigure(Point start) = 0;
  virtual void LineTo(Point p) = 0;
  virtual void QuadraticTo(Point control, Point p) = 0;
  virtual void CubicTo(Point control1, Point control2, Point p) = 0;
  virtual void EndFigure(bool closed) = 0;
};

// A move-to ends an open figure (open) and starts a figure at its point; a drawing
// command with no figure open starts one at the current point, initially (0, 0);
// close ends the figure closed; a figure still open at the end ends open.
void TracePath(const PathSpec& path, IPathSink& sink);

// A backend's upload of an image, tagged with the device generation it was made for.
class DeviceBitmap {
 public:
  virtual ~DeviceBitmap() = default;
};

// 32-bit premultiplied BGRA pixels, rows of width * 4 bytes, owned or borrowed.
class PixelImage {
 public:
  PixelImage() = default;
  static PixelImage Own(uint32_t width, uint32_t height, std::vector<uint8_t> pixels, float dpi = 96);
  // `pixels` must outlive the image and every copy of it.
  static PixelImage Borrow(uint32_t width, uint32_t height, const uint8_t* pixels, float dpi = 96);

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  float dpi() const { return dpi_; }
  const uint8_t* pixels() const { return external_ ? external_ : owned_.data(); }
  bool Empty() const { return width_ == 0 || height_ == 0 || !pixels(); }

  // The backend's cached upload; replaced when the device generation changes.
  mutable std::shared_ptr<DeviceBitmap> deviceBitmap;
  mutable uint32_t deviceGeneration = 0;

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  float dpi_ = 96;
  std::vector<uint8_t> owned_;
  const uint8_t* external_ = nullptr;
};

// Family empty means the UI font family; weight 400 is normal.
struct FontSpec {
  std::u16string family;
  float size = 14;
  int32_t weight = 400;
  bool italic = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class TextAlignment : int32_t { Leading = 0, Center = 1, Trailing = 2, Justified = 3 };
enum class ParagraphAlignment : int32_t { Top = 0, Center = 1, Bottom = 2 };
enum class TextWrapping : int32_t { NoWrap = 0, Wrap = 1, WrapBreakWords = 2 };
enum class TextTrimming : int32_t { None = 0, Character = 1, CharacterEllipsis = 2, WordEllipsis = 3 };

struct TextStyle {
  TextAlignment alignment = TextAlignment::Leading;
  ParagraphAlignment paragraph = ParagraphAlignment::Top;
  TextWrapping wrapping = TextWrapping::NoWrap;
  TextTrimming trimming = TextTrimming::None;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class ImageQuality : int32_t { Nearest = 0, Linear = 1, Cubic = 2 };

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual float Scale() const = 0;
  // Fills the whole target, ignoring transform and clips.
  virtual void Clear(Color color) = 0;
  virtual void FillRectGradient(Rect rect, const Gradient& gradient) = 0;
  virtual void FillRect(Rect rect, Color color) = 0;
  // Rectangle and ellipse outlines lie inside the shape (see ResolveRectStroke).
  virtual void StrokeRectStyled(Rect rect, Color color, const StrokeStyle& style) = 0;
  virtual void StrokeRect(Rect rect, Color color, float width) = 0;
  virtual void FillRoundedRect(Rect rect, float radius, Color color) = 0;
  virtual void StrokeRoundedRect(Rect rect, float radius, Color color, float width) = 0;
  virtual void FillEllipse(Point center, float radiusX, float radiusY, Color color) = 0;
  virtual void StrokeEllipse(Point center, float radiusX, float radiusY, Color color, float width) = 0;
  virtual void DrawLineStyled(Point from, Point to, Color color, const StrokeStyle& style) = 0;
  virtual void DrawLine(Point from, Point to, Color color, float width) = 0;
  virtual void FillPathGradient(const PathSpec& path, const Gradient& gradient) = 0;
  virtual void FillPath(const PathSpec& path, Color color) = 0;
  virtual void StrokePath(const PathSpec& path, Color color, const StrokeStyle& style) = 0;
  // No effect for an empty layout.
  virtual void DrawTextLayout(const TextLayout& layout, Point origin, Color color) = 0;
  // One glyph of the icon font, centred both ways in `rect`.
  virtual void DrawIcon(char32_t codePoint, Rect rect, float size, Color color) = 0;
  // `source` in image pixels; an empty source means the whole image.
  virtual void DrawImage(const PixelImage& image, Rect source, Rect destination, float opacity,
                         ImageQuality quality) = 0;
  virtual void PushClip(Rect rect) = 0;
  virtual void PushRoundedClip(Rect rect, float radius) = 0;
  // Pops the innermost clip of either kind.
  virtual void PopClip() = 0;
  // Multiplies `m` onto the current transform.
  virtual void PushTransform(const Matrix& m) = 0;
  virtual void PopTransform() = 0;
  virtual void PushOpacity(float opacity) = 0;
  // Pops only when the innermost pushed layer is an opacity layer.
  virtual void PopOpacity() = 0;
  // Rounds the rectangle's edges to whole device pixels.
  virtual Rect SnapToPixels(Rect rect) const = 0;
};

// Radius limited to half the smaller side of `rect`.
float LimitRadius(Rect rect, float radius);

// Where an outline of `width` goes: when the width reaches the rectangle's width
// or height the shape is filled instead (`fill`, with `rect` unchanged);
// otherwise `rect` is inset by width / 2 so the outline stays inside.
struct RectStroke {
  bool fill = false;
  Rect rect;
  float radius = 0;
};
RectStroke ResolveRectStroke(Rect rect, float width);
// As above, filling when twice the width reaches a side; the radius is reduced
// by width / 2, not below 0 and not above half the smaller side.
RectStroke ResolveRoundedStroke(Rect rect, float radius, float width);
// An ellipse outline's radii: both reduced by width / 2, not below 0.
Point InsetEllipseRadii(float radiusX, float radiusY, float width);

// The SnapToPixels rule: edges rounded in device pixels at `scale`, given the
// translation accumulated by PushTransform.
Rect SnapRectToPixels(Rect rect, float scale, Point translation);

}  // namespace Corvan::Widget
