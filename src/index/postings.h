// Postings lists: the ascending document ids of one term, as stored in segments.
//
// A list is its id count (varint), then full blocks of 128 ids, each a width byte
// and rows of eight 32-bit words holding stride-8 deltas bit-packed in eight lanes,
// then the remaining ids as varint differences. A lane's 16 deltas of width b fill
// ceil(b / 2) words, so that is how many rows a block has; lists of version 1
// segments (kPadded) had b rows, the rest zero. doc/index-format.md gives the exact
// layout.
//
// Decoding never reads outside the given bytes. Block unpacking runs on 256-bit
// vectors when UseAvx2() and on an equivalent scalar routine otherwise. All
// functions are pure and may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Search {

constexpr size_t kPostingsBlockIds = 128;

// How many rows a block of width b has.
enum class BlockRows : uint8_t {
  kPacked,  // ceil(b / 2), the rows that carry bits
  kPadded,  // b, in segments of version 1
};

// Appends the encoding of `ids`, which must be strictly ascending, with packed blocks.
void EncodePostings(std::span<const uint32_t> ids, std::vector<uint8_t>& out);

// Sets the bit of every id of the list that is below `bitCount` (and inside
// `words`). Returns false when the list is malformed; the bits of the ids decoded
// before the damage stay set.
bool DecodePostings(Bytes list, std::span<uint64_t> words, size_t bitCount, BlockRows rows = BlockRows::kPacked);

// Replaces `ids` with the ids of the list. Returns the number of bytes the list
// occupies, or 0 (and `ids` empty) when it is malformed.
size_t DecodePostings(Bytes list, std::vector<uint32_t>& ids, BlockRows rows = BlockRows::kPacked);

// Unpacks one block (the rows after the width byte) into 128 ids, continuing from
// `base`; it reads only the ceil(width / 2) rows that carry bits. Exposed so tests
// and benchmarks can compare both routines.
void UnpackBlock(const uint8_t* rows, unsigned width, uint32_t base, uint32_t* out);
namespace Scalar {
void UnpackBlock(const uint8_t* rows, unsigned width, uint32_t base, uint32_t* out);
}  // namespace Scalar

}  // namespace Corvan::Search
