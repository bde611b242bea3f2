#include "base/utf.h"

#include <cstdint>
#include <cstring>

namespace Corvan {
namespace {

void PutUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Walks UTF-16; returns false at the first unpaired surrogate when strict. With
// kKeepBytes a unit U+DC80-U+DCFF standing alone becomes the byte it stands for.
template <bool kStrict, bool kKeepBytes = false>
bool Utf16To8(std::u16string_view in, std::string& out) {
  out.reserve(out.size() + in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char16_t u = in[i];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (!IsSurrogate(u)) {
      PutUtf8(u, out);
    } else if (IsHighSurrogate(u) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
      PutUtf8(0x10000 + ((char32_t(u) - 0xD800) << 10) + (in[i + 1] - 0xDC00), out);
      ++i;
    } else if (kKeepBytes && u >= 0xDC80 && u <= 0xDCFF) {
      out.push_back(static_cast<char>(u - 0xDC00));
    } else if (kStrict) {
      return false;
    } else {
      PutUtf8(0xFFFD, out);
    }
  }
  return true;
}

// Length of the maximal prefix of `in` that could begin a well-formed sequence
// (at least 1), used to decide how many bytes one U+FFFD replaces.
size_t IllFormedLength(std::string_view in) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(in[i]); };
  unsigned char lead = b(0);
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  size_t i = 1;
  if (i < in.size() && b(i) >= lo && b(i) <= hi) {
    ++i;
    while (i < need && i < in.size() && b(i) >= 0x80 && b(i) <= 0xBF) ++i;
  }
  return i;
}

// Length of the run of ASCII bytes at the start of `in`, tested eight at a time.
size_t AsciiPrefix(std::string_view in) {
  size_t i = 0;
  for (uint64_t word; i + 8 <= in.size(); i += 8) {
    std::memcpy(&word, in.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < in.size() && static_cast<unsigned char>(in[i]) < 0x80) ++i;
  return i;
}

// True when `in` starts with a well-formed three-byte sequence (most of Korean,
// Japanese and Chinese text): the quick test before the general one.
bool ThreeByteSequence(std::string_view in, char32_t* codePoint) {
  if (in.size() < 3) return false;
  auto b = [&](size_t i) { return static_cast<unsigned char>(in[i]); };
  if ((b(0) & 0xF0) != 0xE0 || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80) return false;
  char32_t cp = char32_t(b(0) & 0x0F) << 12 | char32_t(b(1) & 0x3F) << 6 | char32_t(b(2) & 0x3F);
  if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  *codePoint = cp;
  return true;
}

// With kKeepBytes every byte that begins no well-formed sequence becomes one unit
// U+DC80-U+DCFF (ASCII bytes always begin one).
template <bool kStrict, bool kKeepBytes = false>
bool Utf8To16(std::string_view in, std::u16string& out) {
  // No sequence yields more UTF-16 units than it has bytes, so the output is sized
  // once and written through a pointer; this runs on every file name of a search.
  const size_t start = out.size();
  out.resize(start + in.size());
  char16_t* const first = out.data() + start;
  char16_t* at = first;
  size_t i = 0;
  while (i < in.size()) {
    if (size_t ascii = AsciiPrefix(in.substr(i)); ascii > 0) {
      for (size_t j = 0; j < ascii; ++j) at[j] = static_cast<unsigned char>(in[i + j]);
      at += ascii;
      i += ascii;
      continue;
    }
    char32_t cp;
    size_t n = ThreeByteSequence(in.substr(i), &cp) ? 3 : Utf8SequenceLength(in.substr(i), &cp);
    if (n != 0) {
      if (cp < 0x10000) {
        *at++ = static_cast<char16_t>(cp);
      } else {
        EncodeSurrogatePair(cp, at);
        at += 2;
      }
      i += n;
    } else if (kKeepBytes) {
      *at++ = static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(in[i]));
      ++i;
    } else if (kStrict) {
      out.resize(start);
      return false;
    } else {
      *at++ = 0xFFFD;
      i += IllFormedLength(in.substr(i));
    }
  }
  out.resize(start + size_t(at - first));
  return true;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view in, char32_t* codePoint) {
  if (in.empty()) return 0;
  auto b = [&](size_t i) { return static_cast<unsigned char>(in[i]); };
  unsigned char lead = b(0);
  if (lead < 0x80) {
    if (codePoint) *codePoint = lead;
    return 1;
  }
  size_t need = IllFormedLength(in);
  size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || need != expected) return 0;
  char32_t cp = lead & (0x7F >> expected);
  for (size_t i = 1; i < expected; ++i) cp = (cp << 6) | (b(i) & 0x3F);
  if (codePoint) *codePoint = cp;
  return expected;
}

bool Utf16ToUtf8Strict(std::u16string_view in, std::string& out) {
  out.clear();
  return Utf16To8<true>(in, out);
}

bool Utf8ToUtf16Strict(std::string_view in, std::u16string& out) {
  out.clear();
  return Utf8To16<true>(in, out);
}

void AppendUtf8(std::u16string_view in, std::string& out) { Utf16To8<false>(in, out); }
void AppendUtf16(std::string_view in, std::u16string& out) { Utf8To16<false>(in, out); }

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  AppendUtf8(in, out);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  AppendUtf16(in, out);
  return out;
}

bool Utf16ToUtf8KeepingBytesStrict(std::u16string_view in, std::string& out) {
  out.clear();
  return Utf16To8<true, true>(in, out);
}

void AppendUtf8KeepingBytes(std::u16string_view in, std::string& out) { Utf16To8<false, true>(in, out); }
void AppendUtf16KeepingBytes(std::string_view in, std::u16string& out) { Utf8To16<false, true>(in, out); }

std::string Utf16ToUtf8KeepingBytes(std::u16string_view in) {
  std::string out;
  AppendUtf8KeepingBytes(in, out);
  return out;
}

std::u16string Utf8ToUtf16KeepingBytes(std::string_view in) {
  std::u16string out;
  AppendUtf16KeepingBytes(in, out);
  return out;
}

}  // namespace Corvan
