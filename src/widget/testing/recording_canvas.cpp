/*
 * Records each Canvas call as a CanvasCall and draws nothing. Record stamps every call with the
 * current transform, a copy of the layer stack and the product of its opacities. The push and pop
 * methods keep that state and count pops that have nothing to match. Draws and CallsOf filter the
 * recorded list for tests, and TargetOrigin maps a call's reference point through its stamped
 * transform.
 */
#include "widget/testing/recording_canvas.h"

#include "widget/testing/fake_text_engine.h"

namespace Corvan::Widget::Testing {

Point CanvasCall::TargetOrigin() const {
  // Lines, text and ellipses keep their point in `from`; every other op uses the top-left corner
  // of `rect`.
  bool pointBased = op == CanvasOp::DrawLine || op == CanvasOp::DrawLineStyled || op == CanvasOp::DrawTextLayout ||
                    op == CanvasOp::FillEllipse || op == CanvasOp::StrokeEllipse;
  return transform.Apply(pointBased ? from : Point{rect.x, rect.y});
}

CanvasCall& RecordingCanvas::Record(CanvasOp op) {
  // The returned reference is valid only until the next call is recorded, since emplace_back may
  // move the vector; each caller fills it at once.
  CanvasCall& c = calls_.emplace_back();
  c.op = op;
  c.transform = transform_;
  c.layers = layers_;
  for (const Layer& l : layers_) {
    // Nested opacities multiply: 0.5 inside 0.4 records 0.2, and clip layers leave the value
    // unchanged.
    if (l.kind == LayerKind::Opacity) c.opacity *= l.value;
  }
  return c;
}

void RecordingCanvas::Clear(Color color) { Record(CanvasOp::Clear).color = color; }

void RecordingCanvas::FillRectGradient(Rect rect, const Gradient& gradient) {
  CanvasCall& c = Record(CanvasOp::FillRectGradient);
  c.rect = rect;
  c.gradient = gradient;
}

void RecordingCanvas::FillRect(Rect rect, Color color) {
  CanvasCall& c = Record(CanvasOp::FillRect);
  c.rect = rect;
  c.color = color;
}

void RecordingCanvas::StrokeRectStyled(Rect rect, Color color, const StrokeStyle& style) {
  CanvasCall& c = Record(CanvasOp::StrokeRectStyled);
  c.rect = rect;
  c.color = color;
  c.style = style;
  c.width = style.width;
}

void RecordingCanvas::StrokeRect(Rect rect, Color color, float width) {
  CanvasCall& c = Record(CanvasOp::StrokeRect);
  c.rect = rect;
  c.color = color;
  c.width = width;
}

void RecordingCanvas::FillRoundedRect(Rect rect, float radius, Color color) {
  CanvasCall& c = Record(CanvasOp::FillRoundedRect);
  c.rect = rect;
  c.radius = radius;
  c.color = color;
}

void RecordingCanvas::StrokeRoundedRect(Rect rect, float radius, Color color, float width) {
  CanvasCall& c = Record(CanvasOp::StrokeRoundedRect);
  c.rect = rect;
  c.radius = radius;
  c.color = color;
  c.width = width;
}

void RecordingCanvas::FillEllipse(Point center, float radiusX, float radiusY, Color color) {
  CanvasCall& c = Record(CanvasOp::FillEllipse);
  c.from = center;
  c.radii = {radiusX, radiusY};
  c.color = color;
}

void RecordingCanvas::StrokeEllipse(Point center, float radiusX, float radiusY, Color color, float width) {
  CanvasCall& c = Record(CanvasOp::StrokeEllipse);
  c.from = center;
  c.radii = {radiusX, radiusY};
  c.color = color;
  c.width = width;
}

void RecordingCanvas::DrawLineStyled(Point from, Point to, Color color, const StrokeStyle& style) {
  CanvasCall& c = Record(CanvasOp::DrawLineStyled);
  c.from = from;
  c.to = to;
  c.color = color;
  c.style = style;
  c.width = style.width;
}

void RecordingCanvas::DrawLine(Point from, Point to, Color color, float width) {
  CanvasCall& c = Record(CanvasOp::DrawLine);
  c.from = from;
  c.to = to;
  c.color = color;
  c.width = width;
}

void RecordingCanvas::FillPathGradient(const PathSpec& path, const Gradient& gradient) {
  CanvasCall& c = Record(CanvasOp::FillPathGradient);
  c.path = path;
  c.gradient = gradient;
}

void RecordingCanvas::FillPath(const PathSpec& path, Color color) {
  CanvasCall& c = Record(CanvasOp::FillPath);
  c.path = path;
  c.color = color;
}

void RecordingCanvas::StrokePath(const PathSpec& path, Color color, const StrokeStyle& style) {
  CanvasCall& c = Record(CanvasOp::StrokePath);
  c.path = path;
  c.color = color;
  c.style = style;
  c.width = style.width;
}

void RecordingCanvas::DrawTextLayout(const TextLayout& layout, Point origin, Color color) {
  // An empty layout records no call at all.
  if (layout.Empty()) return;
  CanvasCall& c = Record(CanvasOp::DrawTextLayout);
  c.from = origin;
  c.color = color;
  Size size = layout.Size();
  c.rect = {origin.x, origin.y, size.width, size.height};
  // Only layouts from the fake text engine carry text; any other layout leaves `text` empty.
  if (auto* fake = dynamic_cast<FakeTextLayout*>(layout.EngineLayout())) c.text = fake->text();
}

void RecordingCanvas::DrawIcon(char32_t codePoint, Rect rect, float size, Color color) {
  CanvasCall& c = Record(CanvasOp::DrawIcon);
  c.codePoint = codePoint;
  c.rect = rect;
  c.width = size;
  c.color = color;
}

void RecordingCanvas::DrawImage(const PixelImage& image, Rect source, Rect destination, float opacity,
                                ImageQuality quality) {
  if (image.Empty()) return;
  CanvasCall& c = Record(CanvasOp::DrawImage);
  c.source = source;
  c.rect = destination;
  // The image itself is not kept; only its source, destination, opacity (in `width`) and quality
  // are recorded.
  c.width = opacity;
  c.quality = quality;
}

void RecordingCanvas::PushClip(Rect rect) {
  // The layer is pushed before recording, so the PushClip call's own layer list already holds it.
  layers_.push_back({LayerKind::Clip, rect, 0, transform_});
  Record(CanvasOp::PushClip).rect = rect;
}

void RecordingCanvas::PushRoundedClip(Rect rect, float radius) {
  // The layer keeps the radius after LimitRadius, while the call records the radius as given.
  layers_.push_back({LayerKind::RoundedClip, rect, LimitRadius(rect, radius), transform_});
  CanvasCall& c = Record(CanvasOp::PushRoundedClip);
  c.rect = rect;
  c.radius = radius;
}

// Pops the innermost layer of any kind, as a layer-stack backend does.
void RecordingCanvas::PopClip() {
  if (layers_.empty()) {
    ++unmatchedPops_;
  } else {
    layers_.pop_back();
  }
  // The call is recorded after the pop, so it shows the stack outside the clip; a pop on an empty
  // stack still records a call.
  Record(CanvasOp::PopClip);
}

void RecordingCanvas::PushTransform(const Matrix& m) {
  savedTransforms_.push_back(transform_);
  savedTranslations_.push_back(translation_);
  // The new matrix is combined with the one in force in the order Matrix's operator* defines; both
  // values were saved first, so PopTransform restores them exactly.
  transform_ = m * transform_;
  // translation_ adds up only the translation parts, and SnapToPixels uses it with scale_ as its
  // offset.
  translation_ = translation_ + Point{m.dx, m.dy};
  Record(CanvasOp::PushTransform).matrix = m;
}

void RecordingCanvas::PopTransform() {
  if (savedTransforms_.empty()) {
    ++unmatchedPops_;
  } else {
    transform_ = savedTransforms_.back();
    translation_ = savedTranslations_.back();
    savedTransforms_.pop_back();
    savedTranslations_.pop_back();
  }
  Record(CanvasOp::PopTransform);
}

void RecordingCanvas::PushOpacity(float opacity) {
  layers_.push_back({LayerKind::Opacity, {}, opacity, transform_});
  Record(CanvasOp::PushOpacity).width = opacity;
}

void RecordingCanvas::PopOpacity() {
  // Only an opacity layer on top is popped; when a clip is on top it stays in place and the pop
  // counts as unmatched.
  if (!layers_.empty() && layers_.back().kind == LayerKind::Opacity) {
    layers_.pop_back();
  } else {
    ++unmatchedPops_;
  }
  Record(CanvasOp::PopOpacity);
}

Rect RecordingCanvas::SnapToPixels(Rect rect) const { return SnapRectToPixels(rect, scale_, translation_); }

std::vector<CanvasCall> RecordingCanvas::Draws() const {
  std::vector<CanvasCall> draws;
  for (const CanvasCall& c : calls_) {
    // This relies on the enum order: every drawing op comes before PushClip, and every push and
    // pop comes after it.
    if (c.op < CanvasOp::PushClip) draws.push_back(c);
  }
  return draws;
}

std::vector<CanvasCall> RecordingCanvas::CallsOf(CanvasOp op) const {
  std::vector<CanvasCall> found;
  for (const CanvasCall& c : calls_) {
    // Copies are returned, so later recording does not change them.
    if (c.op == op) found.push_back(c);
  }
  return found;
}

}  // namespace Corvan::Widget::Testing
