#include "index/manifest.h"

#include <gtest/gtest.h>

#include "index/merge_policy.h"

namespace Corvan::Search {
namespace {

TEST(Manifest, HasItsByteLayoutAndRoundTrips) {
  Manifest m{5, 9, 0x0102030405060708ull, 77, {3, 8}};
  const std::vector<uint8_t> expected = {
      'C', 'S', 'M', 'F', 2, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0,  //
      8,   7,   6,   5,   4, 3, 2, 1, 77, 0, 0, 0, 0, 0, 0, 0,  //
      2,   0,   0,   0,   3, 0, 0, 0, 8, 0, 0, 0,
  };
  EXPECT_EQ(EncodeManifest(m), expected);
  EXPECT_EQ(DecodeManifest(expected), m);
  EXPECT_EQ(EncodeManifest(Manifest{}).size(), 36u);
}

TEST(Manifest, RefusesShortOrForeignBytes) {
  const std::vector<uint8_t> good = EncodeManifest({1, 2, 3, 4, {1, 2}});
  std::vector<uint8_t> foreign = good;
  foreign[3] = 'X';
  std::vector<uint8_t> hugeCount = EncodeManifest({});
  StoreU32(&hugeCount[32], 0xFFFFFFFF);
  for (const auto& bytes : {std::vector<uint8_t>(good.begin(), good.begin() + 35),
                            std::vector<uint8_t>(good.begin(), good.end() - 1), foreign, hugeCount}) {
    EXPECT_FALSE(DecodeManifest(bytes));
  }
}

TEST(MergePolicy, TakesTheNewestRunOrEverything) {
  struct Case {
    std::vector<uint64_t> sizes;
    size_t start;
  } cases[] = {
      {{1000, 10, 10, 10, 10, 10, 10, 10}, 1},  // 1000 is not below 4 x 70
      {{100, 50, 10, 10, 10, 10, 10, 10}, 0},   // each older file stays below 4 x the sum
      {{100, 100, 100, 100, 100, 100, 100, 1}, 0},  // the newest alone: merge all
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0},            // unreadable sizes count as 0 and max(sum, 1) lets them in
      {{9000, 5000, 300, 200, 50, 40, 30, 20}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseMergeStart(c.sizes), c.start);
}

}  // namespace
}  // namespace Corvan::Search
