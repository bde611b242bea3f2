#include "index/postings.h"

#include <gtest/gtest.h>

#include <random>

#include "base/cpu.h"

namespace Corvan::Search {
namespace {

std::vector<uint8_t> Encode(const std::vector<uint32_t>& ids) {
  std::vector<uint8_t> out;
  EncodePostings(ids, out);
  return out;
}

std::vector<uint32_t> Range(uint32_t first, uint32_t count, uint32_t step = 1) {
  std::vector<uint32_t> ids(count);
  for (uint32_t i = 0; i < count; ++i) ids[i] = first + i * step;
  return ids;
}

// Runs `f` once on the vector routine (when the processor has one) and once scalar.
template <typename F>
void OnBothPaths(F&& f) {
  for (bool scalar : {false, true}) {
    SCOPED_TRACE(scalar ? "scalar" : "dispatched");
    bool previous = ForceScalar(scalar);
    f();
    ForceScalar(previous);
  }
}

TEST(Postings, IdsZeroTo127AreOneBlockOfWidthFour) {
  // Deltas 0..7 in the first row of lanes, then 8 everywhere: lane k's word 0 holds
  // k and seven 8s, its word 1 eight 8s; two rows in all.
  std::vector<uint8_t> expected = {0x80, 0x01, 4};
  for (uint32_t k = 0; k < 8; ++k) PutU32(expected, 0x88888880u + k);
  for (uint32_t k = 0; k < 8; ++k) PutU32(expected, 0x88888888u);
  ASSERT_EQ(expected.size(), 67u);
  EXPECT_EQ(Encode(Range(0, 128)), expected);

  // Version 1 segments wrote as many rows as the width, the others zero.
  std::vector<uint8_t> padded = expected;
  padded.resize(padded.size() + 64, 0);
  std::vector<uint32_t> ids;
  EXPECT_EQ(DecodePostings(padded, ids, BlockRows::kPadded), 131u);
  EXPECT_EQ(ids, Range(0, 128));
}

TEST(Postings, SingleIdZeroIsTwoBytes) { EXPECT_EQ(Encode({0}), (std::vector<uint8_t>{0x01, 0x00})); }

TEST(Postings, BlocksAndTailSplitAt128) {
  struct Case {
    uint32_t count;
    size_t blocks;
    size_t tail;
  } cases[] = {{127, 0, 127}, {128, 1, 0}, {300, 2, 44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const std::vector<uint32_t> ids = Range(5, c.count, 3);  // deltas of 3: one-byte varints, width 5
    const std::vector<uint8_t> bytes = Encode(ids);
    const size_t countBytes = c.count < 128 ? 1 : 2;
    size_t pos = countBytes;
    for (size_t b = 0; b < c.blocks; ++b) {
      ASSERT_LT(pos, bytes.size());
      const uint8_t width = bytes[pos];
      EXPECT_EQ(width, 5);  // deltas 5..26 against base 0, 3..24 later, 24 at stride 8
      pos += 1 + 32u * 3;   // ceil(5 / 2) rows
    }
    EXPECT_EQ(bytes.size() - pos, c.tail);  // one byte per tail id
    std::vector<uint32_t> decoded;
    EXPECT_EQ(DecodePostings(bytes, decoded), bytes.size());
    EXPECT_EQ(decoded, ids);
  }
}

TEST(Postings, RoundTripsDenseSparseAndExtremeLists) {
  std::mt19937 rng(7);
  std::vector<std::vector<uint32_t>> lists = {
      {}, Range(0, 1000), Range(1000000, 5000, 977), {0, 0xFFFFFFFFu}, Range(0xFFFFFFFFu - 256 * 1000, 257, 1000),
  };
  // Gaps of every bit width up to 32 inside one block.
  std::vector<uint32_t> widths;
  uint64_t v = 0;
  for (int i = 0; i < 256 && v < 0xFFFFFFFFull; ++i) {
    widths.push_back(uint32_t(v));
    v += 1 + (rng() >> (rng() % 32));
  }
  lists.push_back(widths);
  std::vector<uint32_t> random;
  for (uint32_t id = 0; random.size() < 20000; id += 1 + rng() % 40) random.push_back(id);
  lists.push_back(random);
  OnBothPaths([&] {
    for (const auto& ids : lists) {
      const std::vector<uint8_t> bytes = Encode(ids);
      std::vector<uint32_t> decoded;
      ASSERT_EQ(DecodePostings(bytes, decoded), bytes.size());
      ASSERT_EQ(decoded, ids);
      std::vector<uint64_t> words(size_t(1) << 20, 0);  // ids below 2^26
      ASSERT_TRUE(DecodePostings(bytes, words, words.size() * 64));
      for (uint32_t id : ids) {
        if (id < words.size() * 64) {
          ASSERT_TRUE((words[id >> 6] >> (id & 63)) & 1) << id;
        }
      }
    }
  });
}

TEST(Postings, VectorAndScalarUnpackAgreeForEveryWidth) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(11);
  for (unsigned width = 0; width <= 32; ++width) {
    std::vector<uint8_t> rows(32u * width);
    for (auto& b : rows) b = uint8_t(rng());
    uint32_t vector[128], scalar[128];
    const uint32_t base = rng();
    UnpackBlock(rows.data(), width, base, vector);
    Scalar::UnpackBlock(rows.data(), width, base, scalar);
    ASSERT_EQ(std::vector<uint32_t>(vector, vector + 128), std::vector<uint32_t>(scalar, scalar + 128)) << width;
  }
}

TEST(Postings, VectorAndScalarEncodersWriteTheSameBytesForEveryWidth) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(13);
  for (unsigned width = 0; width <= 32; ++width) {
    SCOPED_TRACE(width);
    // A block whose stride-8 deltas (against 0 for the first eight) reach exactly this
    // width, and one tail id.
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (uint32_t(1) << width) - 1;
    std::vector<uint32_t> ids;
    for (unsigned n = 0; n < 128; ++n) {
      const uint32_t delta = n == 77 ? mask : rng() & mask;
      ids.push_back((n < 8 ? 0 : ids[n - 8]) + delta);
    }
    ids.push_back(ids.back() + 1);
    std::vector<uint8_t> vector, scalar;
    const bool previous = ForceScalar(true);
    EncodePostings(ids, scalar);
    ForceScalar(false);
    EncodePostings(ids, vector);
    ForceScalar(previous);
    ASSERT_EQ(vector.size(), 2 + 1 + 32u * ((width + 1) / 2) + 1);  // count, width, rows, tail
    ASSERT_EQ(vector[2], width);
    ASSERT_EQ(vector, scalar);
  }
}

TEST(Postings, BitmapIgnoresIdsAtOrBeyondItsBitCount) {
  const std::vector<uint8_t> bytes = Encode({1, 64, 99, 100, 5000});
  std::vector<uint64_t> words(2, 0);
  EXPECT_TRUE(DecodePostings(bytes, words, 100));
  EXPECT_EQ(words[0], uint64_t(1) << 1);
  EXPECT_EQ(words[1], (uint64_t(1) << 0) | (uint64_t(1) << 35));
}

TEST(Postings, MalformedListsAreRefused) {
  std::vector<uint8_t> block = Encode(Range(0, 128));
  std::vector<uint8_t> blockThenCutTail = Encode(Range(0, 130));
  blockThenCutTail.pop_back();
  std::vector<uint8_t> wideBlock = block;
  wideBlock[2] = 33;
  std::vector<uint8_t> cutBlock(block.begin(), block.end() - 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool keepsFirstBlock;
  } cases[] = {
      {"empty", {}, false},
      {"count varint cut", {0x80}, false},
      {"count varint of six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false},
      {"fifth count byte with high bit", {0x81, 0x80, 0x80, 0x80, 0x80}, false},
      {"width above 32", wideBlock, false},
      {"block running past the end", cutBlock, false},
      {"tail varint running past the end", blockThenCutTail, true},
      {"tail varint of six bytes", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, false},
  };
  OnBothPaths([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<uint32_t> ids = {42};
      EXPECT_EQ(DecodePostings(c.bytes, ids), 0u);
      EXPECT_TRUE(ids.empty());
      std::vector<uint64_t> words(4, 0);
      EXPECT_FALSE(DecodePostings(c.bytes, words, 256));
      EXPECT_EQ(words[0] == ~uint64_t(0) && words[1] == ~uint64_t(0), c.keepsFirstBlock);
    }
  });
}

TEST(Postings, ListFormRefusesCountsTheBytesCannotHold) {
  // A block of width 0 repeats its base 128 times: structurally readable, but no list
  // of distinct ids looks like that, and such counts would let a few bytes claim
  // gigabytes of ids.
  std::vector<uint8_t> bytes;
  PutVarint(bytes, 128 * 4);
  bytes.insert(bytes.end(), 4, 0);
  std::vector<uint32_t> ids;
  EXPECT_EQ(DecodePostings(bytes, ids), 0u);
}

TEST(Postings, ListFormReportsTheBytesItUsed) {
  std::vector<uint8_t> bytes = Encode({3, 9});
  const size_t used = bytes.size();
  bytes.push_back(0xEE);
  std::vector<uint32_t> ids;
  EXPECT_EQ(DecodePostings(bytes, ids), used);
  EXPECT_EQ(ids, (std::vector<uint32_t>{3, 9}));
}

}  // namespace
}  // namespace Corvan::Search
