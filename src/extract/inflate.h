// Raw DEFLATE decompression with one libdeflate decompressor per thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Search {

enum class InflateStatus : uint8_t {
  Ok,
  Damaged,   // bad data, short output, or no decompressor could be made
  TooLarge,  // the stream inflates to more than the maximum
};

// Inflates a stream whose size is known: exactly `size` bytes must come out.
InflateStatus InflateExact(Bytes compressed, size_t size, std::vector<uint8_t>& out);

// Inflates a stream whose size is not stored, into at most `maximum` bytes. The first
// attempt uses max(4 x compressed, 64 KiB) bytes (capped at `maximum`) and doubles
// while the output does not fit; bytes after the end of the stream are ignored.
InflateStatus InflateRaw(Bytes compressed, size_t maximum, std::vector<uint8_t>& out);

}  // namespace Corvan::Search
