// RecordingCanvas: a Canvas that draws nothing and records every call together
// with the transform, the clip and layer stack and the combined opacity in force,
// so tests can check what a widget painted and where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widget/canvas.h"
#include "widget/text_layout.h"

namespace Corvan::Widget::Testing {

enum class CanvasOp {
  Clear,
  FillRectGradient,
  FillRect,
  StrokeRectStyled,
  StrokeRect,
  FillRoundedRect,
  StrokeRoundedRect,
  FillEllipse,
  StrokeEllipse,
  DrawLineStyled,
  DrawLine,
  FillPathGradient,
  FillPath,
  StrokePath,
  DrawTextLayout,
  DrawIcon,
  DrawImage,
  PushClip,
  PushRoundedClip,
  PopClip,
  PushTransform,
  PopTransform,
  PushOpacity,
  PopOpacity,
};

enum class LayerKind { Clip, RoundedClip, Opacity };

struct Layer {
  LayerKind kind = LayerKind::Clip;
  Rect rect;         // as given, in the transform below
  float value = 0;   // radius or opacity
  Matrix transform;  // in force when pushed
};

struct CanvasCall {
  CanvasOp op = CanvasOp::Clear;
  Matrix transform;           // in force for this call (after it, for pushes)
  std::vector<Layer> layers;  // innermost last
  float opacity = 1;          // product of the opacity layers
  Rect rect;                  // rectangles, the destination of images, the icon box
  Rect source;                // images
  Point from;                 // lines, ellipse centres, text origins
  Point to;
  Point radii;  // ellipses
  float radius = 0;
  float width = 0;  // stroke width, icon size, image opacity, opacity layer
  Color color;
  StrokeStyle style;
  Gradient gradient;
  PathSpec path;
  Matrix matrix;        // PushTransform's argument
  std::u16string text;  // the text of a layout from the fake text engine
  char32_t codePoint = 0;
  ImageQuality quality = ImageQuality::Nearest;

  // The call's reference point in target coordinates (the transform applied to
  // rect's corner, or to `from` for lines and text).
  Point TargetOrigin() const;
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(float scale = 1) : scale_(scale) {}

  float Scale() const override { return scale_; }
  void Clear(Color color) override;
  void FillRectGradient(Rect rect, const Gradient& gradient) override;
  void FillRect(Rect rect, Color color) override;
  void StrokeRectStyled(Rect rect, Color color, const StrokeStyle& style) override;
  void StrokeRect(Rect rect, Color color, float width) override;
  void FillRoundedRect(Rect rect, float radius, Color color) override;
  void StrokeRoundedRect(Rect rect, float radius, Color color, float width) override;
  void FillEllipse(Point center, float radiusX, float radiusY, Color color) override;
  void StrokeEllipse(Point center, float radiusX, float radiusY, Color color, float width) override;
  void DrawLineStyled(Point from, Point to, Color color, const StrokeStyle& style) override;
  void DrawLine(Point from, Point to, Color color, float width) override;
  void FillPathGradient(const PathSpec& path, const Gradient& gradient) override;
  void FillPath(const PathSpec& path, Color color) override;
  void StrokePath(const PathSpec& path, Color color, const StrokeStyle& style) override;
  void DrawTextLayout(const TextLayout& layout, Point origin, Color color) override;
  void DrawIcon(char32_t codePoint, Rect rect, float size, Color color) override;
  void DrawImage(const PixelImage& image, Rect source, Rect destination, float opacity, ImageQuality quality) override;
  void PushClip(Rect rect) override;
  void PushRoundedClip(Rect rect, float radius) override;
  void PopClip() override;
  void PushTransform(const Matrix& m) override;
  void PopTransform() override;
  void PushOpacity(float opacity) override;
  void PopOpacity() override;
  Rect SnapToPixels(Rect rect) const override;

  const std::vector<CanvasCall>& calls() const { return calls_; }
  // The drawing calls only (no pushes and pops), in order.
  std::vector<CanvasCall> Draws() const;
  std::vector<CanvasCall> CallsOf(CanvasOp op) const;

  const Matrix& transform() const { return transform_; }
  const std::vector<Layer>& layers() const { return layers_; }
  size_t transformDepth() const { return savedTransforms_.size(); }
  // Pops that found nothing matching to pop; a balanced paint leaves this 0.
  int unmatchedPops() const { return unmatchedPops_; }

 private:
  CanvasCall& Record(CanvasOp op);

  float scale_;
  Matrix transform_;
  Point translation_;
  std::vector<Matrix> savedTransforms_;
  std::vector<Point> savedTranslations_;
  std::vector<Layer> layers_;
  std::vector<CanvasCall> calls_;
  int unmatchedPops_ = 0;
};

}  // namespace Corvan::Widget::Testing
