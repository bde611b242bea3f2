// ITextEngine: the platform's text shaper behind TextLayout. The toolkit asks it
// for text formats (a resolved font at a size and locale) and for laid-out
// paragraphs, and keeps every rule about sizes, trimming and caching on its own
// side (text_layout.h). DirectWrite implements it on Windows; tests use a
// deterministic engine. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "widget/canvas.h"

namespace Corvan::Widget {

// A fully resolved font: the family is never empty here.
struct TextFormatDesc {
  std::u16string family;
  float size = 14;
  int32_t weight = 400;
  bool italic = false;
  std::u16string locale;
  friend bool operator==(const TextFormatDesc&, const TextFormatDesc&) = default;
};

// A text format made by an engine; engines derive from it to keep their own object.
class TextFormat {
 public:
  explicit TextFormat(TextFormatDesc desc) : desc_(std::move(desc)) {}
  virtual ~TextFormat() = default;
  const TextFormatDesc& desc() const { return desc_; }

 private:
  TextFormatDesc desc_;
};

struct TextMetrics {
  float width = 0;   // widest line, trailing spaces excluded
  float height = 0;  // all lines
  int32_t lineCount = 0;
};

struct TextHit {
  uint32_t position = 0;  // text position (UTF-16 index) of the unit under the point
  bool trailing = false;  // the point lies on the unit's trailing half
  bool inside = false;    // the point lies on the text
};

struct CaretPlace {
  float x = 0;
  float y = 0;
  float height = 0;
};

enum class TrimGranularity : int32_t { None = 0, Character = 1, Word = 2 };

// One laid-out paragraph of the engine.
class IEngineTextLayout {
 public:
  virtual ~IEngineTextLayout() = default;
  virtual void SetTextAlignment(TextAlignment alignment) = 0;
  virtual void SetParagraphAlignment(ParagraphAlignment alignment) = 0;
  virtual void SetWrapping(TextWrapping wrapping) = 0;
  virtual void SetTrimming(TrimGranularity granularity, bool ellipsis) = 0;
  virtual void SetMaxWidth(float width) = 0;
  virtual void SetMaxHeight(float height) = 0;
  virtual void SetUnderline(uint32_t start, uint32_t length, bool on) = 0;
  virtual TextMetrics Metrics() = 0;
  virtual TextHit HitTestPoint(float x, float y) = 0;
  virtual CaretPlace CaretPosition(uint32_t position, bool trailing) = 0;
  // One rectangle per line fragment of the range.
  virtual std::vector<Rect> RangeRects(uint32_t start, uint32_t length) = 0;
};

class ITextEngine {
 public:
  virtual ~ITextEngine() = default;
  // Null when the format cannot be made.
  virtual std::shared_ptr<TextFormat> CreateTextFormat(const TextFormatDesc& desc) = 0;
  // Null on failure. `width` and `height` are finite.
  virtual std::unique_ptr<IEngineTextLayout> CreateLayout(std::u16string_view text, const TextFormat& format,
                                                          float width, float height) = 0;
  virtual std::u16string UiFontFamily() = 0;
  virtual std::u16string IconFontFamily() = 0;
  virtual std::u16string UserLocaleName() = 0;
};

}  // namespace Corvan::Widget
