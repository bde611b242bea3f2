// D2DCanvas: the Canvas on a Direct2D device context.
//
// A canvas lives for one frame: the window (or the off-screen renderer) makes it
// after BeginDraw over a context whose DPI is 96, and destroys it before EndDraw.
// The canvas does its own scaling: every transform it sets is the widgets'
// transform followed by the scale dpi / 96, so coordinates stay DIPs. One solid
// brush is recoloured for every solid operation; stroke styles, geometries and
// gradient brushes are made per call only when needed. A failed platform call
// skips that drawing. UI thread only.
#pragma once

#include <d2d1_1.h>
#include <wrl/client.h>

#include <vector>

#include "widget/canvas.h"

namespace Corvan::Widget {

class D2DCanvas : public Canvas {
 public:
  D2DCanvas(ID2D1DeviceContext* context, float scale);
  ~D2DCanvas() override;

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

 private:
  enum class LayerKind { AxisClip, RoundedClip, Opacity };

  ID2D1SolidColorBrush* Brush(Color color);
  Microsoft::WRL::ComPtr<ID2D1StrokeStyle> StrokeStyleFor(const StrokeStyle& style);
  Microsoft::WRL::ComPtr<ID2D1Brush> GradientBrush(const Gradient& gradient);
  Microsoft::WRL::ComPtr<ID2D1PathGeometry> Geometry(const PathSpec& path);
  void ApplyTransform();
  void PopLayer();

  ID2D1DeviceContext* context_;
  float scale_;
  Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush_;
  std::vector<LayerKind> layers_;
  Matrix transform_;
  Point translation_;
  std::vector<Matrix> savedTransforms_;
  std::vector<Point> savedTranslations_;
};

}  // namespace Corvan::Widget
