/*
 * Tests the UTF conversions: code points to one or two units, strict round trips of mixed scripts
 * and emoji, refusal of ill-formed input, one U+FFFD per maximal ill-formed subsequence,
 * byte-keeping round trips and sequence lengths.
 */
#include "base/utf.h"

#include <gtest/gtest.h>

namespace Corvan {
namespace {

TEST(Utf, EncodeCodePointGivesOneOrTwoUnitsAndReplacesWhatIsNoScalarValue) {
  struct Case {
    char32_t in;
    std::u16string out;
  } cases[] = {
      {U'a', u"a"},
      {0xFFFF, u"\uFFFF"},
      {0x10000, u"\U00010000"},
      {0x1F600, u"\U0001F600"},
      {0x10FFFF, u"\U0010FFFF"},
      {0, u"\uFFFD"},
      {0xD800, u"\uFFFD"},
      {0xDFFF, u"\uFFFD"},
      {0x110000, u"\uFFFD"},
  };
  for (const auto& c : cases) {
    char16_t units[2];
    // The returned unit count sizes the string, so two-unit cases check both halves of the pair.
    EXPECT_EQ(std::u16string(units, EncodeCodePoint(c.in, units)), c.out) << uint32_t(c.in);
  }
}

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
  // These are a lone continuation byte, overlong forms, an encoded surrogate, a value above
  // U+10FFFF, truncated sequences and a byte never used in UTF-8.
  for (std::string_view bad :
       {"\x80", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\xFF", "a\xC3"}) {
    EXPECT_FALSE(Utf8ToUtf16Strict(bad, out16)) << testing::PrintToString(bad);
  }
}

TEST(Utf, ReplacingFormsReplaceEachMaximalIllFormedSubsequence) {
  struct Case {
    std::string_view in;
    std::u16string out;
  } cases[] = {
      {"a\x80z", u"a\uFFFDz"},
      {"\xE3\x81", u"\uFFFD"},  // truncated 3-byte sequence: one replacement
      {"\xE3\x81z", u"\uFFFDz"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},            // overlong lead is never valid
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  // \xC0 can lead no sequence, so IllFormedLength gives 1 and \x80 is judged alone, giving two
  // replacements. \xA0 is outside ED's second-byte range 80-9F, so that case gives three.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << testing::PrintToString(c.in);
  // A final high surrogate with no low one becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(Utf16ToUtf8(u"x" + std::u16string(1, char16_t(0xDBFF))), "x\xEF\xBF\xBD");
}

// Bytes of a file name that are not UTF-8 travel as the lone units U+DC80-U+DCFF and
// come back as the same bytes.
TEST(Utf, KeepingBytesCarriesNamesThatAreNotUtf8) {
  const std::string names[] = {
      "\xB9\xAE\xBC\xAD.hwp",         // "문서" in CP949
      "\x95\xB6\x8F\x91 report.txt",  // "文書" in Shift-JIS
      "plain \xEA\xB0\x80 and \xFF\xFE",
      "cut \xE3\x81",
      "\xED\xA0\x80 encoded surrogate",
  };
  // Both the strict encoder and the appending encoder must give back the original bytes, and the
  // appending one must keep the buffer's prefix.
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    std::u16string wide = Utf8ToUtf16KeepingBytes(name);
    std::string back;
    ASSERT_TRUE(Utf16ToUtf8KeepingBytesStrict(wide, back));
    EXPECT_EQ(back, name);
    std::string appended = "x";
    AppendUtf8KeepingBytes(wide, appended);
    EXPECT_EQ(appended, "x" + name);
  }
  // \xB9 begins no sequence, so it becomes the lone unit U+DC00 + 0xB9.
  EXPECT_EQ(Utf8ToUtf16KeepingBytes("a\xB9z"), u"a\xDCB9z");
  std::string out;
  // U+D800 lies outside DC80-DCFF, so it stands for no byte.
  EXPECT_FALSE(Utf16ToUtf8KeepingBytesStrict(std::u16string(1, char16_t(0xD800)), out));
  EXPECT_FALSE(Utf16ToUtf8KeepingBytesStrict(std::u16string(1, char16_t(0xDC41)), out));  // stands for no byte
  // The failed strict call cleared out and wrote nothing, so out holds only the replacement.
  AppendUtf8KeepingBytes(std::u16string(1, char16_t(0xDC41)), out);
  EXPECT_EQ(out, "\xEF\xBF\xBD");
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
