/*
 * Splits the text once into clusters with fixed advances, then lazily breaks them into lines
 * whenever wrapping, trimming or the width changes. Each line records its text range and widths,
 * and a parallel list holds the clusters it actually draws. Metrics, hit tests, carets and range
 * rectangles all derive from those lines, the alignment offsets and one uniform line height.
 */
#include "widget/testing/fake_text_engine.h"

#include <algorithm>
#include <cmath>

#include "widget/text_layout.h"

namespace Corvan::Widget::Testing {

namespace {

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x10000;
}

bool IsLineBreak(char32_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }
bool IsSpace(char32_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }

float AlignFactor(TextAlignment a) {
  if (a == TextAlignment::Center) return 0.5f;
  if (a == TextAlignment::Trailing) return 1;
  return 0;
}

}  // namespace

// Line breaks take no width, so a break never widens its line; at font size 20 with default
// metrics a narrow character is 10 wide and a wide one 20.
float FakeAdvance(char32_t c, float fontSize, const FakeTextMetrics& m) {
  if (IsLineBreak(c)) return 0;
  return fontSize * (IsWide(c) ? m.wideAdvance : m.narrowAdvance);
}

FakeTextLayout::FakeTextLayout(std::u16string text, float fontSize, FakeTextMetrics metrics, float width, float height)
    : text_(std::move(text)), fontSize_(fontSize), metrics_(metrics), maxWidth_(width), maxHeight_(height) {
  // A valid surrogate pair becomes one code point of length 2 and CR LF one break cluster; any
  // other unit, a lone surrogate included, is a cluster of its own.
  for (uint32_t i = 0; i < text_.size();) {
    char32_t c = text_[i];
    uint32_t length = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text_.size() && text_[i + 1] >= 0xDC00 && text_[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text_[i + 1] - 0xDC00);
      length = 2;
    } else if (c == u'\r' && i + 1 < text_.size() && text_[i + 1] == u'\n') {
      length = 2;
    }
    clusters_.push_back({i, length, FakeAdvance(c, fontSize_, metrics_), IsSpace(c), IsWide(c), IsLineBreak(c)});
    i += length;
  }
}

// Alignment only shifts offsets computed per query, so these setters leave dirty_ alone, as does
// SetMaxHeight.
void FakeTextLayout::SetTextAlignment(TextAlignment a) { alignment_ = a; }
void FakeTextLayout::SetParagraphAlignment(ParagraphAlignment a) { paragraph_ = a; }

void FakeTextLayout::SetWrapping(TextWrapping w) {
  wrapping_ = w;
  dirty_ = true;
}

void FakeTextLayout::SetTrimming(TrimGranularity granularity, bool ellipsis) {
  trimming_ = granularity;
  ellipsis_ = ellipsis;
  dirty_ = true;
}

void FakeTextLayout::SetMaxWidth(float width) {
  maxWidth_ = width;
  dirty_ = true;
}

void FakeTextLayout::SetMaxHeight(float height) { maxHeight_ = height; }

void FakeTextLayout::SetUnderline(uint32_t start, uint32_t length, bool on) {
  // Setting a range again replaces its entry instead of duplicating it; turning it off just
  // removes it.
  std::erase_if(underlines_, [&](const Underline& u) { return u.start == start && u.length == length; });
  if (on) underlines_.push_back({start, length});
}

const std::vector<FakeTextLayout::Line>& FakeTextLayout::Lines() {
  if (dirty_) Relayout();
  return lines_;
}

// Each break cluster ends a paragraph and belongs to neither neighbour. The extra step at i ==
// size closes the last paragraph, so text ending in a break, or empty text, yields an empty final
// line.
void FakeTextLayout::Relayout() {
  dirty_ = false;
  lines_.clear();
  lineClusters_.clear();
  size_t first = 0;
  for (size_t i = 0; i <= clusters_.size(); ++i) {
    if (i < clusters_.size() && !clusters_[i].lineBreak) continue;
    BreakParagraph(first, i);
    first = i + 1;
  }
}

// Greedy line breaking after spaces; a word that alone overflows the width is
// broken between characters only with WrapBreakWords, else it overflows.
void FakeTextLayout::BreakParagraph(size_t first, size_t last) {
  // An empty paragraph still becomes one line, which gives the caret a place to sit.
  if (wrapping_ == TextWrapping::NoWrap || first == last) {
    AddLine(first, last);
    return;
  }
  size_t lineStart = first;
  // Width 30 with narrow advance 10: in "ab cd", a, b and the space reach 30; c would make 40, so
  // the line ends after the space and "cd" starts the next.
  while (lineStart < last) {
    float width = 0;
    size_t breakAt = lineStart;
    size_t end = last;
    bool overflowing = false;
    for (size_t j = lineStart; j < last; ++j) {
      const Cluster& c = clusters_[j];
      // Spaces never force a break, so trailing spaces hang past the width; the first cluster of a
      // line is always taken, so each pass makes progress.
      if (!c.space && j > lineStart && width + c.advance > maxWidth_) {
        if (breakAt > lineStart) {
          end = breakAt;
          break;
        }
        if (wrapping_ == TextWrapping::WrapBreakWords) {
          end = j;
          break;
        }
        overflowing = true;
      }
      width += c.advance;
      // Break opportunities come after the last space of a run or after any wide character, so CJK
      // text can wrap between characters.
      bool breakAfter = c.space ? !(j + 1 < last && clusters_[j + 1].space) : c.wide;
      if (breakAfter) {
        breakAt = j + 1;
        if (overflowing) {
          end = breakAt;
          break;
        }
      }
    }
    AddLine(lineStart, end);
    lineStart = end;
  }
}

void FakeTextLayout::AddLine(size_t first, size_t last) {
  Line line;
  // An empty line at the end of the text sits at the text length.
  line.start = first < clusters_.size() ? clusters_[first].start : uint32_t(text_.size());
  line.end = last > first ? clusters_[last - 1].start + clusters_[last - 1].length : line.start;
  line.visibleEnd = line.end;
  // Trailing spaces stay in the text range but not in the width.
  size_t trailing = last;
  while (trailing > first && clusters_[trailing - 1].space) --trailing;
  for (size_t i = first; i < trailing; ++i) line.width += clusters_[i].advance;
  line.fullWidth = line.width;
  size_t visibleLast = last;
  if (trimming_ != TrimGranularity::None && line.width > maxWidth_) {
    Trim(line, first, trailing);
    // After trimming, only clusters before visibleEnd remain in the line's cluster range, so
    // carets and hits stop where the ellipsis is drawn.
    visibleLast = first;
    while (visibleLast < last && clusters_[visibleLast].start < line.visibleEnd) ++visibleLast;
  }
  lines_.push_back(line);
  lineClusters_.push_back({first, visibleLast});
}

// Keeps the longest prefix that fits with the ellipsis, cut at a character or,
// with word granularity, after a space when there is one.
void FakeTextLayout::Trim(Line& line, size_t first, size_t last) {
  float ellipsis = ellipsis_ ? FakeAdvance(0x2026, fontSize_, metrics_) : 0;
  size_t keep = first;
  size_t keepWord = first;
  float width = 0;
  float widthAtWord = 0;
  // The prefix must fit together with the ellipsis: width 40 with narrow and ellipsis advances of
  // 10 keeps three characters (30 + 10 = 40).
  while (keep < last && width + clusters_[keep].advance + ellipsis <= maxWidth_) {
    width += clusters_[keep].advance;
    ++keep;
    if (clusters_[keep - 1].space) {
      keepWord = keep;
      widthAtWord = width;
    }
  }
  if (trimming_ == TrimGranularity::Word && keepWord > first) {
    keep = keepWord;
    width = widthAtWord;
  }
  while (keep > first && clusters_[keep - 1].space) width -= clusters_[--keep].advance;
  line.visibleEnd = keep > first ? clusters_[keep - 1].start + clusters_[keep - 1].length : line.start;
  line.width = width + ellipsis;
  line.trimmed = true;
}

// Center puts half the spare width on the left and Trailing all of it; a line wider than maxWidth
// gets a negative offset.
float FakeTextLayout::LineX(const Line& line) const { return AlignFactor(alignment_) * (maxWidth_ - line.width); }

float FakeTextLayout::TopY() {
  float total = float(Lines().size()) * LineHeight();
  if (paragraph_ == ParagraphAlignment::Center) return (maxHeight_ - total) / 2;
  if (paragraph_ == ParagraphAlignment::Bottom) return maxHeight_ - total;
  return 0;
}

TextMetrics FakeTextLayout::Metrics() {
  TextMetrics m;
  for (const Line& line : Lines()) m.width = std::max(m.width, line.fullWidth);
  m.lineCount = int32_t(lines_.size());
  m.height = float(m.lineCount) * LineHeight();
  return m;
}

size_t FakeTextLayout::LineOf(uint32_t position) {
  const auto& lines = Lines();
  size_t index = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The last line starting at or before the position wins, so a position at a wrap point belongs
    // to the following line.
    if (lines[i].start <= position) index = i;
  }
  return index;
}

float FakeTextLayout::CaretX(size_t lineIndex, uint32_t position) {
  float x = LineX(lines_[lineIndex]);
  auto [first, last] = lineClusters_[lineIndex];
  for (size_t i = first; i < last && clusters_[i].start < position; ++i) x += clusters_[i].advance;
  return x;
}

TextHit FakeTextLayout::HitTestPoint(float x, float y) {
  const auto& lines = Lines();
  float top = TopY();
  float lineHeight = LineHeight();
  float row = std::floor((y - top) / lineHeight);
  // Lines() never returns an empty list, even for empty text. Rows above or below the text clamp
  // to the first or last line, and insideY records whether y really fell on a line.
  size_t index = size_t(std::clamp(row, 0.0f, float(lines.size() - 1)));
  bool insideY = y >= top && y < top + float(lines.size()) * lineHeight;
  const Line& line = lines[index];
  auto [first, last] = lineClusters_[index];
  float at = LineX(line);
  if (first == last || x < at) return {line.start, false, false};
  for (size_t i = first; i < last; ++i) {
    const Cluster& c = clusters_[i];
    // A hit in the right half of a cluster is trailing: advance 10 starting at 40 and x 46 give
    // trailing true.
    if (x < at + c.advance) return {c.start, x >= at + c.advance / 2, insideY};
    at += c.advance;
  }
  return {clusters_[last - 1].start, true, false};
}

CaretPlace FakeTextLayout::CaretPosition(uint32_t position, bool trailing) {
  size_t index = LineOf(position);
  float x = CaretX(index, position);
  // Trailing moves the caret past the cluster that starts at the position.
  if (trailing) {
    auto [first, last] = lineClusters_[index];
    for (size_t i = first; i < last; ++i) {
      if (clusters_[i].start == position) x += clusters_[i].advance;
    }
  }
  return {x, TopY() + float(index) * LineHeight(), LineHeight()};
}

std::vector<Rect> FakeTextLayout::RangeRects(uint32_t start, uint32_t length) {
  std::vector<Rect> rects;
  const auto& lines = Lines();
  uint32_t end = start + length;
  float top = TopY();
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line clips the range to its own span, and lines the range misses produce no rectangle.
    uint32_t from = std::max(start, lines[i].start);
    uint32_t to = std::min(end, lines[i].end);
    if (from >= to) continue;
    float x0 = CaretX(i, from);
    float x1 = CaretX(i, to);
    rects.push_back({x0, top + float(i) * LineHeight(), x1 - x0, LineHeight()});
  }
  return rects;
}

std::shared_ptr<TextFormat> FakeTextEngine::CreateTextFormat(const TextFormatDesc& desc) {
  if (failFormats) return nullptr;
  formatsMade.push_back(desc);
  return std::make_shared<TextFormat>(desc);
}

std::unique_ptr<IEngineTextLayout> FakeTextEngine::CreateLayout(std::u16string_view text, const TextFormat& format,
                                                                float width, float height) {
  if (failLayouts) return nullptr;
  ++layoutsMade;
  return std::make_unique<FakeTextLayout>(std::u16string(text), format.desc().size, metrics, width, height);
}

ScopedFakeTextEngine::ScopedFakeTextEngine() : engine_(std::make_shared<FakeTextEngine>()), installed_(engine_) {}
ScopedFakeTextEngine::~ScopedFakeTextEngine() = default;

}  // namespace Corvan::Widget::Testing
