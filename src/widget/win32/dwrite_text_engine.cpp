/*
 * Implements the toolkit's text engine on DirectWrite. DWriteTextEngine makes formats and layouts
 * through the GraphicsDevice's DirectWrite factory. Each DWriteTextLayout forwards its setters to
 * the IDWriteTextLayout and drops a cached TextGeometry. Hit tests, carets and range rectangles
 * first ask DirectWrite; when that fails or reports E_NOTIMPL, they use the TextGeometry, which is
 * built lazily from the layout's line and cluster metrics.
 */
#include "widget/win32/dwrite_text_engine.h"

#include "widget/win32/graphics_device.h"
#include "widget/win32/win32_util.h"

namespace Corvan::Widget {

using Detail::Wide;

void DWriteTextLayout::SetTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  geometry_.reset();
  // The table is indexed by the enum's value, so its order must follow TextAlignment; a value
  // outside 0 to 3 falls back to leading.
  static constexpr DWRITE_TEXT_ALIGNMENT kMap[] = {DWRITE_TEXT_ALIGNMENT_LEADING, DWRITE_TEXT_ALIGNMENT_CENTER,
                                                   DWRITE_TEXT_ALIGNMENT_TRAILING, DWRITE_TEXT_ALIGNMENT_JUSTIFIED};
  int i = int(alignment);
  layout_->SetTextAlignment(i >= 0 && i < 4 ? kMap[i] : DWRITE_TEXT_ALIGNMENT_LEADING);
}

void DWriteTextLayout::SetParagraphAlignment(ParagraphAlignment alignment) {
  paragraph_ = alignment;
  geometry_.reset();
  // Indexed by ParagraphAlignment's value; a value outside 0 to 2 falls back to near.
  static constexpr DWRITE_PARAGRAPH_ALIGNMENT kMap[] = {DWRITE_PARAGRAPH_ALIGNMENT_NEAR,
                                                        DWRITE_PARAGRAPH_ALIGNMENT_CENTER,
                                                        DWRITE_PARAGRAPH_ALIGNMENT_FAR};
  int i = int(alignment);
  layout_->SetParagraphAlignment(i >= 0 && i < 3 ? kMap[i] : DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
}

// Wrapping at word boundaries keeps long words whole (they overflow); the
// breaking mode splits them where they do not fit.
void DWriteTextLayout::SetWrapping(TextWrapping wrapping) {
  geometry_.reset();
  constexpr auto kWholeWord = DWRITE_WORD_WRAPPING(2);  // DirectWrite 1.2 and later
  switch (wrapping) {
    case TextWrapping::NoWrap: layout_->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP); break;
    case TextWrapping::Wrap:
      // If DirectWrite rejects kWholeWord, plain DWRITE_WORD_WRAPPING_WRAP is used instead.
      if (FAILED(layout_->SetWordWrapping(kWholeWord))) layout_->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP);
      break;
    case TextWrapping::WrapBreakWords: layout_->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP); break;
  }
}

void DWriteTextLayout::SetTrimming(TrimGranularity granularity, bool ellipsis) {
  DWRITE_TRIMMING trimming = {};
  trimming.granularity = granularity == TrimGranularity::Word        ? DWRITE_TRIMMING_GRANULARITY_WORD
                         : granularity == TrimGranularity::Character ? DWRITE_TRIMMING_GRANULARITY_CHARACTER
                                                                     : DWRITE_TRIMMING_GRANULARITY_NONE;
  geometry_.reset();
  // Any earlier ellipsis sign is dropped first, so turning the ellipsis off or setting granularity
  // None leaves no sign.
  ellipsis_.Reset();
  if (ellipsis && granularity != TrimGranularity::None) {
    // The sign is made from the layout's format. If it cannot be made, ellipsis_ stays null and
    // trimming applies without a sign.
    GraphicsDevice::Instance().DWriteFactory()->CreateEllipsisTrimmingSign(format_.Get(), &ellipsis_);
  }
  layout_->SetTrimming(&trimming, ellipsis_.Get());
}

void DWriteTextLayout::SetMaxWidth(float width) {
  geometry_.reset();
  layout_->SetMaxWidth(width);
}

void DWriteTextLayout::SetMaxHeight(float height) {
  geometry_.reset();
  layout_->SetMaxHeight(height);
}

void DWriteTextLayout::SetUnderline(uint32_t start, uint32_t length, bool on) {
  // Underlines are applied straight to the layout and leave the cached geometry in place.
  layout_->SetUnderline(on, {start, length});
}

TextMetrics DWriteTextLayout::Metrics() {
  DWRITE_TEXT_METRICS m = {};
  // A failing query gives default metrics rather than an error.
  if (FAILED(layout_->GetMetrics(&m))) return {};
  return {m.width, m.height, int32_t(m.lineCount)};
}

TextHit DWriteTextLayout::HitTestPoint(float x, float y) {
  BOOL trailing = FALSE;
  BOOL inside = FALSE;
  DWRITE_HIT_TEST_METRICS m = {};
  if (FAILED(layout_->HitTestPoint(x, y, &trailing, &inside, &m))) return Geometry().HitTestPoint(x, y);
  // Reports the text position of the hit cluster, whether the point fell on its trailing half, and
  // whether it lay inside the text.
  return {m.textPosition, trailing != FALSE, inside != FALSE};
}

CaretPlace DWriteTextLayout::CaretPosition(uint32_t position, bool trailing) {
  float x = 0;
  float y = 0;
  DWRITE_HIT_TEST_METRICS m = {};
  if (FAILED(layout_->HitTestTextPosition(position, trailing, &x, &y, &m))) {
    return Geometry().CaretPosition(position, trailing);
  }
  // x comes from the caret query; the top and height come from the metrics of the cluster at that
  // position.
  return {x, m.top, m.height};
}

std::vector<Rect> DWriteTextLayout::RangeRects(uint32_t start, uint32_t length) {
  UINT32 count = 0;
  // The first call passes no buffer only to learn how many rectangles the range needs.
  HRESULT hr = layout_->HitTestTextRange(start, length, 0, 0, nullptr, 0, &count);
  // E_NOTIMPL means the system has no range hit testing, so the rectangles are derived from the
  // cached geometry instead.
  if (hr == E_NOTIMPL) return Geometry().RangeRects(start, length);
  // An empty range, or one with nothing to show, gives no rectangles.
  if (count == 0) return {};
  std::vector<DWRITE_HIT_TEST_METRICS> metrics(count);
  // The count is passed back in, so the second call fills exactly the buffer sized by the first.
  if (FAILED(layout_->HitTestTextRange(start, length, 0, 0, metrics.data(), count, &count))) return {};
  std::vector<Rect> rects;
  for (UINT32 i = 0; i < count; ++i) {
    rects.push_back({metrics[i].left, metrics[i].top, metrics[i].width, metrics[i].height});
  }
  return rects;
}

const Detail::TextGeometry& DWriteTextLayout::Geometry() {
  // The geometry is reused until a setter resets it.
  if (geometry_) return *geometry_;
  std::vector<Detail::LineInfo> lines;
  std::vector<Detail::ClusterInfo> clusters;
  UINT32 count = 0;
  // This and the cluster query below use the same two-call pattern: first learn the count, then
  // fill a buffer of that size. A count of 0 leaves the list empty.
  layout_->GetLineMetrics(nullptr, 0, &count);
  std::vector<DWRITE_LINE_METRICS> lineMetrics(count);
  if (count && SUCCEEDED(layout_->GetLineMetrics(lineMetrics.data(), count, &count))) {
    // Each line keeps only its length in characters and its height.
    for (const DWRITE_LINE_METRICS& l : lineMetrics) lines.push_back({l.length, l.height});
  }
  count = 0;
  layout_->GetClusterMetrics(nullptr, 0, &count);
  std::vector<DWRITE_CLUSTER_METRICS> clusterMetrics(count);
  if (count && SUCCEEDED(layout_->GetClusterMetrics(clusterMetrics.data(), count, &count))) {
    for (const DWRITE_CLUSTER_METRICS& c : clusterMetrics) {
      clusters.push_back({c.length, c.width, c.isWhitespace != 0, c.isNewline != 0});
    }
  }
  // The geometry gets the layout's current limits and alignments, so its fallback answers match
  // the layout's settings.
  geometry_.emplace(lines, clusters, layout_->GetMaxWidth(), layout_->GetMaxHeight(), alignment_, paragraph_);
  return *geometry_;
}

std::shared_ptr<TextFormat> DWriteTextEngine::CreateTextFormat(const TextFormatDesc& desc) {
  GraphicsDevice& device = GraphicsDevice::Instance();
  // Without DirectWrite factories no format can be made and the caller gets null.
  if (!device.EnsureFactories()) return nullptr;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
  // The null collection selects the system font collection; the weight is passed through as its
  // numeric value, and the locale guides DirectWrite's font fallback.
  HRESULT hr =
      device.DWriteFactory()->CreateTextFormat(Wide(desc.family), nullptr, DWRITE_FONT_WEIGHT(desc.weight),
                                               desc.italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
                                               DWRITE_FONT_STRETCH_NORMAL, desc.size, Wide(desc.locale), &format);
  if (FAILED(hr)) return nullptr;
  return std::make_shared<DWriteTextFormat>(desc, std::move(format));
}

std::unique_ptr<IEngineTextLayout> DWriteTextEngine::CreateLayout(std::u16string_view text, const TextFormat& format,
                                                                  float width, float height) {
  // A format from another engine fails the cast, and the caller gets a null layout.
  auto* dwrite = dynamic_cast<const DWriteTextFormat*>(&format);
  GraphicsDevice& device = GraphicsDevice::Instance();
  if (!dwrite || !device.EnsureFactories()) return nullptr;
  Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
  // char16_t and wchar_t are both 16-bit UTF-16 units on Windows, so the text is passed without
  // conversion.
  HRESULT hr = device.DWriteFactory()->CreateTextLayout(reinterpret_cast<const wchar_t*>(text.data()),
                                                        UINT32(text.size()), dwrite->Get(), width, height, &layout);
  if (FAILED(hr)) return nullptr;
  // The layout keeps its own reference to the format, which SetTrimming later needs to make the
  // ellipsis sign.
  return std::make_unique<DWriteTextLayout>(std::move(layout),
                                            Microsoft::WRL::ComPtr<IDWriteTextFormat>(dwrite->Get()));
}

std::u16string DWriteTextEngine::UiFontFamily() {
  GraphicsDevice& device = GraphicsDevice::Instance();
  // The result of EnsureFactories is ignored; the device's stored family is returned in any case.
  // The two functions below follow the same pattern.
  device.EnsureFactories();
  return device.UiFontFamily();
}

std::u16string DWriteTextEngine::IconFontFamily() {
  GraphicsDevice& device = GraphicsDevice::Instance();
  device.EnsureFactories();
  return device.IconFontFamily();
}

std::u16string DWriteTextEngine::UserLocaleName() {
  GraphicsDevice& device = GraphicsDevice::Instance();
  device.EnsureFactories();
  return device.LocaleName();
}

}  // namespace Corvan::Widget
