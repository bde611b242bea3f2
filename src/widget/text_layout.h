// TextLayout: a laid-out paragraph, the text-format cache and text measuring.
//
// A TextLayout is a shared handle: copies share one layout. An empty layout (no
// engine, or the engine failed) answers every query with zero. The engine is
// installed process-wide with SetTextEngine; installing one drops the format cache.
// UI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "widget/canvas.h"
#include "widget/text_engine.h"

namespace Corvan::Widget {

// Layout lengths at or beyond this are treated as unbounded by the engines.
constexpr float kUnboundedLayoutLength = 1000000;

class TextLayout {
 public:
  TextLayout() = default;
  static TextLayout Create(std::u16string_view text, const FontSpec& font, Size maxSize, const TextStyle& style);

  bool Empty() const { return !impl_; }
  // A trimmed, non-wrapping layout whose text is wider than a finite maximum width
  // reports that maximum.
  Corvan::Widget::Size Size() const;
  int32_t LineCount() const;
  TextHit HitTestPoint(float x, float y) const;
  CaretPlace CaretPosition(uint32_t position, bool trailing) const;
  std::vector<Rect> RangeRects(uint32_t start, uint32_t length) const;
  void SetMaxSize(float width, float height);
  void SetUnderline(uint32_t start, uint32_t length, bool on);

  const TextStyle& style() const;
  // Width before trimming was applied; equal to Size().width when not trimmed.
  float NaturalWidth() const;
  bool Trimmed() const;
  // For the canvas backend that draws it; null for an empty layout.
  IEngineTextLayout* EngineLayout() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// The size of `text` laid out at `maxWidth` with unbounded height.
Size MeasureText(std::u16string_view text, const FontSpec& font, float maxWidth, const TextStyle& style);

// Installs the engine used by every later layout and format; null removes it.
void SetTextEngine(std::shared_ptr<ITextEngine> engine);
ITextEngine* CurrentTextEngine();
std::shared_ptr<ITextEngine> SharedTextEngine();

// Installs an engine for its lifetime and restores the previous one afterwards
// (each installation starts a fresh format cache).
class ScopedTextEngine {
 public:
  explicit ScopedTextEngine(std::shared_ptr<ITextEngine> engine);
  ~ScopedTextEngine();
  ScopedTextEngine(const ScopedTextEngine&) = delete;
  ScopedTextEngine& operator=(const ScopedTextEngine&) = delete;

 private:
  std::shared_ptr<ITextEngine> previous_;
};

// The cached format for `font` in the current text locale; null without an engine
// or when the engine cannot make it. Failures are not cached.
std::shared_ptr<TextFormat> TextFormatFor(const FontSpec& font);
// The icon font at `size`, weight 400.
std::shared_ptr<TextFormat> IconFormat(float size);
// Requests to the format cache since the engine was installed.
struct TextFormatCacheStats {
  uint64_t hits = 0;
  uint64_t misses = 0;
};
TextFormatCacheStats FormatCacheStats();
// The cache key: family|size with two decimals|weight|italic 1 or 0|locale.
std::u16string TextFormatKey(const TextFormatDesc& desc);
// The locale of text formats: that of the toolkit UI language, else the user's.
std::u16string CurrentTextLocale();

}  // namespace Corvan::Widget
