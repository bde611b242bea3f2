/*
 * Checks ParseQuery against a table of lines and their expected groups and exclusions. The table
 * covers blank input, where OR can and cannot join, lower-case or, excluded words and phrases,
 * unclosed and adjacent quotes, tabs inside quotes, typographic quotes and the ideographic space.
 * Further tests check Hangul composition, and that HighlightWords folds group strings and drops
 * duplicates and exclusions.
 */
#include "text/query.h"

#include <gtest/gtest.h>

namespace Corvan::Search {
namespace {

using Groups = std::vector<std::vector<std::u16string>>;
using Strings = std::vector<std::u16string>;

TEST(ParseQuery, Table) {
  // Each case gives a line and the exact groups and exclusions it must parse into, in order.
  struct Case {
    std::u16string_view line;
    Groups groups;
    Strings excluded;
  } cases[] = {
      {u"", {}, {}},
      {u"    ", {}, {}},
      {u"-memo -draft", {}, {u"memo", u"draft"}},
      {u"report 2024", {{u"report"}, {u"2024"}}, {}},
      {u"report OR memo", {{u"report", u"memo"}}, {}},
      {u"report OR memo 2024", {{u"report", u"memo"}, {u"2024"}}, {}},
      {u"OR report", {{u"OR"}, {u"report"}}, {}},
      {u"report OR", {{u"report"}, {u"OR"}}, {}},
      {u"report or memo", {{u"report"}, {u"or"}, {u"memo"}}, {}},
      {u"a \"OR\" b", {{u"a"}, {u"OR"}, {u"b"}}, {}},
      {u"a OR OR b", {{u"a", u"b"}}, {}},
      {u"a OR OR", {{u"a", u"OR"}}, {}},
      {u"a OR -b c", {{u"a"}, {u"c"}}, {u"b"}},
      {u"a OR -\"b c\" d", {{u"a"}, {u"d"}}, {u"b c"}},
      {u"-memo -5 -", {{u"-5"}, {u"-"}}, {u"memo"}},
      {u"--memo", {}, {u"-memo"}},
      {u"\"annual report\"", {{u"annual report"}}, {}},
      {u"-\"annual report\" x", {{u"x"}}, {u"annual report"}},
      {u"\"annual report", {{u"annual report"}}, {}},
      {u"x\"y z\"", {{u"x"}, {u"y z"}}, {}},
      {u"x-\"y z\"", {{u"x-"}, {u"y z"}}, {}},
      {u"\"  a OR -b\tc  \"", {{u"a OR -b c"}}, {}},
      {u"\u201C스마트 폰\u201D 가격", {{u"스마트 폰"}, {u"가격"}}, {}},
      {u"서울\u3000시청\t문서", {{u"서울"}, {u"시청"}, {u"문서"}}, {}},
      {u"\"\"", {}, {}},
  };
  for (const auto& c : cases) {
    ParsedQuery q = ParseQuery(c.line);
    // Printing the line makes a failing case identifiable in the table.
    EXPECT_EQ(q.groups, c.groups) << testing::PrintToString(std::u16string(c.line));
    EXPECT_EQ(q.excluded, c.excluded) << testing::PrintToString(std::u16string(c.line));
  }
}

TEST(ParseQuery, ComposesDecomposedHangul) {
  // Six conjoining Jamo must come back as the two precomposed syllables, which holds only if items
  // go through ComposeHangul.
  ParsedQuery q = ParseQuery(u"\u1112\u1161\u11AB\u1100\u116E\u11A8");
  ASSERT_EQ(q.groups.size(), 1u);
  EXPECT_EQ(q.groups[0][0], u"한국");
}

TEST(HighlightWords, FoldedGroupStringsWithoutDuplicatesOrExclusions) {
  // Report and REPORT fold to the same word, so it appears once. draft is excluded and absent, and
  // the phrase is folded but kept whole.
  EXPECT_EQ(HighlightWords(u"Report OR memo REPORT -draft \"Annual Plan\""),
            (Strings{u"report", u"memo", u"annual plan"}));
  EXPECT_TRUE(HighlightWords(u"-only").empty());
}

}  // namespace
}  // namespace Corvan::Search
