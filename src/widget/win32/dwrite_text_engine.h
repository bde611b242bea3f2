// DWriteTextEngine: the toolkit's text engine on DirectWrite. Formats come from
// the system font collection with the locale the toolkit chose (DirectWrite picks
// fallback fonts by it, so Korean and Japanese text is drawn with the fonts of
// the UI language); layouts are DirectWrite text layouts that D2DCanvas draws.
// Where the system's hit testing is missing (Wine), carets, hit tests and range
// rectangles come from the layout's line and cluster metrics instead.
// Needs only the factories of the GraphicsDevice, not a display. UI thread only.
#pragma once

#include <dwrite.h>
#include <wrl/client.h>

#include <memory>
#include <optional>

#include "widget/text_engine.h"
#include "widget/win32/text_geometry.h"

namespace Corvan::Widget {

class DWriteTextFormat : public TextFormat {
 public:
  DWriteTextFormat(TextFormatDesc desc, Microsoft::WRL::ComPtr<IDWriteTextFormat> format)
      : TextFormat(std::move(desc)), format_(std::move(format)) {}
  IDWriteTextFormat* Get() const { return format_.Get(); }

 private:
  Microsoft::WRL::ComPtr<IDWriteTextFormat> format_;
};

class DWriteTextLayout : public IEngineTextLayout {
 public:
  DWriteTextLayout(Microsoft::WRL::ComPtr<IDWriteTextLayout> layout, Microsoft::WRL::ComPtr<IDWriteTextFormat> format)
      : layout_(std::move(layout)), format_(std::move(format)) {}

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

  IDWriteTextLayout* Get() const { return layout_.Get(); }

 private:
  const Detail::TextGeometry& Geometry();

  Microsoft::WRL::ComPtr<IDWriteTextLayout> layout_;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> format_;  // for the ellipsis sign
  Microsoft::WRL::ComPtr<IDWriteInlineObject> ellipsis_;
  TextAlignment alignment_ = TextAlignment::Leading;
  ParagraphAlignment paragraph_ = ParagraphAlignment::Top;
  std::optional<Detail::TextGeometry> geometry_;  // dropped by every change
};

class DWriteTextEngine : public ITextEngine {
 public:
  std::shared_ptr<TextFormat> CreateTextFormat(const TextFormatDesc& desc) override;
  std::unique_ptr<IEngineTextLayout> CreateLayout(std::u16string_view text, const TextFormat& format, float width,
                                                  float height) override;
  std::u16string UiFontFamily() override;
  std::u16string IconFontFamily() override;
  std::u16string UserLocaleName() override;
};

}  // namespace Corvan::Widget
