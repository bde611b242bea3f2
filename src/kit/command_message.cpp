/*
 * Converts between command text and the UTF-16 data of a command message carrying a trailing NUL.
 */
#include "kit/command_message.h"

#include <cstring>

namespace Corvan::Widget::Kit {

std::optional<std::u16string> DecodeCommand(uint64_t tag, const void* data, uint64_t byteCount) {
  if (tag != kCommandTag || data == nullptr) return std::nullopt;
  if (byteCount == 0 || byteCount > kMaxCommandBytes || byteCount % 2 != 0) return std::nullopt;
  std::u16string text(byteCount / 2, u'\0');
  std::memcpy(text.data(), data, byteCount);
  // byteCount is at least 2, so text is never empty here. Only one final NUL is dropped, so a lone
  // NUL decodes to an empty command.
  if (text.back() == u'\0') text.pop_back();
  return text;
}

std::u16string EncodeCommand(std::u16string_view text) {
  std::u16string data(text);
  data.push_back(u'\0');
  return data;
}

}  // namespace Corvan::Widget::Kit
