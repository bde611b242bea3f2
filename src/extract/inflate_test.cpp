/*
 * Tests the two inflate entry points on streams compressed at level 9 by libdeflate. The raw
 * stream test checks that the buffer grows past its first guess and respects the maximum. The
 * exact-size test checks that the output must match the stated length. A third test feeds input
 * that is not a valid stream.
 */
#include "extract/inflate.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <random>

namespace Corvan::Search {
namespace {

// Compresses into a buffer of the compressor's worst-case bound, then shrinks it to the length
// actually written.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(9);
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

TEST(Inflate, RawStreamGrowsItsBufferUntilTheMaximum) {
  // 1 MiB of text-like bytes deflates to a few KiB: the first 64 KiB guess is too small.
  std::vector<uint8_t> data(1 << 20);
  std::mt19937 rng(3);
  // About one byte in 64 (`rng() % 64 == 0`) is random and the rest repeat the 13-character
  // phrase. Seed 3 keeps the packed size the same from run to run.
  for (size_t i = 0; i < data.size(); ++i) data[i] = rng() % 64 ? uint8_t("section text "[i % 13]) : uint8_t(rng());
  std::vector<uint8_t> packed = Deflate(data);
  // Here 4 × packed is below 1 MiB, and so is 64 KiB. The first buffer is therefore smaller than
  // the output, and at least one doubling must happen.
  ASSERT_LT(packed.size() * 4, data.size());
  packed.push_back(0xAB);  // bytes after the end of the stream are ignored
  std::vector<uint8_t> out;
  ASSERT_EQ(InflateRaw(packed, 256u << 20, out), InflateStatus::Ok);
  EXPECT_EQ(out, data);
  // A maximum one byte short of the output fails as TooLarge and leaves `out` empty.
  EXPECT_EQ(InflateRaw(packed, data.size() - 1, out), InflateStatus::TooLarge);
  EXPECT_TRUE(out.empty());
  // The cap is inclusive: a maximum exactly equal to the output size still succeeds.
  EXPECT_EQ(InflateRaw(packed, data.size(), out), InflateStatus::Ok);
}

TEST(Inflate, ExactSizeMustMatch) {
  std::vector<uint8_t> data(5000, 'x');
  std::vector<uint8_t> packed = Deflate(data), out;
  EXPECT_EQ(InflateExact(packed, data.size(), out), InflateStatus::Ok);
  EXPECT_EQ(out, data);
  EXPECT_EQ(InflateExact(packed, data.size() + 1, out), InflateStatus::Damaged);
  EXPECT_EQ(InflateExact(packed, data.size() - 1, out), InflateStatus::Damaged);
  EXPECT_TRUE(out.empty());
}

TEST(Inflate, GarbageIsDamaged) {
  std::vector<uint8_t> garbage = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12}, out;
  EXPECT_EQ(InflateRaw(garbage, 1 << 20, out), InflateStatus::Damaged);
  EXPECT_EQ(InflateExact(garbage, 10, out), InflateStatus::Damaged);
  // Empty input is Damaged, not an Ok result with empty output.
  EXPECT_EQ(InflateRaw({}, 1 << 20, out), InflateStatus::Damaged);
}

}  // namespace
}  // namespace Corvan::Search
