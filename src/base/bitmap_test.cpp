/*
 * Tests that the dispatched and scalar combining paths agree with each other and with a per-word
 * formula, that Set ignores out-of-range ids, and that Resize, SetAll and combining maps of
 * different lengths keep the bit invariants.
 */
#include "base/bitmap.h"

#include <gtest/gtest.h>

#include <random>

#include "base/cpu.h"

namespace Corvan {
namespace {

std::vector<uint64_t> RandomWords(std::mt19937_64& rng, size_t n) {
  std::vector<uint64_t> w(n);
  for (auto& x : w) x = rng();
  return w;
}

TEST(Bitmap, VectorAndScalarPathsAgreeOnRandomInput) {
  std::mt19937_64 rng(42);
  // Lengths around the four-word vector step cover the empty case, tail-only runs, one full step,
  // and a full step plus a tail.
  for (size_t n : {0u, 1u, 3u, 4u, 5u, 17u, 1000u}) {
    auto a = RandomWords(rng, n), b = RandomWords(rng, n);
    using Fn = void (*)(std::span<uint64_t>, std::span<const uint64_t>);
    struct Pair {
      Fn dispatched, scalar;
      uint64_t (*expect)(uint64_t, uint64_t);
    } ops[] = {
        {AndWords, Scalar::AndWords, [](uint64_t x, uint64_t y) { return x & y; }},
        {OrWords, Scalar::OrWords, [](uint64_t x, uint64_t y) { return x | y; }},
        {AndNotWords, Scalar::AndNotWords, [](uint64_t x, uint64_t y) { return x & ~y; }},
    };
    for (const auto& op : ops) {
      // Each operation starts from fresh copies of a, so both paths see the same input and can be
      // checked against the formula.
      auto v = a, s = a;
      op.dispatched(v, b);
      op.scalar(s, b);
      EXPECT_EQ(v, s);
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(s[i], op.expect(a[i], b[i]));
    }
  }
}

TEST(Bitmap, SetTestCountAndIterate) {
  Bitmap bm(130);
  for (size_t i : {0u, 63u, 64u, 129u, 130u, 1000u}) bm.Set(i);  // the last two are out of range
  EXPECT_EQ(bm.Count(), 4u);
  EXPECT_TRUE(bm.Test(129));
  EXPECT_FALSE(bm.Test(130));
  std::vector<size_t> ids;
  bm.ForEach([&](size_t id) {
    ids.push_back(id);
    return true;
  });
  EXPECT_EQ(ids, (std::vector<size_t>{0, 63, 64, 129}));
  bm.SetAll();
  EXPECT_EQ(bm.Count(), 130u);
  bm.Resize(65);
  // Shrinking to 65 bits keeps bits 0-64, all of which SetAll had set.
  EXPECT_EQ(bm.Count(), 65u);
  bm.Resize(200);
  EXPECT_EQ(bm.Count(), 65u);  // grown bits start clear
}

TEST(Bitmap, CombinesBitmapsOfDifferentLengthsOverTheShorter) {
  Bitmap a(200), b(64);
  a.SetAll();
  b.Set(5);
  a.And(b);
  EXPECT_EQ(a.Count(), 1u + (200 - 64));  // words beyond b stay as they were
}

}  // namespace
}  // namespace Corvan
