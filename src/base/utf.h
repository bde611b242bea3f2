// UTF-16 <-> UTF-8 conversion.
//
// The strict forms refuse ill-formed input (unpaired surrogates, overlong or
// truncated UTF-8, code points above U+10FFFF) and leave `out` unspecified. The
// replacing forms never fail: every maximal ill-formed subsequence becomes one
// U+FFFD, the same result the operating systems' converters give.
#pragma once

#include <string>
#include <string_view>

namespace Corvan {

bool Utf16ToUtf8Strict(std::u16string_view in, std::string& out);
bool Utf8ToUtf16Strict(std::string_view in, std::u16string& out);

std::string Utf16ToUtf8(std::u16string_view in);
std::u16string Utf8ToUtf16(std::string_view in);

// Appending forms of the replacing conversions, for callers that reuse a buffer.
void AppendUtf8(std::u16string_view in, std::string& out);
void AppendUtf16(std::string_view in, std::u16string& out);

// UTF-8 that keeps bytes which are not UTF-8, the way file names that are not valid
// UTF-8 travel through UTF-16 on POSIX systems: such a byte (0x80-0xFF) is the unit
// U+DC00 + byte standing alone (not part of a pair). Decoding turns every byte that
// begins no well-formed sequence into such a unit; encoding turns every such unit back
// into its byte, so every name read from the system comes back as the same bytes.
// Other unpaired surrogates fail the strict form and become U+FFFD in the others.
bool Utf16ToUtf8KeepingBytesStrict(std::u16string_view in, std::string& out);
std::string Utf16ToUtf8KeepingBytes(std::u16string_view in);
std::u16string Utf8ToUtf16KeepingBytes(std::string_view in);
void AppendUtf8KeepingBytes(std::u16string_view in, std::string& out);
void AppendUtf16KeepingBytes(std::string_view in, std::u16string& out);

inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Length in bytes of the well-formed UTF-8 sequence at the start of `in`, or 0 if
// `in` does not start with one.
size_t Utf8SequenceLength(std::string_view in, char32_t* codePoint = nullptr);

}  // namespace Corvan
