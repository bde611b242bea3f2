/*
 * Builds text layouts and text formats on top of one process-wide text engine. Services holds that
 * engine, a map from TextFormatKey strings to formats, and hit and miss counters; SetTextEngine
 * replaces all three together. TextLayout::Create resolves a format through TextFormatFor and
 * CachedFormat, asks the engine for a layout with lengths clamped by Bounded, applies the style
 * and records the natural width. The other TextLayout methods forward to the engine layout, or
 * answer with zero values when impl_ is null. ScopedTextEngine installs an engine and puts the
 * earlier one back when destroyed.
 */
#include "widget/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "widget/toolkit_text.h"

namespace Corvan::Widget {

namespace {

struct TextServices {
  std::shared_ptr<ITextEngine> engine;
  // Keyed by TextFormatKey, so descriptions whose sizes agree to two decimals share one entry.
  std::map<std::u16string, std::shared_ptr<TextFormat>> formats;
  TextFormatCacheStats stats;
};

TextServices& Services() {
  static TextServices services;
  return services;
}

// The length handed to the engine: the maximum when finite and not too large.
float Bounded(float length) {
  // The negated comparison also catches NaN, since NaN < limit is false: NaN, infinity and 2e6 all
  // become 1000000, and negative lengths become 0.
  if (!(length < kUnboundedLayoutLength)) return kUnboundedLayoutLength;
  return std::max(0.0f, length);
}

bool IsFinite(float v) { return std::isfinite(v); }

void AppendAscii(std::u16string& out, const char* s) {
  for (; *s; ++s) out.push_back(char16_t(*s));
}

// Only formats that were made are stored, so a failure is retried on the next request and counts
// as another miss. Callers check for an engine first, since s.engine is dereferenced.
std::shared_ptr<TextFormat> CachedFormat(TextFormatDesc desc) {
  TextServices& s = Services();
  std::u16string key = TextFormatKey(desc);
  auto it = s.formats.find(key);
  if (it != s.formats.end()) {
    ++s.stats.hits;
    return it->second;
  }
  ++s.stats.misses;
  auto format = s.engine->CreateTextFormat(desc);
  if (format) s.formats.emplace(std::move(key), format);
  return format;
}

}  // namespace

// maxSize keeps the caller's size before Bounded, which Size() compares with naturalWidth, the
// width measured before any narrowing.
struct TextLayout::Impl {
  std::unique_ptr<IEngineTextLayout> layout;
  TextStyle style;
  Corvan::Widget::Size maxSize;
  float naturalWidth = 0;
  bool trimmed = false;
};

TextLayout TextLayout::Create(std::u16string_view text, const FontSpec& font, Corvan::Widget::Size maxSize,
                              const TextStyle& style) {
  TextLayout result;
  auto format = TextFormatFor(font);
  // No engine, or a format the engine cannot make, leaves the layout empty.
  if (!format) return result;
  bool noWrap = style.wrapping == TextWrapping::NoWrap;
  bool trimming = style.trimming != TextTrimming::None;
  // A non-wrapping trimmed layout is measured unbounded first, then narrowed below.
  float width = trimming && noWrap ? kUnboundedLayoutLength : Bounded(maxSize.width);
  auto layout = Services().engine->CreateLayout(text, *format, width, Bounded(maxSize.height));
  if (!layout) return result;
  layout->SetTextAlignment(style.alignment);
  layout->SetParagraphAlignment(style.paragraph);
  layout->SetWrapping(style.wrapping);

  auto impl = std::make_shared<Impl>();
  impl->style = style;
  impl->maxSize = maxSize;
  if (trimming) {
    // WordEllipsis gives word granularity and every other trimming gives character; the ellipsis
    // is on for all of them except Character.
    auto granularity =
        style.trimming == TextTrimming::WordEllipsis ? TrimGranularity::Word : TrimGranularity::Character;
    layout->SetTrimming(granularity, style.trimming != TextTrimming::Character);
    if (noWrap) {
      // Measured while the width is still 1000000; e.g. ten 5-DIP characters give 50, and only
      // then is the width narrowed to the maximum, say 32.
      impl->naturalWidth = layout->Metrics().width;
      layout->SetMaxWidth(Bounded(maxSize.width));
    }
    impl->trimmed = true;
  }
  // All other layouts are measured once, at the requested width, after every setting is applied.
  if (!trimming || !noWrap) impl->naturalWidth = layout->Metrics().width;
  impl->layout = std::move(layout);
  result.impl_ = std::move(impl);
  return result;
}

Corvan::Widget::Size TextLayout::Size() const {
  if (!impl_) return {};
  TextMetrics m = impl_->layout->Metrics();
  float width = m.width;
  // Engines differ in what they measure once the ellipsis is in: the text's
  // whole width or just what is left. Either way the line fills the maximum.
  if (impl_->trimmed && impl_->style.wrapping == TextWrapping::NoWrap && IsFinite(impl_->maxSize.width) &&
      impl_->naturalWidth > impl_->maxSize.width) {
    // E.g. a natural width of 50 with a maximum of 32 reports 32, whatever the engine measures.
    width = impl_->maxSize.width;
  }
  return {width, m.height};
}

int32_t TextLayout::LineCount() const { return impl_ ? impl_->layout->Metrics().lineCount : 0; }

TextHit TextLayout::HitTestPoint(float x, float y) const {
  return impl_ ? impl_->layout->HitTestPoint(x, y) : TextHit{};
}

CaretPlace TextLayout::CaretPosition(uint32_t position, bool trailing) const {
  return impl_ ? impl_->layout->CaretPosition(position, trailing) : CaretPlace{};
}

std::vector<Rect> TextLayout::RangeRects(uint32_t start, uint32_t length) const {
  return impl_ ? impl_->layout->RangeRects(start, length) : std::vector<Rect>{};
}

// The raw size is stored for Size()'s comparison; naturalWidth is not measured again.
void TextLayout::SetMaxSize(float width, float height) {
  if (!impl_) return;
  impl_->maxSize = {width, height};
  impl_->layout->SetMaxWidth(Bounded(width));
  impl_->layout->SetMaxHeight(Bounded(height));
}

void TextLayout::SetUnderline(uint32_t start, uint32_t length, bool on) {
  if (impl_) impl_->layout->SetUnderline(start, length, on);
}

const TextStyle& TextLayout::style() const {
  // A static default lets an empty layout still return a reference.
  static const TextStyle kNone;
  return impl_ ? impl_->style : kNone;
}

float TextLayout::NaturalWidth() const { return impl_ ? impl_->naturalWidth : 0; }
bool TextLayout::Trimmed() const { return impl_ && impl_->trimmed; }
IEngineTextLayout* TextLayout::EngineLayout() const { return impl_ ? impl_->layout.get() : nullptr; }

Size MeasureText(std::u16string_view text, const FontSpec& font, float maxWidth, const TextStyle& style) {
  // Only the width constrains the text; with no engine the result is {0, 0}.
  return TextLayout::Create(text, font, {maxWidth, INFINITY}, style).Size();
}

void SetTextEngine(std::shared_ptr<ITextEngine> engine) {
  TextServices& s = Services();
  // Cached formats belong to the engine being replaced, so the cache and its counters start again.
  s.formats.clear();
  s.stats = {};
  s.engine = std::move(engine);
}

ITextEngine* CurrentTextEngine() { return Services().engine.get(); }
TextFormatCacheStats FormatCacheStats() { return Services().stats; }
std::shared_ptr<ITextEngine> SharedTextEngine() { return Services().engine; }

// previous_ is taken before installing, and because each install clears the cache, restoring the
// old engine also starts a fresh one.
ScopedTextEngine::ScopedTextEngine(std::shared_ptr<ITextEngine> engine) : previous_(SharedTextEngine()) {
  SetTextEngine(std::move(engine));
}

ScopedTextEngine::~ScopedTextEngine() { SetTextEngine(std::move(previous_)); }

std::shared_ptr<TextFormat> TextFormatFor(const FontSpec& font) {
  ITextEngine* engine = CurrentTextEngine();
  if (!engine) return nullptr;
  // An empty family becomes the engine's UI family before keying, so "" and that family's name
  // share one cache entry.
  std::u16string family = font.family.empty() ? engine->UiFontFamily() : font.family;
  return CachedFormat({std::move(family), font.size, font.weight, font.italic, CurrentTextLocale()});
}

std::shared_ptr<TextFormat> IconFormat(float size) {
  ITextEngine* engine = CurrentTextEngine();
  if (!engine) return nullptr;
  return CachedFormat({engine->IconFontFamily(), size, 400, false, CurrentTextLocale()});
}

std::u16string TextFormatKey(const TextFormatDesc& desc) {
  char number[64];
  std::u16string key = desc.family;
  // %.2f rounds the size, so 14.001 and 14.004 both give "14.00"; the locale follows the last bar.
  std::snprintf(number, sizeof number, "|%.2f|%d|%d|", double(desc.size), int(desc.weight), desc.italic ? 1 : 0);
  AppendAscii(key, number);
  key += desc.locale;
  return key;
}

std::u16string CurrentTextLocale() {
  ITextEngine* engine = CurrentTextEngine();
  // Without an engine the user locale handed on is empty.
  return TextLocaleName(CurrentUiLanguage(), engine ? engine->UserLocaleName() : std::u16string());
}

}  // namespace Corvan::Widget
