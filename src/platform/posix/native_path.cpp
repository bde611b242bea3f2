/*
 * Converts UTF-16 paths to POSIX byte names and back, delegating to the byte-keeping UTF helpers.
 */
#include "platform/posix/native_path.h"

#include "base/utf.h"

namespace Corvan::Platform {

std::string ToNativePath(std::u16string_view path) { return Utf16ToUtf8KeepingBytes(path); }

std::u16string FromNativeName(std::string_view name) { return Utf8ToUtf16KeepingBytes(name); }

}  // namespace Corvan::Platform
