/*
 * Checks MatchingLines on empty and excluded-only queries, ranking by distinct words, removal of
 * duplicate lines, window cuts, loose CJK matches across spaces and newlines, the line cap with
 * its remaining count, and control-character replacement.
 */
#include "search/matching_lines.h"

#include <gtest/gtest.h>

namespace Corvan::Search {
namespace {

using Ranges = std::vector<HighlightRange>;

// Remaining must be reset to 0 even when there is no line to show.
TEST(MatchingLines, NothingToShow) {
  uint64_t remaining = 99;
  EXPECT_TRUE(MatchingLines(u"some text", u"absent", 60, 160, &remaining).empty());
  EXPECT_EQ(remaining, 0u);
  EXPECT_TRUE(MatchingLines(u"some text", u"   ", 60, 160, &remaining).empty());
  EXPECT_TRUE(MatchingLines(u"some text", u"-some", 60, 160, &remaining).empty());
  EXPECT_TRUE(MatchingLines(u"", u"x", 60, 160, &remaining).empty());
}

TEST(MatchingLines, LinesWithMoreDistinctWordsComeFirstAndDuplicatesOnce) {
  std::u16string text = u"alpha only\n  Beta only\nalpha and beta\nbeta only\t\n";
  uint64_t remaining = 9;
  auto lines = MatchingLines(text, u"alpha beta", 60, 160, &remaining);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].snippet, u"alpha and beta");
  // "alpha" covers [0, 5) and "beta" covers [10, 14).
  EXPECT_EQ(lines[0].ranges, (Ranges{{0, 5}, {10, 14}}));
  EXPECT_EQ(lines[1].snippet, u"alpha only");
  EXPECT_EQ(lines[2].snippet, u"  Beta only");  // "beta only\t" is the same line once trimmed
  EXPECT_EQ(lines[2].ranges, (Ranges{{2, 6}}));
  EXPECT_EQ(remaining, 0u);
}

TEST(MatchingLines, LongLineIsCutAroundTheFirstMatch) {
  std::u16string text(500, u'x');
  // The first match is at 300; width 160 gives third = 53, so the window is [247, 407).
  text.replace(300, 5, u"match");
  text.replace(450, 5, u"match");
  auto lines = MatchingLines(text, u"match", 60, 160);
  ASSERT_EQ(lines.size(), 1u);
  const MatchLine& line = lines[0];
  EXPECT_EQ(line.snippet.size(), 162u);  // ellipsis, 160 units (247..407), ellipsis
  EXPECT_EQ(line.snippet.front(), u'\u2026');
  EXPECT_EQ(line.snippet.back(), u'\u2026');
  EXPECT_EQ(line.snippet.substr(1, 160), text.substr(247, 160));
  EXPECT_EQ(line.ranges, (Ranges{{54, 59}}));  // the match at 450 lies outside the window
}

TEST(MatchingLines, MatchRunningPastTheWindowIsHighlightedUpToItsEnd) {
  std::u16string text = u"0123456789 abcdefghij";
  auto lines = MatchingLines(text, u"\"9 abcdefghij\"", 1, 6);
  ASSERT_EQ(lines.size(), 1u);
  // The first match starts at 9; its window [7, 21) is as wide as the match needs.
  EXPECT_EQ(lines[0].snippet,
            u"\u2026"
            u"789 abcdefghij");
  // The match covers [9, 21); shifted by the window start 7 and the ellipsis, it becomes [3, 15).
  EXPECT_EQ(lines[0].ranges, (Ranges{{3, 15}}));
  // With width 4, third = 1 and the match at 0 starts the window at 0; "gh" at 9 falls outside the
  // window.
  lines = MatchingLines(u"ab cd ef gh", u"ab gh", 1, 4);
  EXPECT_EQ(lines[0].snippet, u"ab c\u2026");
  EXPECT_EQ(lines[0].ranges, (Ranges{{0, 2}}));
}

TEST(MatchingLines, LooseCjkMatchesAndLineBreaks) {
  auto lines = MatchingLines(u"우리 대한 민국 만세", u"대한민국", 60, 160);
  ASSERT_EQ(lines.size(), 1u);
  // The word matches loosely across the space: it starts at 3 and runs for 5 units.
  EXPECT_EQ(lines[0].ranges, (Ranges{{3, 8}}));
  // Bridged across a line break: belongs to the line where it starts, cut at its end.
  lines = MatchingLines(u"첫줄 대한\n민국 끝", u"대한민국", 60, 160);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].snippet, u"첫줄 대한");
  // The line ends at the newline, so the range is clipped to 5.
  EXPECT_EQ(lines[0].ranges, (Ranges{{3, 5}}));
}

TEST(MatchingLines, CapsLinesAndCountsTheRest) {
  std::u16string text;
  // Each line gets a different two-letter label, so no line is a duplicate of another.
  for (int i = 0; i < 61; ++i)
    text +=
        u"line " + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26)) + u" word\n";
  uint64_t remaining = 0;
  auto lines = MatchingLines(text, u"word", 60, 160, &remaining);
  EXPECT_EQ(lines.size(), 60u);
  EXPECT_EQ(remaining, 1u);
  EXPECT_EQ(lines[0].snippet, u"line Aa word");  // equal distinct counts keep text order
}

TEST(MatchingLines, ControlsBecomeSpacesAndASingleLineIsWhole) {
  auto lines = MatchingLines(u"a\tb\rc\fkey", u"key", 1, 4096);
  ASSERT_EQ(lines.size(), 1u);
  // The tab, carriage return and form feed each become one space, so "key" stays at [6, 9).
  EXPECT_EQ(lines[0].snippet, u"a b c key");
  EXPECT_EQ(lines[0].ranges, (Ranges{{6, 9}}));
}

}  // namespace
}  // namespace Corvan::Search
