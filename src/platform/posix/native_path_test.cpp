/*
 * Checks that names decoded by FromNativeName and re-encoded by ToNativePath come back byte for
 * byte, including names that are not valid UTF-8.
 */
#include "platform/posix/native_path.h"

#include <gtest/gtest.h>

namespace Corvan::Platform {
namespace {

TEST(NativePath, NamesThatAreNotUtf8SurviveTheRoundTrip) {
  for (std::string_view name :
       {"plain.txt", "보고서.hwp", "\xB1\xB8 cp949 bytes", "bad\xFF\xFE", "\xF0\x9F\x98\x80.txt"}) {
    std::u16string wide = FromNativeName(name);
    EXPECT_EQ(ToNativePath(wide), name);
  }
  // A lone 0xFF byte becomes U+DC00 + 0xFF, while a valid four-byte sequence decodes to its
  // surrogate pair.
  EXPECT_EQ(FromNativeName("a\xFF"), u"a\xDCFF");
  EXPECT_EQ(FromNativeName("\xF0\x9F\x98\x80"), u"\U0001F600");
}

}  // namespace
}  // namespace Corvan::Platform
