// UTF-16 paths <-> the byte strings POSIX calls take.
#pragma once

#include <string>
#include <string_view>

namespace Corvan::Platform {

// UTF-8, except that the units U+DC80-U+DCFF become the single bytes 0x80-0xFF they
// stand for (see FromNativeName).
std::string ToNativePath(std::u16string_view path);
// UTF-8 decoded; each byte that is not part of well-formed UTF-8 becomes the unit
// U+DC00 + byte, so names that are not UTF-8 survive the round trip.
std::u16string FromNativeName(std::string_view name);

}  // namespace Corvan::Platform
