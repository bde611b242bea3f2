// The wire form of a command between two instances of the program: a WM_COPYDATA
// message whose data is the command in UTF-16 with its terminating NUL. Decoding
// is the receiver's whole check of what another process sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvan::Widget::Kit {

inline constexpr uint32_t kCommandTag = 0x43525349;
inline constexpr uint64_t kMaxCommandBytes = 65536;

// The command text of a message, or nullopt unless the tag matches, the data is
// present and the byte count is even and between 1 and kMaxCommandBytes. A final
// NUL is not part of the text.
std::optional<std::u16string> DecodeCommand(uint64_t tag, const void* data, uint64_t byteCount);

// The data to send for `text`: the text and a NUL (byte count 2 × (length + 1)).
std::u16string EncodeCommand(std::u16string_view text);

}  // namespace Corvan::Widget::Kit
