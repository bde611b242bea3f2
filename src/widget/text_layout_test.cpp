/*
 * Checks TextLayout and the format cache against the fake engine, whose sizes are fixed, so exact
 * numbers can be asserted. Fake reaches through EngineLayout to the FakeTextLayout to see the
 * widths, trimming and underlines TextLayout set on it. Each test that needs an engine installs
 * one with ScopedFakeTextEngine; the first installs none.
 */
#include "widget/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "widget/testing/fake_text_engine.h"
#include "widget/toolkit_text.h"

namespace Corvan::Widget {
namespace {

using Testing::FakeTextLayout;
using Testing::ScopedFakeTextEngine;

// The fake engine at font size 10: narrow characters 5 DIPs, wide ones 10, lines 12.
const FontSpec kFont = {u"", 10, 400, false};

// Valid only for a non-empty layout made by the fake engine; otherwise the cast yields null and is
// dereferenced.
FakeTextLayout& Fake(const TextLayout& layout) { return *dynamic_cast<FakeTextLayout*>(layout.EngineLayout()); }

TEST(TextLayout, WithoutAnEngineEverythingIsEmpty) {
  TextLayout layout = TextLayout::Create(u"abc", kFont, {100, 100}, {});
  EXPECT_TRUE(layout.Empty());
  EXPECT_EQ(layout.Size(), (Size{0, 0}));
  EXPECT_EQ(layout.LineCount(), 0);
  EXPECT_TRUE(layout.RangeRects(0, 3).empty());
  EXPECT_EQ(MeasureText(u"abc", kFont, 100, {}), (Size{0, 0}));
  EXPECT_EQ(TextFormatFor(kFont), nullptr);
}

TEST(TextLayout, EngineFailuresGiveEmptyLayoutsAndAreNotCached) {
  ScopedFakeTextEngine engine;
  engine->failFormats = true;
  EXPECT_TRUE(TextLayout::Create(u"abc", kFont, {100, 100}, {}).Empty());
  engine->failFormats = false;
  // The format now succeeds and is stored before the layout fails, so exactly one format was made.
  engine->failLayouts = true;
  EXPECT_TRUE(TextLayout::Create(u"abc", kFont, {100, 100}, {}).Empty());
  EXPECT_EQ(engine->formatsMade.size(), 1u);  // the failed attempt stored nothing
}

TEST(TextLayout, UnboundedAndHugeLengthsBecomeTheEngineLimit) {
  ScopedFakeTextEngine engine;
  TextLayout a = TextLayout::Create(u"abc", kFont, {INFINITY, INFINITY}, {});
  EXPECT_EQ(Fake(a).maxWidth(), kUnboundedLayoutLength);
  EXPECT_EQ(Fake(a).maxHeight(), kUnboundedLayoutLength);
  // 2e6 is past the limit and becomes 1000000, while 40 passes unchanged.
  TextLayout b = TextLayout::Create(u"abc", kFont, {2e6f, 40}, {});
  EXPECT_EQ(Fake(b).maxWidth(), kUnboundedLayoutLength);
  EXPECT_EQ(Fake(b).maxHeight(), 40);
  // Three narrow characters at 5 give 15, on one 12-high line.
  EXPECT_EQ(a.Size(), (Size{15, 12}));
}

TEST(TextLayout, TrimmedSingleLineReportsTheMaximumWidth) {
  ScopedFakeTextEngine engine;
  TextStyle style;
  style.trimming = TextTrimming::CharacterEllipsis;
  // Ten narrow characters have a natural width of 50, wider than the maximum of 32.
  TextLayout layout = TextLayout::Create(u"abcdefghij", kFont, {32, INFINITY}, style);
  EXPECT_TRUE(layout.Trimmed());
  EXPECT_EQ(layout.NaturalWidth(), 50);
  EXPECT_EQ(layout.Size().width, 32);
  EXPECT_EQ(Fake(layout).maxWidth(), 32);  // narrowed after measuring
  EXPECT_TRUE(Fake(layout).ellipsis());
  const auto& line = Fake(layout).Lines()[0];
  EXPECT_TRUE(line.trimmed);
  EXPECT_EQ(line.visibleEnd, 5u);  // 5 characters and the ellipsis fit in 32
  EXPECT_EQ(line.width, 30);

  style.trimming = TextTrimming::Character;
  TextLayout clip = TextLayout::Create(u"abcdefghij", kFont, {32, INFINITY}, style);
  EXPECT_FALSE(Fake(clip).ellipsis());
  EXPECT_EQ(Fake(clip).trimming(), TrimGranularity::Character);
  style.trimming = TextTrimming::WordEllipsis;
  // "ab cd efgh" is 50 wide, so at 40 the word trimming stops after "cd".
  TextLayout words = TextLayout::Create(u"ab cd efgh", kFont, {40, INFINITY}, style);
  EXPECT_EQ(Fake(words).Lines()[0].visibleEnd, 5u);  // "ab cd" + ellipsis
}

TEST(TextLayout, WrappingAtWordsAndBreakingLongWords) {
  ScopedFakeTextEngine engine;
  TextStyle wrap;
  wrap.wrapping = TextWrapping::Wrap;
  Size words = MeasureText(u"aa bb cc", kFont, 30, wrap);  // "aa bb " then "cc"
  // "aa bb " is 30 but trailing spaces are not measured, giving 25; two lines of 12 give 24.
  EXPECT_EQ(words, (Size{25, 24}));
  TextLayout overflow = TextLayout::Create(u"abcdefgh ij", kFont, {20, INFINITY}, wrap);
  EXPECT_EQ(overflow.LineCount(), 2);
  // "abcdefgh" is 8 × 5 = 40, twice the 20 allowed.
  EXPECT_EQ(overflow.Size().width, 40);  // the long word overflows the line

  wrap.wrapping = TextWrapping::WrapBreakWords;
  TextLayout broken = TextLayout::Create(u"abcdefgh ij", kFont, {20, INFINITY}, wrap);
  // At 20 DIPs four narrow characters fit per line.
  EXPECT_EQ(broken.LineCount(), 3);  // "abcd", "efgh ", "ij"
  EXPECT_EQ(broken.Size().width, 20);

  TextLayout lines = TextLayout::Create(u"a\r\nbc\n", kFont, {INFINITY, INFINITY}, {});
  EXPECT_EQ(lines.LineCount(), 3);  // a trailing break opens an empty line
  // The widest line, "bc", is 10, and three lines of 12 give 36.
  EXPECT_EQ(lines.Size(), (Size{10, 36}));
}

TEST(TextLayout, HitTestsCaretsAndRangesAgree) {
  ScopedFakeTextEngine engine;
  TextStyle wrap;
  wrap.wrapping = TextWrapping::Wrap;
  // Line 0: "ab " (positions 0-2), line 1: "한d" with a wide first character.
  TextLayout layout = TextLayout::Create(u"ab \ud55cd", kFont, {15, INFINITY}, wrap);
  ASSERT_EQ(layout.LineCount(), 2);

  // x 7 lies on "b" (5 to 10), left of its middle at 7.5, so position 1 with the leading side.
  TextHit hit = layout.HitTestPoint(7, 3);
  EXPECT_EQ(hit.position, 1u);
  EXPECT_FALSE(hit.trailing);
  EXPECT_TRUE(hit.inside);
  hit = layout.HitTestPoint(6, 15);
  EXPECT_EQ(hit.position, 3u);
  EXPECT_TRUE(hit.trailing);
  hit = layout.HitTestPoint(40, 15);
  EXPECT_EQ(hit.position, 4u);
  EXPECT_TRUE(hit.trailing);
  EXPECT_FALSE(hit.inside);

  // "d" starts after the 10-wide "한", on the second line at y 12.
  CaretPlace caret = layout.CaretPosition(4, false);
  EXPECT_EQ(caret.x, 10);
  EXPECT_EQ(caret.y, 12);
  EXPECT_EQ(caret.height, 12);
  EXPECT_EQ(layout.CaretPosition(3, true).x, 10);

  auto rects = layout.RangeRects(1, 3);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (Rect{5, 0, 10, 12}));
  EXPECT_EQ(rects[1], (Rect{0, 12, 10, 12}));
}

TEST(TextLayout, AlignmentOffsetsLinesInsideTheBox) {
  ScopedFakeTextEngine engine;
  TextStyle style;
  style.alignment = TextAlignment::Center;
  style.paragraph = ParagraphAlignment::Bottom;
  // "ab" is 10 wide: centring in 30 gives (30 − 10) / 2 = 10, and bottom alignment in 50 gives 50
  // − 12 = 38; after SetMaxSize(50, 12) these become 20 and 0.
  TextLayout layout = TextLayout::Create(u"ab", kFont, {30, 50}, style);
  EXPECT_EQ(layout.CaretPosition(0, false).x, 10);
  EXPECT_EQ(layout.CaretPosition(0, false).y, 38);
  layout.SetMaxSize(50, 12);
  EXPECT_EQ(layout.CaretPosition(0, false).x, 20);
  EXPECT_EQ(layout.CaretPosition(0, false).y, 0);
  layout.SetUnderline(0, 1, true);
  ASSERT_EQ(Fake(layout).underlines().size(), 1u);
  layout.SetUnderline(0, 1, false);
  EXPECT_TRUE(Fake(layout).underlines().empty());
}

TEST(TextFormatCache, OneFormatPerDescriptionAndLocale) {
  ScopedFakeTextEngine engine;
  // Both sizes key to "14.00", and the empty family means the fake's UI family "Test Sans": a
  // misses, b hits, and the bold and italic requests miss, giving 3 misses and 1 hit.
  auto a = TextFormatFor({u"", 14.001f, 400, false});
  auto b = TextFormatFor({u"Test Sans", 14.004f, 400, false});
  EXPECT_EQ(a, b);  // equal to two decimals, empty family meaning the UI family
  EXPECT_NE(TextFormatFor({u"", 14, 700, false}), a);
  EXPECT_NE(TextFormatFor({u"", 14, 400, true}), a);
  EXPECT_EQ(engine->formatsMade.size(), 3u);
  EXPECT_EQ(FormatCacheStats().misses, 3u);
  EXPECT_EQ(FormatCacheStats().hits, 1u);
  EXPECT_EQ(TextFormatKey(a->desc()), u"Test Sans|14.00|400|0|en-US");

  auto icon = IconFormat(16);
  EXPECT_EQ(icon->desc().family, u"Test Icons");
  EXPECT_EQ(icon->desc().weight, 400);
}

TEST(TextFormatCache, UiLanguageChoosesTheLocale) {
  ScopedFakeTextEngine engine;
  // The language is set back to nullopt before the assertions, so later tests run without an
  // override.
  SetUiLanguage(UiLanguage::ChineseTraditional);
  auto zh = TextFormatFor(kFont);
  SetUiLanguage(UiLanguage::English);
  auto en = TextFormatFor(kFont);
  SetUiLanguage(std::nullopt);
  EXPECT_EQ(zh->desc().locale, u"zh-TW");
  EXPECT_EQ(en->desc().locale, u"en-US");
  EXPECT_NE(zh, en);
}

}  // namespace
}  // namespace Corvan::Widget
