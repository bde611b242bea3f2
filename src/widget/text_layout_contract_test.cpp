// What every text engine must do for the toolkit, stated without any engine's
// numbers: wrapping, long words, line breaks, hit tests and carets that agree,
// range rectangles, trimming, alignment, and Korean and Japanese text. The same
// tests run against the fake engine natively and against DirectWrite on Windows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "widget/testing/contract_engine.h"
#include "widget/text_layout.h"
#include "widget/toolkit_text.h"

namespace Corvan::Widget {
namespace {

// An empty family selects the engine's UI family.
const FontSpec kFont = {u"", 16, 400, false};

TextStyle Wrapping(TextWrapping wrapping) {
  TextStyle style;
  style.wrapping = wrapping;
  return style;
}

// The ScopedTextEngine member installs the contract engine for each test and restores the earlier
// engine, with a fresh cache, afterwards.
struct TextLayoutContract : ::testing::Test {
  TextLayoutContract() : engine(Testing::ContractEngine()) {}
  // Widths come from the engine itself, measured on one unbounded line, so bounds are derived
  // without any engine's numbers.
  float WidthOf(std::u16string_view text) { return MeasureText(text, kFont, INFINITY, {}).width; }
  float LineHeight() { return MeasureText(u"x", kFont, INFINITY, {}).height; }

  ScopedTextEngine engine;
};

TEST_F(TextLayoutContract, WordsWrapAtTheWidthAndLineBreaksAlwaysBreak) {
  float oneWord = WidthOf(u"alpha beta");
  // 1.2 times the width of two words holds "alpha beta" and a space but not a third word, so the
  // four words wrap onto two lines.
  TextLayout wrapped =
      TextLayout::Create(u"alpha beta alpha beta", kFont, {oneWord * 1.2f, INFINITY}, Wrapping(TextWrapping::Wrap));
  ASSERT_FALSE(wrapped.Empty());
  EXPECT_EQ(wrapped.LineCount(), 2);
  EXPECT_LE(wrapped.Size().width, oneWord * 1.2f);
  EXPECT_NEAR(wrapped.Size().height, 2 * LineHeight(), 1);

  // With the default style the same text stays on one line and runs past the width.
  TextLayout single = TextLayout::Create(u"alpha beta alpha beta", kFont, {oneWord * 1.2f, INFINITY}, {});
  EXPECT_EQ(single.LineCount(), 1);
  EXPECT_GT(single.Size().width, oneWord * 1.2f);

  // "\r\n" and "\n" each end one line, and the widest line, "three", sets the width.
  TextLayout breaks = TextLayout::Create(u"one\r\ntwo\nthree", kFont, {INFINITY, INFINITY}, {});
  EXPECT_EQ(breaks.LineCount(), 3);
  EXPECT_NEAR(breaks.Size().width, WidthOf(u"three"), 0.5f);
}

TEST_F(TextLayoutContract, LongWordsOverflowUnlessBreakingIsAsked) {
  std::u16string word = u"Donaudampfschifffahrtsgesellschaft";
  // A third of the word's width cannot hold it, so with plain wrapping the word overflows on its
  // own line and " ab" takes the next.
  float max = WidthOf(word) / 3;
  TextLayout kept = TextLayout::Create(word + u" ab", kFont, {max, INFINITY}, Wrapping(TextWrapping::Wrap));
  EXPECT_EQ(kept.LineCount(), 2);
  EXPECT_GT(kept.Size().width, max);
  if (!Testing::ContractEngineLimits().breaksLongWords) GTEST_SKIP() << "the engine never breaks inside words";
  TextLayout broken = TextLayout::Create(word + u" ab", kFont, {max, INFINITY}, Wrapping(TextWrapping::WrapBreakWords));
  EXPECT_GE(broken.LineCount(), 3);
  EXPECT_LE(broken.Size().width, max + 0.5f);
}

TEST_F(TextLayoutContract, CaretsAndHitTestsAgree) {
  // Latin, Hangul and kana together check that carets advance and hit tests agree across scripts.
  std::u16string text = u"caret 한글 かな";
  TextLayout layout = TextLayout::Create(text, kFont, {INFINITY, INFINITY}, {});
  float lastX = -1;
  for (uint32_t i = 0; i < text.size(); ++i) {
    CaretPlace caret = layout.CaretPosition(i, false);
    EXPECT_GT(caret.x, lastX) << i;
    EXPECT_GT(caret.height, 0) << i;
    lastX = caret.x;
    float next = layout.CaretPosition(i, true).x;  // the unit's trailing edge
    // The probe sits half a DIP left of the unit's middle and halfway down its line, so it must
    // land on unit i.
    TextHit hit = layout.HitTestPoint((caret.x + next) / 2 - 0.5f, caret.y + caret.height / 2);
    EXPECT_EQ(hit.position, i) << i;
    EXPECT_TRUE(hit.inside) << i;
  }
  // A point 50 past the text's right edge is outside, on the trailing side of the last unit.
  TextHit beyond = layout.HitTestPoint(layout.Size().width + 50, 2);
  EXPECT_FALSE(beyond.inside);
  EXPECT_TRUE(beyond.trailing);
  EXPECT_EQ(beyond.position, text.size() - 1);
}

TEST_F(TextLayoutContract, RangeRectanglesCoverEachLineFragment) {
  float oneWord = WidthOf(u"alpha beta");
  TextLayout layout =
      TextLayout::Create(u"alpha beta alpha", kFont, {oneWord * 1.2f, INFINITY}, Wrapping(TextWrapping::Wrap));
  ASSERT_EQ(layout.LineCount(), 2);
  // The line breaks after "beta ", so the range yields one rectangle on each line.
  auto rects = layout.RangeRects(6, 10);  // "beta alpha" spans both lines
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[0].x, layout.CaretPosition(6, false).x, 0.5f);
  EXPECT_LT(rects[0].y, rects[1].y);
  EXPECT_NEAR(rects[1].x, 0, 0.5f);
  EXPECT_NEAR(rects[1].width, WidthOf(u"alpha"), 0.5f);
  EXPECT_EQ(layout.RangeRects(0, 5).size(), 1u);
}

TEST_F(TextLayoutContract, EllipsisTrimmingReportsTheMaximumWidth) {
  TextStyle style;
  style.trimming = TextTrimming::CharacterEllipsis;
  float full = WidthOf(u"A rather long file name.docx");
  TextLayout layout = TextLayout::Create(u"A rather long file name.docx", kFont, {full / 2, INFINITY}, style);
  EXPECT_TRUE(layout.Trimmed());
  // Exact equality holds because Size() substitutes the maximum whenever the natural width exceeds
  // it.
  EXPECT_EQ(layout.Size().width, full / 2);
  EXPECT_NEAR(layout.NaturalWidth(), full, 0.5f);
  EXPECT_EQ(layout.LineCount(), 1);
  // Past the ellipsis no original character shows: a hit near the right edge is
  // no further than the middle of the text.
  EXPECT_LT(layout.HitTestPoint(full / 2 - 1, 5).position, 20u);
}

TEST_F(TextLayoutContract, AlignmentPlacesLinesInTheBox) {
  float width = WidthOf(u"middle");
  TextStyle style;
  style.alignment = TextAlignment::Center;
  style.paragraph = ParagraphAlignment::Bottom;
  // The box is 100 wider than the word and 200 tall: centring offsets the caret by 50, bottom
  // alignment puts the line's top at 200 minus one line height, and trailing alignment offsets it
  // by 100.
  TextLayout layout = TextLayout::Create(u"middle", kFont, {width + 100, 200}, style);
  EXPECT_NEAR(layout.CaretPosition(0, false).x, 50, 1);
  EXPECT_NEAR(layout.CaretPosition(0, false).y, 200 - LineHeight(), 1);
  style.alignment = TextAlignment::Trailing;
  TextLayout trailing = TextLayout::Create(u"middle", kFont, {width + 100, 200}, style);
  EXPECT_NEAR(trailing.CaretPosition(0, false).x, 100, 1);
}

TEST_F(TextLayoutContract, KoreanAndJapaneseTextWrapsAndMeasures) {
  ScopedUiLanguage korean(UiLanguage::Korean);
  std::u16string hangul = u"코반서치는 문서 안의 낱말로 문서를 찾습니다";
  float full = WidthOf(hangul);
  EXPECT_GT(full, WidthOf(u"코반서치는"));
  // A width of the whole text divided by 2.5 forces at least three lines.
  TextLayout wrapped = TextLayout::Create(hangul, kFont, {full / 2.5f, INFINITY}, Wrapping(TextWrapping::Wrap));
  EXPECT_GE(wrapped.LineCount(), 3);
  EXPECT_LE(wrapped.Size().width, full / 2.5f + 0.5f);

  ScopedUiLanguage japanese(UiLanguage::Japanese);
  std::u16string kana = u"文書の中の言葉で文書を探し、作業中も索引を最新の状態に保ちます。";
  float kanaWidth = WidthOf(kana);
  TextLayout lines = TextLayout::Create(kana, kFont, {kanaWidth / 3, INFINITY}, Wrapping(TextWrapping::Wrap));
  // Without spaces, Japanese still breaks between characters.
  EXPECT_GE(lines.LineCount(), 3);
  EXPECT_LE(lines.Size().width, kanaWidth / 3 + 0.5f);
  // The engine returns one rectangle per line fragment, so the whole text gives one per line.
  auto rects = lines.RangeRects(0, uint32_t(kana.size()));
  EXPECT_EQ(int(rects.size()), lines.LineCount());
}

TEST_F(TextLayoutContract, SurrogatePairsAreOneCaretStop) {
  // U+1F600 takes UTF-16 positions 1 and 2, so "b" is at 3 and no caret stop lies between: the
  // trailing edge of 1 matches the leading edge of 3.
  std::u16string text = u"a\U0001F600b";
  TextLayout layout = TextLayout::Create(text, kFont, {INFINITY, INFINITY}, {});
  float before = layout.CaretPosition(1, false).x;
  float after = layout.CaretPosition(3, false).x;
  EXPECT_GT(after, before);
  EXPECT_NEAR(layout.CaretPosition(1, true).x, after, 0.5f);
}

}  // namespace
}  // namespace Corvan::Widget
