/*
 * Works out how a text file is encoded and decodes it into a TextSink. DecodeText checks, in this
 * order, for a UTF-8 mark, a UTF-16 mark, a guessed UTF-16 byte order and zero bytes (binary). It
 * then validates strict UTF-8 and falls back to the ANSI code page when that fails. Multi-byte
 * text goes through ConvertMultiByte in chunks of up to 1 MiB cut at character boundaries, while
 * UTF-16 is assembled in 65536-unit blocks. Both stop early once the sink reports full.
 */
#include "extract/text_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "platform/text.h"

namespace Corvan::Search {
namespace {

// These cap, in turn, the UTF-16 guess sample, the zero-byte scan, one platform conversion call
// and one appended UTF-16 block.
constexpr size_t kGuessBytes = 4096;
constexpr size_t kBinaryTestBytes = 65536;
constexpr size_t kChunkBytes = 1 << 20;
constexpr size_t kUtf16BlockUnits = 65536;

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

bool HasZeroByte(Bytes bytes) {
  size_t n = std::min(bytes.size(), kBinaryTestBytes);
  return n > 0 && std::memchr(bytes.data(), 0, n) != nullptr;
}

bool StartsWith(Bytes bytes, std::initializer_list<uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// Strict UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool IsValidUtf8(Bytes bytes) {
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  while (p < end) {
    // ASCII eight bytes at a time.
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      // Any byte with its high bit set stops the fast path, so the checks below see that byte.
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    // Well-formed three-byte sequences (Hangul, kana, ideographs) take the short way.
    if (end - p >= 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      uint32_t cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      // Values below U+0800 are overlong forms and D800 to DFFF are surrogates; both fall through
      // to the full check.
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        p += 3;
        continue;
      }
    }
    size_t n = Utf8SequenceLength(std::string_view(reinterpret_cast<const char*>(p), size_t(end - p)));
    // A zero length from Utf8SequenceLength is taken as an invalid sequence.
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// Where the bytes worth decoding as UTF-8 end: before a last sequence the file cut.
size_t WithoutCutSequence(Bytes bytes) {
  size_t n = bytes.size();
  size_t i = n;
  // Backs up over at most three trailing continuation bytes to reach a lead byte. Example:
  // "가나\xEB" (7 bytes) ends in no continuation bytes, so the lead is the 0xEB at index 6. It
  // announces 3 bytes but only 1 is present, so 6 is returned.
  for (int steps = 0; steps < 3 && i > 0 && IsContinuation(bytes[i - 1]); ++steps) --i;
  // When continuation bytes reach the start there is no lead to judge, so all bytes are kept; they
  // then fail validation and go to the ANSI branch.
  if (i == 0) return n;
  uint8_t lead = bytes[i - 1];
  size_t announced = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  return n - (i - 1) >= announced ? n : i - 1;
}

// How much of the bytes from `start` one conversion takes without splitting a
// character at its end.
size_t ChunkLength(uint32_t codePage, Bytes bytes, size_t start) {
  size_t len = std::min(kChunkBytes, bytes.size() - start);
  if (start + len == bytes.size()) return len;
  size_t cut = len;
  // For UTF-8 the cut moves back while the byte at it is a continuation byte. Other code pages
  // move it back past every byte with the high bit set, so it lands right after an ASCII byte.
  if (codePage == Platform::kCodePageUtf8) {
    while (cut > 0 && IsContinuation(bytes[start + cut])) --cut;
  } else {
    while (cut > 0 && (bytes[start + cut - 1] & 0x80)) --cut;
  }
  // If no such boundary exists in the chunk, the full length is used.
  return cut > 0 ? cut : len;
}

}  // namespace

Utf16Guess GuessUtf16(Bytes bytes) {
  size_t n = std::min(bytes.size() & ~size_t(1), kGuessBytes);
  if (n < 8) return Utf16Guess::None;
  size_t evenZeros = 0, oddZeros = 0;
  for (size_t i = 0; i < n; i += 2) {
    evenZeros += bytes[i] == 0;
    oddZeros += bytes[i + 1] == 0;
  }
  size_t units = n / 2;
  // A side counts as the high byte when at least 60% of units have a zero there and the other side
  // has zeros in under 10% of units. For "Hello" little-endian, all 5 odd bytes are zero and no
  // even byte is, giving LittleEndian.
  if (10 * oddZeros >= 6 * units && 10 * evenZeros < units) return Utf16Guess::LittleEndian;
  if (10 * evenZeros >= 6 * units) return 10 * oddZeros < units ? Utf16Guess::BigEndian : Utf16Guess::None;
  return Utf16Guess::None;
}

bool LooksBinary(Bytes bytes) {
  if (StartsWith(bytes, {0xFF, 0xFE}) || StartsWith(bytes, {0xFE, 0xFF})) return false;
  if (GuessUtf16(bytes) != Utf16Guess::None) return false;
  return HasZeroByte(bytes);
}

ExtractOutcome DecodeText(Bytes bytes, ExtractContext& context) {
  // Each branch reserves what its text can hold at most (a unit per byte, or per
  // two bytes of UTF-16), so that the text grows without copying.
  TextSink& sink = context.sink;
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
    sink.Reserve(bytes.size());
    return DecodeMultiByte(Platform::kCodePageUtf8, bytes.subspan(3), sink) ? ExtractOutcome::Read
                                                                            : ExtractOutcome::Damaged;
  }
  if (StartsWith(bytes, {0xFF, 0xFE}) || StartsWith(bytes, {0xFE, 0xFF})) {
    sink.Reserve(bytes.size() / 2);
    DecodeUtf16(bytes.subspan(2), bytes[0] == 0xFE, sink);
    return ExtractOutcome::Read;
  }
  if (Utf16Guess guess = GuessUtf16(bytes); guess != Utf16Guess::None) {
    sink.Reserve(bytes.size() / 2);
    DecodeUtf16(bytes, guess == Utf16Guess::BigEndian, sink);
    return ExtractOutcome::Read;
  }
  if (HasZeroByte(bytes)) return ExtractOutcome::NotReadable;
  sink.Reserve(bytes.size());
  Bytes prefix = bytes.first(WithoutCutSequence(bytes));
  // Only the prefix without a cut last character is validated and decoded as UTF-8. The ANSI
  // fallback converts all bytes.
  bool ok = IsValidUtf8(prefix.first(std::min(prefix.size(), size_t(INT_MAX))))
                ? DecodeMultiByte(Platform::kCodePageUtf8, prefix, sink)
                : DecodeMultiByte(Platform::AnsiCodePage(), bytes, sink);
  return ok ? ExtractOutcome::Read : ExtractOutcome::Damaged;
}

bool DecodeMultiByte(uint32_t codePage, Bytes bytes, TextSink& sink) {
  return ConvertMultiByte(codePage, bytes, [&](std::u16string_view wide) {
    sink.AppendText(wide);
    return !sink.IsFull();
  });
}

bool ConvertMultiByte(uint32_t codePage, Bytes bytes, const std::function<bool(std::u16string_view)>& each) {
  std::u16string wide;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t len = ChunkLength(codePage, bytes, pos);
    wide.clear();
    // A chunk that converts to an empty string counts as failure and ends the whole conversion.
    if (!Platform::MultiByteToUtf16(codePage, bytes.subspan(pos, len), wide) || wide.empty()) return false;
    if (!each(wide)) return true;
    pos += len;
  }
  return true;
}

void DecodeUtf16(Bytes bytes, bool bigEndian, TextSink& sink) {
  std::u16string block;
  size_t hi = bigEndian ? 0 : 1;
  size_t units = bytes.size() / 2;
  for (size_t first = 0; first < units && !sink.IsFull(); first += kUtf16BlockUnits) {
    size_t count = std::min(kUtf16BlockUnits, units - first);
    block.resize(count);
    const uint8_t* p = bytes.data() + 2 * first;
    // hi is the index of the high byte within each pair: 0 for big-endian, 1 for little-endian.
    for (size_t i = 0; i < count; ++i, p += 2) block[i] = char16_t(p[1 - hi] | p[hi] << 8);
    sink.AppendText(block);
  }
}

}  // namespace Corvan::Search
