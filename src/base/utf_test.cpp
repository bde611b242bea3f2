#include "base/utf.h"

#include <gtest/gtest.h>

namespace Corvan {
namespace {

TEST(Utf, RoundTripsKoreanJapaneseAndEmoji) {
  const std::u16string text = u"한국어 日本語テキスト ASCII \U0001F600 é";
  std::string utf8;
  ASSERT_TRUE(Utf16ToUtf8Strict(text, utf8));
  EXPECT_EQ(utf8, "한국어 日本語テキスト ASCII \xF0\x9F\x98\x80 é");
  std::u16string back;
  ASSERT_TRUE(Utf8ToUtf16Strict(utf8, back));
  EXPECT_EQ(back, text);
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
}

TEST(Utf, StrictFormsRefuseIllFormedInput) {
  std::string out8;
  std::u16string out16;
  EXPECT_FALSE(Utf16ToUtf8Strict(std::u16string(1, char16_t(0xD800)), out8));
  EXPECT_FALSE(Utf16ToUtf8Strict(u"a" + std::u16string(1, char16_t(0xDC00)) + u"b", out8));
  for (std::string_view bad : {"\x80", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                               "\xE3\x81", "\xFF", "a\xC3"}) {
    EXPECT_FALSE(Utf8ToUtf16Strict(bad, out16)) << testing::PrintToString(bad);
  }
}

TEST(Utf, ReplacingFormsReplaceEachMaximalIllFormedSubsequence) {
  struct Case {
    std::string_view in;
    std::u16string out;
  } cases[] = {
      {"a\x80z", u"a\uFFFDz"},
      {"\xE3\x81", u"\uFFFD"},                    // truncated 3-byte sequence: one replacement
      {"\xE3\x81z", u"\uFFFDz"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},              // overlong lead is never valid
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // encoded surrogate
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << testing::PrintToString(c.in);
  EXPECT_EQ(Utf16ToUtf8(u"x" + std::u16string(1, char16_t(0xDBFF))), "x\xEF\xBF\xBD");
}

TEST(Utf, SequenceLength) {
  char32_t cp = 0;
  EXPECT_EQ(Utf8SequenceLength("\xEA\xB0\x80", &cp), 3u);
  EXPECT_EQ(cp, U'가');
  EXPECT_EQ(Utf8SequenceLength("\xEA\xB0"), 0u);
  EXPECT_EQ(Utf8SequenceLength(""), 0u);
}

}  // namespace
}  // namespace Corvan
