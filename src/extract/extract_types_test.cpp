#include "extract/extract_types.h"

#include <gtest/gtest.h>

#include <functional>

namespace Corvan::Search {
namespace {

TEST(TextSink, AppendTextNormalisesLineBreaksAndControls) {
  std::u16string text;
  TextSink sink(text, 100);
  sink.AppendText(
      u"a\r\nb\rc\x01"
      u"d\te\f");
  EXPECT_EQ(text,
            u"a\nb\nc"
            u"d\te");
  // A CR LF pair split across two runs gives one line break.
  sink.AppendText(u"x\r");
  sink.AppendText(u"\ny");
  EXPECT_EQ(text,
            u"a\nb\nc"
            u"d\tex\ny");
  // Another append between them ends the pair.
  sink.AppendText(u"\r");
  sink.AppendUnit(u'z');
  sink.AppendText(u"\n");
  EXPECT_EQ(text,
            u"a\nb\nc"
            u"d\tex\ny\nz\n");
}

TEST(TextSink, EndLineTurnsOnlyACellSeparatorIntoTheLineEnd) {
  struct Case {
    const char* what;
    std::function<void(TextSink&)> write;
    std::u16string after;
  } cases[] = {
      {"nothing", [](TextSink&) {}, u""},
      {"text", [](TextSink& s) { s.AppendText(u"a"); }, u"a\n"},
      {"a line end", [](TextSink& s) { s.AppendText(u"a\n"); }, u"a\n"},
      {"a cell separator", [](TextSink& s) { s.AppendText(u"a"), s.AppendCellSeparator(); }, u"a\n"},
      {"cells", [](TextSink& s) { s.AppendText(u"a"), s.AppendCellSeparator(), s.AppendText(u"b"); }, u"a\tb\n"},
      {"tab stops", [](TextSink& s) { s.AppendText(u"a\t\t"); }, u"a\t\t\n"},
      {"a line of a tab", [](TextSink& s) { s.AppendText(u"a\n"), s.AppendUnit(u'\t'); }, u"a\n\t\n"},
      {"a separator after a tab stop",
       [](TextSink& s) { s.AppendText(u"a\t"), s.AppendCellSeparator(), s.AppendText(u"b\t"); }, u"a\t\tb\t\n"},
  };
  for (const auto& c : cases) {
    std::u16string text;
    TextSink sink(text, 100);
    c.write(sink);
    sink.EndLine();
    sink.EndLine();
    EXPECT_EQ(text, c.after) << c.what;
  }
}

TEST(TextSink, CodePoints) {
  std::u16string text;
  TextSink sink(text, 100);
  for (char32_t c : {U'A', U'\U0001F600', char32_t(0), char32_t(0xD800), char32_t(0x110000), U'\uFFFF'}) {
    sink.AppendCodePoint(c);
  }
  EXPECT_EQ(text, u"A\U0001F600\uFFFD\uFFFD\uFFFD\uFFFF");
}

TEST(TextSink, StopsAtTheLimitAndStaysFull) {
  std::u16string text;
  TextSink sink(text, 4);
  sink.AppendText(u"abcd");
  EXPECT_FALSE(sink.IsFull());  // full is noticed by the next append
  sink.AppendUnit(u'e');
  EXPECT_TRUE(sink.IsFull());
  sink.EndLine();
  sink.AppendCodePoint(U'\U0001F600');
  EXPECT_EQ(text, u"abcd");

  // A run that crosses the limit is cut there and fills the sink at once; so is a
  // surrogate pair with room for one unit.
  std::u16string crossing;
  TextSink crossingSink(crossing, 4);
  crossingSink.AppendText(u"ab\r\ncdef");
  EXPECT_EQ(crossing, u"ab\nc");
  EXPECT_TRUE(crossingSink.IsFull());
  std::u16string pair;
  TextSink pairSink(pair, 2);
  pairSink.AppendUnits(u"x");
  pairSink.AppendCodePoint(U'\U0001F600');
  EXPECT_EQ(pair, u"x\xD83D");
  EXPECT_TRUE(pairSink.IsFull());
}

}  // namespace
}  // namespace Corvan::Search
