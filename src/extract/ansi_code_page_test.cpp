// Text files in a legacy code page are read through the ANSI code page the locale
// gives. Built once per locale, each run with that locale in its environment.
#include <gtest/gtest.h>

#include "extract/text_decode.h"
#include "platform/text.h"

namespace Corvan::Search {
namespace {

// The suite is named after the locale so that each build has its own test names.
TEST(CORVAN_LOCALE_SUITE, LegacyTextFollowsTheLocale) {
  struct Sample {
    uint32_t codePage;
    std::string_view bytes;
    std::u16string_view text;
  } samples[] = {
      // 한국어 텍스트, 똠방각하 (CP949's extended Hangul, trail byte 'c')
      {949, "\xC7\xD1\xB1\xB9\xBE\xEE \xC5\xD8\xBD\xBA\xC6\xAE\r\n\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF",
       u"한국어 텍스트\n똠방각하"},
      // 日本語テキスト, ｶﾀｶﾅ (half-width kana are single bytes)
      {932, "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67\n\xB6\xC0\xB6\xC5", u"日本語テキスト\nｶﾀｶﾅ"},
  };
  ASSERT_EQ(Platform::AnsiCodePage(), uint32_t(CORVAN_EXPECTED_CODE_PAGE));
  for (const auto& s : samples) {
    if (s.codePage != Platform::AnsiCodePage()) continue;
    std::u16string text;
    TextSink sink(text, 1000);
    ExtractLimits limits;
    ExtractContext context{limits, sink};
    EXPECT_EQ(DecodeText(AsBytes(s.bytes), context), ExtractOutcome::Read);
    EXPECT_EQ(text, s.text);
  }
}

}  // namespace
}  // namespace Corvan::Search
