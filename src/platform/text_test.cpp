// Runs unchanged on every system: the expectations are what both implementations
// must agree on.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace Corvan::Platform {
namespace {

// Conjoining jamo and combining acute accents must compose into precomposed syllables and letters,
// and empty input must succeed with empty output.
TEST(Text, NfcComposesConjoiningJamo) {
  std::u16string out;
  ASSERT_TRUE(NormalizeNfc(u"\u1112\u1161\u11AB\u1100\u116E\u11A8", out));
  EXPECT_EQ(out, u"한국");
  ASSERT_TRUE(NormalizeNfc(u"e\u0301 cafe\u0301", out));
  EXPECT_EQ(out, u"\u00E9 caf\u00E9");
  ASSERT_TRUE(NormalizeNfc(u"", out));
  EXPECT_EQ(out, u"");
}

// Letters and digits from several scripts count as alphanumeric. Underscore, spaces, no-break
// space, the euro sign, CJK punctuation, the multiplication sign and lone surrogates do not.
TEST(Text, AlphaNumericClasses) {
  struct Case {
    char16_t unit;
    bool alnum;
  } cases[] = {
      {u'a', true},   {u'Z', true},       {u'7', true},       {u'_', false},      {u' ', false},
      {u'가', true},  {u'漢', true},      {u'ア', true},      {u'é', true},       {u'ß', true},
      {u'Ж', true},   {u'٣', true},       {u'\u00A0', false}, {u'€', false},      {u'。', false},
      {u'、', false}, {u'\xD83D', false}, {u'\xDE00', false}, {u'\u00D7', false},
  };
  // Streaming the unit's number makes a failure name the case that broke.
  for (const auto& c : cases) EXPECT_EQ(IsAlphaNumeric(c.unit), c.alnum) << int(c.unit);
}

// Each lower/upper pair must map both ways through the two tables, and caseless units must map to
// themselves in both.
TEST(Text, CaseTablesAndOrdinalComparison) {
  const char16_t* upper = UpperCaseTable();
  const char16_t* lower = LowerCaseTable();
  struct Case {
    char16_t lo, up;
  } pairs[] = {{u'a', u'A'}, {u'z', u'Z'}, {u'é', u'É'}, {u'ж', u'Ж'}, {u'ω', u'Ω'}, {u'ｂ', u'Ｂ'}};
  for (const auto& p : pairs) {
    EXPECT_EQ(upper[p.lo], p.up) << int(p.lo);
    EXPECT_EQ(lower[p.up], p.lo) << int(p.up);
  }
  for (char16_t same : {u'1', u'가', u'漢', u'_'}) {
    EXPECT_EQ(upper[same], same);
    EXPECT_EQ(lower[same], same);
  }
  // Strings equal after upper-casing compare 0, and a longer string with an equal prefix sorts
  // after the shorter one.
  EXPECT_EQ(CompareOrdinalIgnoreCase(u"Report.DOCX", u"report.docx"), 0);
  EXPECT_LT(CompareOrdinalIgnoreCase(u"abc", u"ABD"), 0);
  EXPECT_GT(CompareOrdinalIgnoreCase(u"abcd", u"ABC"), 0);
  EXPECT_EQ(SimpleLowerCase(u'Ω'), u'ω');
  EXPECT_EQ(SimpleLowerCase(u'Д'), u'д');
  EXPECT_EQ(SimpleLowerCase(u'한'), u'한');
}

// Each code page must give the same text whether it goes through the shared converters or the
// host's. Output is appended after a ">" already in the string, which checks that existing content
// is kept.
TEST(Text, CodePagesConvertAlike) {
  struct Case {
    uint32_t codePage;
    std::string_view bytes;
    std::u16string text;
  } cases[] = {
      {kCodePageUtf8, "\xED\x95\x9C\xEA\xB8\x80 ok", u"한글 ok"},
      {kCodePageUtf8,
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {kCodePageWindows1252, "caf\xE9 \x80 \x93quoted\x94 \x81", u"café € \u201Cquoted\u201D \u0081"},
      {kCodePageKorean, "\xC7\xD1\xB1\xDB \xB9\xAE\xBC\xAD", u"한글 문서"},
      {kCodePageJapanese, "\x93\xFA\x96\x7B\x8C\xEA \x83\x65\x83\x4C\x83\x58\x83\x67", u"日本語 テキスト"},
      {kCodePageJapanese, "\xB1\xB2\xB3", u"ｱｲｳ"},  // half-width katakana
  };
  for (const auto& c : cases) {
    std::u16string out = u">";
    ASSERT_TRUE(MultiByteToUtf16(c.codePage, AsBytes(c.bytes), out)) << c.codePage;
    EXPECT_EQ(out, u">" + c.text) << c.codePage;
  }
  std::u16string out;
  // Empty input still succeeds for a page that needs the host converter, and out stays empty.
  EXPECT_TRUE(MultiByteToUtf16(kCodePageKorean, {}, out));
  EXPECT_TRUE(out.empty());
}

// "kok_IN" checks that a longer language code sharing the "ko" prefix is not taken as Korean; "C"
// and the empty name fall back to 1252.
TEST(Text, AnsiCodePageFollowsTheLocale) {
  struct Case {
    std::string_view locale;
    uint32_t codePage;
  } cases[] = {{"ko_KR.UTF-8", 949}, {"ko", 949}, {"ja_JP.eucJP", 932}, {"en_US.UTF-8", 1252}, {"C", 1252},
               {"kok_IN", 1252},     {"", 1252}};
  for (const auto& c : cases) EXPECT_EQ(AnsiCodePageForLocale(c.locale), c.codePage) << c.locale;
}

}  // namespace
}  // namespace Corvan::Platform
