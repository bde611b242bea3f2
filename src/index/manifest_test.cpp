#include "index/manifest.h"

#include <gtest/gtest.h>

#include "index/merge_policy.h"

namespace Corvan::Search {
namespace {

TEST(Manifest, HasItsByteLayoutAndRoundTrips) {
  Manifest m{10, 9, 0, 77, {3, 8}};
  m.pathsLength = 0x0102030405060708ull;
  m.deadBytes = 300;
  m.deleted = {0b1000000101};
  const std::vector<uint8_t> expected = {
      'C',  'S',  'M', '2', 2, 0, 0, 0, 10, 0, 0, 0, 9, 0, 0, 0,  //
      8,    7,    6,   5,   4, 3, 2, 1, 77, 0, 0, 0, 0, 0, 0, 0,  //
      44,   1,    0,   0,   0, 0, 0, 0, 2,  0, 0, 0,              // dead bytes, segment count
      3,    0,    0,   0,   8, 0, 0, 0,                           // segments
      0x05, 0x02,                                                 // deleted 0, 2 and 9 of 10
  };
  EXPECT_EQ(EncodeManifest(m), expected);
  EXPECT_EQ(DecodeManifest(expected), m);
  EXPECT_EQ(EncodeManifest(Manifest{}).size(), 44u);
  EXPECT_EQ(DecodeManifest(EncodeManifest(Manifest{})), Manifest{});
}

// Deleted bits beyond the documents are not part of the state; words without a
// deletion are left off, so equal states compare equal.
TEST(Manifest, DeletedBitsStopAtTheDocumentCount) {
  Manifest m{3, 1, 0, 0, {}};
  m.deleted = {0xFF, 0};
  std::vector<uint8_t> bytes = EncodeManifest(m);
  EXPECT_EQ(bytes.size(), 45u);
  EXPECT_EQ(DecodeManifest(bytes)->deleted, std::vector<uint64_t>{0b111});
  m.deleted = {0, 0};
  EXPECT_EQ(DecodeManifest(EncodeManifest(m))->deleted, std::vector<uint64_t>{});
}

TEST(Manifest, ReadsTheOlderFormThatNamesALog) {
  const std::vector<uint8_t> older = {
      'C', 'S', 'M', 'F', 1, 0, 0, 0, 5,  0, 0, 0, 9, 0, 0, 0,  //
      8,   7,   6,   5,   4, 3, 2, 1, 77, 0, 0, 0, 0, 0, 0, 0,  //
      2,   0,   0,   0,   3, 0, 0, 0, 8,  0, 0, 0,
  };
  Manifest expected{5, 9, 0x0102030405060708ull, 77, {3, 8}, 1};
  expected.legacy = true;
  EXPECT_EQ(DecodeManifest(older), expected);
  EXPECT_FALSE(DecodeManifest(std::vector<uint8_t>(older.begin(), older.end() - 1)));
}

TEST(Manifest, RefusesShortOrForeignBytes) {
  Manifest withDeletions{20, 2, 0, 4, {1, 2}};
  withDeletions.deleted = {1};
  const std::vector<uint8_t> good = EncodeManifest(withDeletions);
  std::vector<uint8_t> foreign = good;
  foreign[3] = 'X';
  std::vector<uint8_t> hugeCount = EncodeManifest({});
  StoreU32(&hugeCount[40], 0xFFFFFFFF);
  std::vector<uint8_t> manyDocuments = EncodeManifest({});
  StoreU32(&manyDocuments[8], 0xFFFFFFFF);
  for (const auto& bytes : {std::vector<uint8_t>(good.begin(), good.begin() + 43),
                            std::vector<uint8_t>(good.begin(), good.end() - 1), foreign, hugeCount, manyDocuments}) {
    EXPECT_FALSE(DecodeManifest(bytes));
  }
}

TEST(MergePolicy, TakesTheNewestRunOrEverything) {
  struct Case {
    std::vector<uint64_t> sizes;
    size_t start;
  } cases[] = {
      {{1000, 10, 10, 10, 10, 10, 10, 10}, 1},      // 1000 is not below 4 x 70
      {{100, 50, 10, 10, 10, 10, 10, 10}, 0},       // each older file stays below 4 x the sum
      {{100, 100, 100, 100, 100, 100, 100, 1}, 0},  // the newest alone: merge all
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0},                // unreadable sizes count as 0 and max(sum, 1) lets them in
      {{9000, 5000, 300, 200, 50, 40, 30, 20}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseMergeStart(c.sizes), c.start);
}

}  // namespace
}  // namespace Corvan::Search
