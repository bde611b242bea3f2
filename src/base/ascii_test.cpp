#include "base/ascii.h"

#include <gtest/gtest.h>

namespace Corvan {
namespace {

TEST(Ascii, LowerChangesOnlyCapitalLetters) {
  EXPECT_EQ(AsciiLowered(std::string("AZaz@[`{09.Doc")), "azaz@[`{09.doc");
  // Latin-1 capitals and their UTF-8 bytes stay as they are.
  EXPECT_EQ(AsciiLowered(std::u16string(u"\u00C0\u00DEX")), u"\u00C0\u00DEx");
  EXPECT_EQ(AsciiLowered(std::string("\xC3\x80")), "\xC3\x80");
  EXPECT_EQ(AsciiLower(U'Q'), U'q');
}

}  // namespace
}  // namespace Corvan
