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

// The surrogate pair of a supplementary code point (U+10000-U+10FFFF) in out[0..1].
inline void EncodeSurrogatePair(char32_t c, char16_t* out) {
  c -= 0x10000;
  out[0] = char16_t(0xD800 + (c >> 10));
  out[1] = char16_t(0xDC00 + (c & 0x3FF));
}

// The UTF-16 form of a Unicode scalar value in `out` (room for two units), returning
// how many units it has; 0, surrogates and values above U+10FFFF give U+FFFD.
inline size_t EncodeCodePoint(char32_t c, char16_t* out) {
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x10000) {
    out[0] = char16_t(c);
    return 1;
  }
  EncodeSurrogatePair(c, out);
  return 2;
}

// Length in bytes of the well-formed UTF-8 sequence at the start of `in`, or 0 if
// `in` does not start with one.
size_t Utf8SequenceLength(std::string_view in, char32_t* codePoint = nullptr);

}  // namespace Corvan
