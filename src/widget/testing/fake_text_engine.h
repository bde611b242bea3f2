// FakeTextEngine: a deterministic text engine for tests. Every character has a
// fixed advance by class (narrow, wide for CJK, Hangul and full-width forms and
// everything beyond the BMP, zero for line breaks), every line the same height,
// all as multiples of the font size. It wraps at spaces (breaking long words only
// when asked), trims lines wider than the layout with an optional one-character
// ellipsis, aligns lines and paragraphs like a real engine, and answers hit tests,
// caret positions and range rectangles from the same geometry. Like the platform
// engine, its metrics report a trimmed line at its untrimmed width.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "widget/text_engine.h"
#include "widget/text_layout.h"

namespace Corvan::Widget::Testing {

// Multiples of the font size.
struct FakeTextMetrics {
  float narrowAdvance = 0.5f;
  float wideAdvance = 1.0f;
  float lineHeight = 1.2f;
};

// The advance of one code point at `fontSize`.
float FakeAdvance(char32_t codePoint, float fontSize, const FakeTextMetrics& metrics = {});

class FakeTextLayout : public IEngineTextLayout {
 public:
  struct Line {
    uint32_t start = 0;  // text positions of the line, without its break
    uint32_t end = 0;
    uint32_t visibleEnd = 0;  // end of what trimming kept
    float width = 0;          // as drawn: trailing spaces excluded, ellipsis included
    float fullWidth = 0;      // before trimming
    bool trimmed = false;
  };
  struct Underline {
    uint32_t start;
    uint32_t length;
  };

  FakeTextLayout(std::u16string text, float fontSize, FakeTextMetrics metrics, float width, float height);

  void SetTextAlignment(TextAlignment alignment) override;
  void SetParagraphAlignment(ParagraphAlignment alignment) override;
  void SetWrapping(TextWrapping wrapping) override;
  void SetTrimming(TrimGranularity granularity, bool ellipsis) override;
  void SetMaxWidth(float width) override;
  void SetMaxHeight(float height) override;
  void SetUnderline(uint32_t start, uint32_t length, bool on) override;
  TextMetrics Metrics() override;
  TextHit HitTestPoint(float x, float y) override;
  CaretPlace CaretPosition(uint32_t position, bool trailing) override;
  std::vector<Rect> RangeRects(uint32_t start, uint32_t length) override;

  const std::u16string& text() const { return text_; }
  float maxWidth() const { return maxWidth_; }
  float maxHeight() const { return maxHeight_; }
  TextWrapping wrapping() const { return wrapping_; }
  TrimGranularity trimming() const { return trimming_; }
  bool ellipsis() const { return ellipsis_; }
  const std::vector<Underline>& underlines() const { return underlines_; }
  const std::vector<Line>& Lines();

 private:
  struct Cluster {
    uint32_t start;
    uint32_t length;
    float advance;
    bool space;
    bool wide;
    bool lineBreak;
  };
  void Relayout();
  void BreakParagraph(size_t first, size_t last);
  void AddLine(size_t first, size_t last);
  void Trim(Line& line, size_t first, size_t last);
  float LineHeight() const { return fontSize_ * metrics_.lineHeight; }
  float LineX(const Line& line) const;
  float TopY();
  float CaretX(size_t lineIndex, uint32_t position);
  size_t LineOf(uint32_t position);

  std::u16string text_;
  float fontSize_;
  FakeTextMetrics metrics_;
  float maxWidth_;
  float maxHeight_;
  TextAlignment alignment_ = TextAlignment::Leading;
  ParagraphAlignment paragraph_ = ParagraphAlignment::Top;
  TextWrapping wrapping_ = TextWrapping::NoWrap;
  TrimGranularity trimming_ = TrimGranularity::None;
  bool ellipsis_ = false;
  std::vector<Underline> underlines_;
  std::vector<Cluster> clusters_;
  std::vector<Line> lines_;
  // The cluster range of each line, parallel to lines_.
  std::vector<std::pair<size_t, size_t>> lineClusters_;
  bool dirty_ = true;
};

class FakeTextEngine : public ITextEngine {
 public:
  std::shared_ptr<TextFormat> CreateTextFormat(const TextFormatDesc& desc) override;
  std::unique_ptr<IEngineTextLayout> CreateLayout(std::u16string_view text, const TextFormat& format, float width,
                                                  float height) override;
  std::u16string UiFontFamily() override { return uiFontFamily; }
  std::u16string IconFontFamily() override { return iconFontFamily; }
  std::u16string UserLocaleName() override { return userLocale; }

  FakeTextMetrics metrics;
  std::u16string uiFontFamily = u"Test Sans";
  std::u16string iconFontFamily = u"Test Icons";
  std::u16string userLocale = u"en-US";
  bool failFormats = false;
  bool failLayouts = false;
  // Every format the engine made, in order.
  std::vector<TextFormatDesc> formatsMade;
  int layoutsMade = 0;
};

// Installs a fresh FakeTextEngine for the object's lifetime and restores the
// previous engine afterwards.
class ScopedFakeTextEngine {
 public:
  ScopedFakeTextEngine();
  ~ScopedFakeTextEngine();
  ScopedFakeTextEngine(const ScopedFakeTextEngine&) = delete;
  ScopedFakeTextEngine& operator=(const ScopedFakeTextEngine&) = delete;
  FakeTextEngine& engine() { return *engine_; }
  FakeTextEngine* operator->() { return engine_.get(); }

 private:
  std::shared_ptr<FakeTextEngine> engine_;
  ScopedTextEngine installed_;
};

}  // namespace Corvan::Widget::Testing
