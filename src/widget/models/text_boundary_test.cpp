/*
 * Runs the same cluster, edge and word cases against both boundary services through one fixture
 * parameterized by service name, then compares the two services on ordinary text and checks the
 * simple service's own word classes. CharacterStops and the word loops step from 0 to the text
 * length, so each expected stops list holds every boundary with 0 and the length included. SetUp
 * builds the service from the parameter before each test, and a null ICU service fails that test
 * at setup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "widget/models/icu_text_boundary.h"
#include "widget/models/simple_text_boundary.h"

namespace Corvan::Widget::Models {
namespace {

// Any name other than "icu" gives the simple service; only the ICU factory can return null, which
// SetUp reports.
std::unique_ptr<ITextBoundary> Make(const std::string& name) {
  if (name == "icu") return IcuTextBoundary::Create();
  return std::make_unique<SimpleTextBoundary>();
}

// Every boundary from 0 to the end, found by stepping forward.
std::vector<size_t> CharacterStops(ITextBoundary& b, std::u16string_view text) {
  // Starts at 0 and stops once a step reaches the length, so empty text gives just {0}; each step
  // must move forward for the loop to end.
  std::vector<size_t> stops{0};
  while (stops.back() < text.size()) stops.push_back(b.NextCharacter(text, stops.back()));
  return stops;
}

struct BoundaryTest : ::testing::TestWithParam<std::string> {
  void SetUp() override {
    boundary = Make(GetParam());
    ASSERT_TRUE(boundary) << "the ICU break iterators could not be opened";
  }
  std::unique_ptr<ITextBoundary> boundary;
};

struct ClusterCase {
  const char* what;
  std::u16string text;
  std::vector<size_t> stops;
};

const ClusterCase kClusters[] = {
    {"combining accent", u"e\u0301x", {0, 2, 3}},
    {"CR LF", u"a\r\nb", {0, 1, 3, 4}},
    {"LF CR is two", u"\n\r", {0, 1, 2}},
    {"surrogate pair", u"a\U00020000b", {0, 1, 3, 4}},
    {"family emoji joined by ZWJ", u"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 8, 9}},
    {"skin tone modifier", u"\U0001F44D\U0001F3FD", {0, 4}},
    {"keycap", u"1\uFE0F\u20E3", {0, 3}},
    {"flags pair up", u"\U0001F1F0\U0001F1F7\U0001F1EF\U0001F1F5\U0001F1FA", {0, 4, 8, 10}},
    {"Hangul syllable from jamo", u"\u1112\u1161\u11AB\u1100\u1173\u11AF", {0, 3, 6}},
    {"Hangul LV then T", u"\uD55C\u11AB\uAE00", {0, 2, 3}},
    {"precomposed Hangul", u"\uD55C\uAE00", {0, 1, 2}},
    {"kana with voiced mark", u"\u304B\u3099\u3042", {0, 2, 3}},
    {"Devanagari spacing mark", u"\u0915\u093E\u0916", {0, 2, 3}},
};

TEST_P(BoundaryTest, GraphemeClustersAreNeverSplitFromAnyIndex) {
  for (const ClusterCase& c : kClusters) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CharacterStops(*boundary, c.text), c.stops);
    // From any index, forward goes to the next stop and backward to the previous one.
    for (size_t i = 0; i <= c.text.size() + 1; ++i) {
      // The expected next is the first stop above i, or the length if none is; the expected
      // previous is the last stop below min(i, length). For {0, 2, 3}, i = 1 gives 2 and 0; i = 4
      // gives 3 and 2.
      size_t next = c.text.size();
      size_t previous = 0;
      for (size_t s : c.stops) {
        if (s > i && next == c.text.size()) next = s;
        if (s < std::min(i, c.text.size())) previous = s;
      }
      EXPECT_EQ(boundary->NextCharacter(c.text, i), next) << "next from " << i;
      EXPECT_EQ(boundary->PreviousCharacter(c.text, i), previous) << "previous from " << i;
    }
  }
}

// Empty text and indexes past the end: Next answers the length and Previous answers 0, even from 9
// in a two-unit text.
TEST_P(BoundaryTest, EdgesAnswerTheTextEnds) {
  EXPECT_EQ(boundary->NextCharacter(u"", 0), 0u);
  EXPECT_EQ(boundary->PreviousCharacter(u"", 3), 0u);
  EXPECT_EQ(boundary->NextWord(u"ab", 2), 2u);
  EXPECT_EQ(boundary->NextWord(u"ab", 9), 2u);
  EXPECT_EQ(boundary->PreviousWord(u"ab", 0), 0u);
  EXPECT_EQ(boundary->PreviousWord(u"ab", 9), 0u);
}

// Word pieces both services find: letters, single punctuation, runs of spaces.
TEST_P(BoundaryTest, WordsOfPlainKoreanAndEnglishText) {
  struct Case {
    std::u16string text;
    std::vector<size_t> stops;
  };
  // Each list must come out both forward from 0 and backward from the length; the two spaces in
  // "Search  fast" form one piece from 6 to 8, and "abc_12" stays one piece up to 6.
  const Case cases[] = {
      {u"hello, world", {0, 5, 6, 7, 12}},
      {u"Search  fast", {0, 6, 8, 12}},
      {u"\uC548\uB155\uD558\uC138\uC694 \uC138\uACC4.", {0, 5, 6, 8, 9}},
      {u"abc_12 x", {0, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    std::vector<size_t> forward{0};
    while (forward.back() < c.text.size()) forward.push_back(boundary->NextWord(c.text, forward.back()));
    EXPECT_EQ(forward, c.stops);
    // Inserting at the front keeps the vector ascending, so it compares directly with the same
    // stops.
    std::vector<size_t> backward{c.text.size()};
    while (backward.front() > 0) backward.insert(backward.begin(), boundary->PreviousWord(c.text, backward.front()));
    EXPECT_EQ(backward, c.stops);
  }
}

// The name generator uses the parameter itself, so each test name ends in "icu" or "simple".
INSTANTIATE_TEST_SUITE_P(Services, BoundaryTest, ::testing::Values("icu", "simple"),
                         [](const auto& info) { return info.param; });

// Compared at every index including the length; ASSERT stops at the first disagreement, so the
// message names one index.
TEST(TextBoundaryTest, BothServicesAgreeOnCharactersOfOrdinaryText) {
  auto icu = IcuTextBoundary::Create();
  ASSERT_TRUE(icu);
  SimpleTextBoundary simple;
  const std::u16string texts[] = {
      u"The quick brown fox jumps over the lazy dog. It's 3:45 p.m.\r\nNext line!",
      u"\uB300\uD55C\uBBFC\uAD6D\uC758 \uC218\uB3C4\uB294 \uC11C\uC6B8\uC785\uB2C8\uB2E4. "
      u"(\uC11C\uC6B8\uD2B9\uBCC4\uC2DC)",
      u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3067\u3059\u3002\u30AB\u30BF\u30AB\u30CA\u3068\u3072\u3089"
      u"\u304C\u306A\u3001\uFF21\uFF22\uFF23\u3002",
  };
  for (const std::u16string& text : texts) {
    for (size_t i = 0; i <= text.size(); ++i) {
      ASSERT_EQ(icu->NextCharacter(text, i), simple.NextCharacter(text, i)) << "at " << i;
      ASSERT_EQ(icu->PreviousCharacter(text, i), simple.PreviousCharacter(text, i)) << "at " << i;
    }
  }
}

// The expected stops give the first two units a word each and one word over units 2 to 7, before
// the last unit alone.
TEST(TextBoundaryTest, SimpleWordClassesMakeIdeographsAndPunctuationSingleWords) {
  SimpleTextBoundary simple;
  // Ideographs one by one, the kana run as one word, the full stop alone.
  std::u16string text = u"\u65E5\u672C\u306E\u30C6\u30AD\u30B9\u30C8\u3002";
  std::vector<size_t> stops{0};
  while (stops.back() < text.size()) stops.push_back(simple.NextWord(text, stops.back()));
  EXPECT_EQ(stops, (std::vector<size_t>{0, 1, 2, 7, 8}));
  // From the run's end or from inside it, PreviousWord answers the run's start, and NextWord from
  // inside answers its end.
  EXPECT_EQ(simple.PreviousWord(text, 7), 2u);
  EXPECT_EQ(simple.PreviousWord(text, 5), 2u);  // from inside the run
  EXPECT_EQ(simple.NextWord(text, 4), 7u);
  // A cluster keeps its first character's class: the accent does not end the word.
  EXPECT_EQ(simple.NextWord(u"cafe\u0301s bar", 0), 6u);
}

}  // namespace
}  // namespace Corvan::Widget::Models
