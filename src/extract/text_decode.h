// Plain text and source files: the binary test, the UTF-16 guess, and decoding from
// UTF-8, UTF-16 (either byte order, with or without a mark) or the system's ANSI
// code page into a TextSink. Stateless; callable from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/bytes.h"
#include "extract/extract_types.h"

namespace Corvan::Search {

enum class Utf16Guess : uint8_t { None = 0, LittleEndian = 1, BigEndian = 2 };

// Guesses UTF-16 without a mark from the zero bytes among the first 4 KiB: mostly
// zero high bytes and hardly any zero low bytes. Fewer than 8 bytes: None.
Utf16Guess GuessUtf16(Bytes bytes);

// True when the bytes are not text: no UTF-16 mark or guess, and a zero byte among
// the first 64 KiB.
bool LooksBinary(Bytes bytes);

// Decodes a text file: Read, NotReadable (binary) or Damaged (conversion failed).
// UTF-8 is tried before the ANSI code page; a character cut at the end is left out.
ExtractOutcome DecodeText(Bytes bytes, ExtractContext& context);

// Converts `bytes` in `codePage` chunk by chunk (never splitting a character) into
// the sink, stopping once it is full. False when a chunk converts to nothing.
bool DecodeMultiByte(uint32_t codePage, Bytes bytes, TextSink& sink);

// Converts `bytes` in `codePage` chunk by chunk (never splitting a character) and
// hands each chunk's UTF-16 to `each`, until it returns false. False when a chunk
// converts to nothing.
bool ConvertMultiByte(uint32_t codePage, Bytes bytes, const std::function<bool(std::u16string_view)>& each);

// Decodes UTF-16 units (an odd last byte is ignored) into the sink.
void DecodeUtf16(Bytes bytes, bool bigEndian, TextSink& sink);

}  // namespace Corvan::Search
