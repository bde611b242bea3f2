/*
 * Carries out the Canvas drawing calls on a Direct2D device context, mostly by turning toolkit
 * types into D2D types and issuing one D2D call per operation. Geometry decisions are left to
 * shared helpers: stroke bands, radius limits, ellipse insets and pixel snapping. The output
 * therefore follows the same rules the pixel tests predict. One solid brush is created in the
 * constructor and recoloured for each call, while stroke styles, gradient brushes and path
 * geometries are built for each call and dropped when it ends. Clips and opacity layers are
 * recorded on a stack of kinds, so each pop undoes the right D2D pushes and the destructor can
 * unwind what is left. Pushed transforms are saved on a parallel stack and are always composed
 * with the device scale before being set on the context.
 */
#include "widget/win32/d2d_canvas.h"

#include <algorithm>
#include <string>

#include "base/utf.h"
#include "widget/icon_shapes.h"
#include "widget/text_layout.h"
#include "widget/win32/dwrite_text_engine.h"
#include "widget/win32/graphics_device.h"

namespace Corvan::Widget {

namespace {

using Microsoft::WRL::ComPtr;

// The colour channels are passed through unchanged, so Color must already hold the 0 to 1 floats
// D2D expects.
D2D1_COLOR_F ToD2D(Color c) { return {c.r, c.g, c.b, c.a}; }
D2D1_POINT_2F ToD2D(Point p) { return {p.x, p.y}; }
// Converts x, y, width, height to left, top, right, bottom: {10, 10, 20, 10} becomes {10, 10, 30,
// 20}.
D2D1_RECT_F ToD2D(Rect r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
// Field order m11, m12, m21, m22, dx, dy matches D2D's _11, _12, _21, _22, _31, _32, so the
// translation lands in the third row.
D2D1_MATRIX_3X2_F ToD2D(const Matrix& m) { return {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}; }

// Adapts the toolkit's path tracing to a D2D geometry sink. Every figure begins filled, so
// FillPath also fills figures left open. It holds a raw pointer, so the sink must outlive it,
// which Geometry ensures by keeping its ComPtr for the adapter's whole life.
class GeometrySink : public IPathSink {
 public:
  explicit GeometrySink(ID2D1GeometrySink* sink) : sink_(sink) {}
  void BeginFigure(Point start) override { sink_->BeginFigure(ToD2D(start), D2D1_FIGURE_BEGIN_FILLED); }
  void LineTo(Point p) override { sink_->AddLine(ToD2D(p)); }
  void QuadraticTo(Point c, Point p) override { sink_->AddQuadraticBezier({ToD2D(c), ToD2D(p)}); }
  void CubicTo(Point c1, Point c2, Point p) override { sink_->AddBezier({ToD2D(c1), ToD2D(c2), ToD2D(p)}); }
  void EndFigure(bool closed) override { sink_->EndFigure(closed ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN); }

 private:
  ID2D1GeometrySink* sink_;
};

// Code points below 0x10000 are a single UTF-16 unit; larger ones are written as a surrogate pair.
std::u16string Utf16(char32_t c) {
  if (c < 0x10000) return std::u16string(1, char16_t(c));
  char16_t pair[2];
  EncodeSurrogatePair(c, pair);
  return std::u16string(pair, 2);
}

}  // namespace

// A scale of zero, a negative scale or NaN fails the `> 0` test and falls back to 1. The brush's
// creation result is not checked; Brush copes with a null brush_.
D2DCanvas::D2DCanvas(ID2D1DeviceContext* context, float scale) : context_(context), scale_(scale > 0 ? scale : 1) {
  context_->CreateSolidColorBrush({0, 0, 0, 1}, &brush_);
  // Grayscale text antialiasing is set for the whole canvas.
  context_->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
  // Sets the initial scale-only transform, so painters work in DIPs from the first call.
  ApplyTransform();
}

// Whatever a painter left pushed is popped, so EndDraw sees a balanced context.
D2DCanvas::~D2DCanvas() {
  while (!layers_.empty()) PopLayer();
  // Leaves the context with no scale or translation applied for whoever draws on it next.
  context_->SetTransform(D2D1::IdentityMatrix());
}

// The canvas transform is composed with the device scale. Under scale 1.5, a pushed translation of
// (100, 40) puts DIP (0, 0) at device pixel (150, 60), as the pixel test checks.
void D2DCanvas::ApplyTransform() { context_->SetTransform(ToD2D(transform_ * Matrix{scale_, 0, 0, scale_, 0, 0})); }

// Every solid-colour call recolours this single brush, so a returned pointer keeps its colour only
// until the next Brush call. If creation failed, it returns null.
ID2D1SolidColorBrush* D2DCanvas::Brush(Color color) {
  if (brush_) brush_->SetColor(ToD2D(color));
  return brush_.Get();
}

ComPtr<ID2D1StrokeStyle> D2DCanvas::StrokeStyleFor(const StrokeStyle& style) {
  ComPtr<ID2D1StrokeStyle> result;
  // A plain style returns null, and D2D then uses its default solid stroke. Callers treat null
  // with a non-plain style as a failure and draw nothing.
  if (style.IsPlain()) return result;
  static constexpr D2D1_CAP_STYLE kCaps[] = {D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_SQUARE};
  static constexpr D2D1_LINE_JOIN kJoins[] = {D2D1_LINE_JOIN_MITER, D2D1_LINE_JOIN_ROUND, D2D1_LINE_JOIN_BEVEL};
  // Enum values are clamped into the three-entry tables, so an out-of-range value maps to the
  // first or last entry instead of reading past the array. The same cap is used for the start, end
  // and dash ends.
  D2D1_CAP_STYLE cap = kCaps[std::clamp(int(style.cap), 0, 2)];
  std::span<const float> dashes = DashPattern(style.dash);
  D2D1_STROKE_STYLE_PROPERTIES props = {cap,
                                        cap,
                                        cap,
                                        kJoins[std::clamp(int(style.join), 0, 2)],
                                        kMiterLimit,
                                        dashes.empty() ? D2D1_DASH_STYLE_SOLID : D2D1_DASH_STYLE_CUSTOM,
                                        style.dashOffset};
  ComPtr<ID2D1Factory> factory;
  context_->GetFactory(&factory);
  // No dash array is passed for a solid style. If creation fails, `result` stays null.
  factory->CreateStrokeStyle(props, dashes.empty() ? nullptr : dashes.data(), UINT32(dashes.size()), &result);
  return result;
}

ComPtr<ID2D1Brush> D2DCanvas::GradientBrush(const Gradient& gradient) {
  ComPtr<ID2D1Brush> result;
  // No stops gives a null brush, and the callers then draw nothing.
  if (gradient.stops.empty()) return result;
  std::vector<D2D1_GRADIENT_STOP> stops;
  // Stop positions are clamped into 0 to 1. Interpolation uses gamma 2.2 and the clamp extend
  // mode.
  for (const GradientStop& s : gradient.stops) stops.push_back({std::clamp(s.position, 0.0f, 1.0f), ToD2D(s.color)});
  ComPtr<ID2D1GradientStopCollection> collection;
  if (FAILED(context_->CreateGradientStopCollection(stops.data(), UINT32(stops.size()), D2D1_GAMMA_2_2,
                                                    D2D1_EXTEND_MODE_CLAMP, &collection))) {
    return result;
  }
  if (gradient.radial) {
    ComPtr<ID2D1RadialGradientBrush> radial;
    // A gradient origin offset of {0, 0} puts the radial gradient's focus at its centre.
    context_->CreateRadialGradientBrush({ToD2D(gradient.center), {0, 0}, gradient.radiusX, gradient.radiusY},
                                        collection.Get(), &radial);
    result = radial;
  } else {
    ComPtr<ID2D1LinearGradientBrush> linear;
    context_->CreateLinearGradientBrush({ToD2D(gradient.start), ToD2D(gradient.end)}, collection.Get(), &linear);
    result = linear;
  }
  return result;
}

ComPtr<ID2D1PathGeometry> D2DCanvas::Geometry(const PathSpec& path) {
  ComPtr<ID2D1PathGeometry> geometry;
  // An empty path, or a failure creating, opening or closing the geometry, yields null, and every
  // caller skips the draw.
  if (path.commands.empty()) return geometry;
  ComPtr<ID2D1Factory> factory;
  context_->GetFactory(&factory);
  ComPtr<ID2D1GeometrySink> sink;
  if (FAILED(factory->CreatePathGeometry(&geometry)) || FAILED(geometry->Open(&sink))) return nullptr;
  GeometrySink adapter(sink.Get());
  TracePath(path, adapter);
  // The sink must be closed before the geometry can be filled or stroked.
  if (FAILED(sink->Close())) return nullptr;
  return geometry;
}

void D2DCanvas::Clear(Color color) { context_->Clear(ToD2D(color)); }

void D2DCanvas::FillRectGradient(Rect rect, const Gradient& gradient) {
  if (ComPtr<ID2D1Brush> brush = GradientBrush(gradient)) context_->FillRectangle(ToD2D(rect), brush.Get());
}

void D2DCanvas::FillRect(Rect rect, Color color) { context_->FillRectangle(ToD2D(rect), Brush(color)); }

void D2DCanvas::StrokeRectStyled(Rect rect, Color color, const StrokeStyle& style) {
  // ResolveRectStroke decides whether the band covers the whole rectangle and otherwise gives the
  // rectangle D2D strokes. A width-2 stroke of {40, 10, 20, 20} paints x 40 to 42 only; width 10
  // on a 6-wide rectangle is a fill.
  RectStroke s = ResolveRectStroke(rect, style.width);
  // The fill case fills the original rectangle, not the resolved one.
  if (s.fill) return FillRect(rect, color);
  ComPtr<ID2D1StrokeStyle> stroke = StrokeStyleFor(style);
  // A dashed or otherwise styled stroke whose style could not be created is dropped instead of
  // falling back to a solid line.
  if (!style.IsPlain() && !stroke) return;
  context_->DrawRectangle(ToD2D(s.rect), Brush(color), style.width, stroke.Get());
}

void D2DCanvas::StrokeRect(Rect rect, Color color, float width) {
  RectStroke s = ResolveRectStroke(rect, width);
  if (s.fill) return FillRect(rect, color);
  context_->DrawRectangle(ToD2D(s.rect), Brush(color), width);
}

void D2DCanvas::FillRoundedRect(Rect rect, float radius, Color color) {
  // The radius is limited to what the rectangle allows: 50 on a 20 x 10 rectangle becomes 5.
  float r = LimitRadius(rect, radius);
  context_->FillRoundedRectangle({ToD2D(rect), r, r}, Brush(color));
}

void D2DCanvas::StrokeRoundedRect(Rect rect, float radius, Color color, float width) {
  RectStroke s = ResolveRoundedStroke(rect, radius, width);
  // The fill case passes the already resolved radius on, and FillRoundedRect limits it again.
  if (s.fill) return FillRoundedRect(rect, s.radius, color);
  context_->DrawRoundedRectangle({ToD2D(s.rect), s.radius, s.radius}, Brush(color), width);
}

void D2DCanvas::FillEllipse(Point center, float radiusX, float radiusY, Color color) {
  context_->FillEllipse({ToD2D(center), radiusX, radiusY}, Brush(color));
}

void D2DCanvas::StrokeEllipse(Point center, float radiusX, float radiusY, Color color, float width) {
  // D2D strokes the radii returned by InsetEllipseRadii at `width`, not the radii passed in.
  Point r = InsetEllipseRadii(radiusX, radiusY, width);
  context_->DrawEllipse({ToD2D(center), r.x, r.y}, Brush(color), width);
}

void D2DCanvas::DrawLineStyled(Point from, Point to, Color color, const StrokeStyle& style) {
  ComPtr<ID2D1StrokeStyle> stroke = StrokeStyleFor(style);
  if (!style.IsPlain() && !stroke) return;
  context_->DrawLine(ToD2D(from), ToD2D(to), Brush(color), style.width, stroke.Get());
}

void D2DCanvas::DrawLine(Point from, Point to, Color color, float width) {
  context_->DrawLine(ToD2D(from), ToD2D(to), Brush(color), width);
}

void D2DCanvas::FillPathGradient(const PathSpec& path, const Gradient& gradient) {
  ComPtr<ID2D1Brush> brush = GradientBrush(gradient);
  // The geometry is only built when the brush exists.
  ComPtr<ID2D1PathGeometry> geometry = brush ? Geometry(path) : nullptr;
  if (geometry) context_->FillGeometry(geometry.Get(), brush.Get());
}

void D2DCanvas::FillPath(const PathSpec& path, Color color) {
  if (ComPtr<ID2D1PathGeometry> geometry = Geometry(path)) context_->FillGeometry(geometry.Get(), Brush(color));
}

void D2DCanvas::StrokePath(const PathSpec& path, Color color, const StrokeStyle& style) {
  ComPtr<ID2D1StrokeStyle> stroke = StrokeStyleFor(style);
  if (!style.IsPlain() && !stroke) return;
  if (ComPtr<ID2D1PathGeometry> geometry = Geometry(path)) {
    context_->DrawGeometry(geometry.Get(), Brush(color), style.width, stroke.Get());
  }
}

void D2DCanvas::DrawTextLayout(const TextLayout& layout, Point origin, Color color) {
  // Only layouts produced by the DirectWrite engine can be drawn here; any other layout is
  // skipped. Colour fonts are enabled so colour glyphs keep their colours.
  auto* dwrite = dynamic_cast<DWriteTextLayout*>(layout.EngineLayout());
  if (!dwrite) return;
  context_->DrawTextLayout(ToD2D(origin), dwrite->Get(), Brush(color), D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
}

// Where the icon font lacks a glyph (Wine has no icon font), the toolkit's own
// glyphs are drawn as shapes and others not at all, never as missing-glyph boxes.
void D2DCanvas::DrawIcon(char32_t codePoint, Rect rect, float size, Color color) {
  if (!GraphicsDevice::Instance().IconFontHasGlyph(codePoint)) {
    DrawIconShape(*this, codePoint, rect, size, color);
    return;
  }
  // Without a text engine, nothing is drawn.
  ITextEngine* engine = CurrentTextEngine();
  if (!engine) return;
  TextStyle centred = {TextAlignment::Center, ParagraphAlignment::Center, TextWrapping::NoWrap, TextTrimming::None};
  // A single code point at regular weight (400), centred in the rectangle both ways with no
  // wrapping or trimming.
  TextLayout glyph = TextLayout::Create(Utf16(codePoint), {engine->IconFontFamily(), size, 400, false},
                                        {rect.width, rect.height}, centred);
  DrawTextLayout(glyph, {rect.x, rect.y}, color);
}

void D2DCanvas::DrawImage(const PixelImage& image, Rect source, Rect destination, float opacity, ImageQuality quality) {
  ID2D1Bitmap1* bitmap = GraphicsDevice::Instance().BitmapFor(image, context_);
  if (!bitmap) return;
  // The source rectangle is in image pixels and is converted to DIPs for D2D. For a 192 dpi image,
  // toDips is 0.5, so source x 10 becomes 5. A dpi of zero or less counts as 96.
  float toDips = 96 / (image.dpi() > 0 ? image.dpi() : 96);
  // A source with no width or no height means the whole bitmap, passed to D2D as a null source
  // rectangle.
  bool whole = source.width <= 0 || source.height <= 0;
  D2D1_RECT_F from = ToD2D(Rect{source.x * toDips, source.y * toDips, source.width * toDips, source.height * toDips});
  static constexpr D2D1_INTERPOLATION_MODE kModes[] = {D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                                                       D2D1_INTERPOLATION_MODE_LINEAR,
                                                       D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC};
  D2D1_RECT_F to = ToD2D(destination);
  // Quality is clamped into the three interpolation modes.
  context_->DrawBitmap(bitmap, &to, opacity, kModes[std::clamp(int(quality), 0, 2)], whole ? nullptr : &from, nullptr);
}

void D2DCanvas::PushClip(Rect rect) {
  // The clip is aliased, so its edges cover whole pixels and do not blend.
  context_->PushAxisAlignedClip(ToD2D(rect), D2D1_ANTIALIAS_MODE_ALIASED);
  layers_.push_back(LayerKind::AxisClip);
}

// The rounded mask sits inside an axis-aligned clip of the same rectangle: the
// same result where layers work, and still a clip where they are ignored (Wine).
void D2DCanvas::PushRoundedClip(Rect rect, float radius) {
  float r = LimitRadius(rect, radius);
  ComPtr<ID2D1Factory> factory;
  context_->GetFactory(&factory);
  ComPtr<ID2D1RoundedRectangleGeometry> geometry;
  ComPtr<ID2D1Layer> layer;
  if (FAILED(factory->CreateRoundedRectangleGeometry({ToD2D(rect), r, r}, &geometry)) ||
      FAILED(context_->CreateLayer(nullptr, &layer))) {
    // If the mask or the layer cannot be created, a plain rectangular clip stands in and is
    // recorded as AxisClip, so the matching PopClip stays balanced.
    return PushClip(rect);
  }
  // The axis clip is pushed before the layer because PopLayer undoes them in reverse: first the
  // layer, then the clip.
  context_->PushAxisAlignedClip(ToD2D(rect), D2D1_ANTIALIAS_MODE_ALIASED);
  D2D1_LAYER_PARAMETERS params = {D2D1::InfiniteRect(),   geometry.Get(), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                  D2D1::IdentityMatrix(), 1.0f,           nullptr,
                                  D2D1_LAYER_OPTIONS_NONE};
  context_->PushLayer(params, layer.Get());
  layers_.push_back(LayerKind::RoundedClip);
}

void D2DCanvas::PushOpacity(float opacity) {
  ComPtr<ID2D1Layer> layer;
  // On failure nothing is pushed and nothing is recorded.
  if (FAILED(context_->CreateLayer(nullptr, &layer))) return;
  D2D1_LAYER_PARAMETERS params = {D2D1::InfiniteRect(),   nullptr, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                  D2D1::IdentityMatrix(), opacity, nullptr,
                                  D2D1_LAYER_OPTIONS_NONE};
  context_->PushLayer(params, layer.Get());
  layers_.push_back(LayerKind::Opacity);
}

// AxisClip pops only a clip, Opacity pops only a layer, and RoundedClip pops the layer and then
// its clip. The stack must not be empty.
void D2DCanvas::PopLayer() {
  LayerKind kind = layers_.back();
  layers_.pop_back();
  if (kind != LayerKind::AxisClip) context_->PopLayer();
  if (kind != LayerKind::Opacity) context_->PopAxisAlignedClip();
}

void D2DCanvas::PopClip() {
  // Pops the innermost entry whatever its kind; an empty stack is ignored.
  if (!layers_.empty()) PopLayer();
}

void D2DCanvas::PopOpacity() {
  // Pops only when the innermost entry is an opacity layer. The pixel test relies on this leaving
  // a clip in place.
  if (!layers_.empty() && layers_.back() == LayerKind::Opacity) PopLayer();
}

void D2DCanvas::PushTransform(const Matrix& m) {
  // The previous transform and translation are saved together, so PopTransform restores both.
  savedTransforms_.push_back(transform_);
  savedTranslations_.push_back(translation_);
  // The new matrix acts before the transforms already pushed, making it the innermost one.
  transform_ = m * transform_;
  // Only the dx and dy of each pushed matrix are summed, for snapping. A pushed translation of
  // (0.4, 0) gives (0.4, 0).
  translation_ = translation_ + Point{m.dx, m.dy};
  ApplyTransform();
}

void D2DCanvas::PopTransform() {
  // A pop with nothing pushed is ignored.
  if (savedTransforms_.empty()) return;
  transform_ = savedTransforms_.back();
  translation_ = savedTranslations_.back();
  savedTransforms_.pop_back();
  savedTranslations_.pop_back();
  ApplyTransform();
}

// Snaps using the device scale and the summed translation. The pixel test checks this equals
// SnapRectToPixels(rect, scale, {0.4, 0}) under a translation of 0.4.
Rect D2DCanvas::SnapToPixels(Rect rect) const { return SnapRectToPixels(rect, scale_, translation_); }

}  // namespace Corvan::Widget
