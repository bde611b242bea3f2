/*
 * Round-trips a long non-ASCII command and checks each rejection rule of DecodeCommand with a
 * table of messages.
 */
#include "kit/command_message.h"

#include <gtest/gtest.h>

namespace Corvan::Widget::Kit {
namespace {

TEST(CommandMessageTest, LongCommandArrivesWhole) {
  std::u16string text(3000, u'가');
  std::u16string data = EncodeCommand(u"search " + text);
  // 7 units of "search ", 3000 of text and 1 NUL, at 2 bytes each, make 6016 bytes.
  EXPECT_EQ(data.size() * 2, 2 * (7 + 3000 + 1));
  auto decoded = DecodeCommand(kCommandTag, data.data(), data.size() * 2);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, u"search " + text);
}

TEST(CommandMessageTest, MalformedMessagesAreRejected) {
  std::u16string big(40000, u'x');
  const char16_t* show = u"show";
  struct Case {
    const char* what;
    uint64_t tag;
    const void* data;
    uint64_t bytes;
    bool accepted;
  };
  // "show" with its NUL is 10 bytes, and 8 bytes omit the NUL. The large cases read 65536 and
  // 65538 bytes from big's 80000.
  const Case cases[] = {
      {"well formed", kCommandTag, show, 10, true},      {"without the final NUL", kCommandTag, show, 8, true},
      {"largest", kCommandTag, big.data(), 65536, true}, {"wrong tag", kCommandTag + 1, show, 10, false},
      {"no data", kCommandTag, nullptr, 10, false},      {"empty", kCommandTag, show, 0, false},
      {"odd length", kCommandTag, show, 9, false},       {"one unit too long", kCommandTag, big.data(), 65538, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeCommand(c.tag, c.data, c.bytes).has_value(), c.accepted) << c.what;
  EXPECT_EQ(DecodeCommand(kCommandTag, show, 8), u"show");
  EXPECT_EQ(DecodeCommand(kCommandTag, show, 10), u"show");
  // 65536 bytes are 32768 units, all 'x', so no NUL is dropped.
  EXPECT_EQ(DecodeCommand(kCommandTag, big.data(), 65536)->size(), 32768u);
}

}  // namespace
}  // namespace Corvan::Widget::Kit
