/*
 * Checks each hash against values worked out by hand: the FNV offset for empty input, the two byte
 * steps of one unit, PathHash's seed and single step, NameKeyHash's folder-seeded key, and case
 * folding through a table.
 */
#include "base/hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace Corvan {
namespace {

TEST(Hash, Fnv1aMatchesTheReferenceOverLittleEndianUnits) {
  EXPECT_EQ(Fnv1aUnits(u""), 0xcbf29ce484222325ull);
  // "a" as UTF-16LE is the bytes 61 00; FNV-1a of those two bytes:
  uint64_t h = 0xcbf29ce484222325ull;
  h = (h ^ 0x61) * 0x100000001b3ull;
  h = (h ^ 0x00) * 0x100000001b3ull;
  EXPECT_EQ(Fnv1aUnits(u"a"), h);
}

TEST(Hash, CaseTableMakesPathHashesIgnoreCase) {
  std::vector<char16_t> lower(65536);
  // This table lowers only A-Z, which is enough for the two spellings below to hash alike.
  for (size_t i = 0; i < lower.size(); ++i) lower[i] = char16_t(i >= 'A' && i <= 'Z' ? i + 32 : i);
  EXPECT_EQ(PathHash(u"C:\\Docs\\Report.HWP", lower.data()), PathHash(u"c:\\docs\\report.hwp", lower.data()));
  EXPECT_NE(PathHash(u"/home/Docs", nullptr), PathHash(u"/home/docs", nullptr));
  EXPECT_EQ(PathHash(u"", nullptr), kUnitHashSeed);
  uint64_t one = (kUnitHashSeed ^ 'x') * kFnvPrime;
  EXPECT_EQ(PathHash(u"x", nullptr), one);
}

TEST(Hash, NameKeyDependsOnFolderAndName) {
  uint64_t h = ((7u ^ kUnitHashSeed) * kFnvPrime ^ 'A') * kFnvPrime;
  EXPECT_EQ(NameKeyHash(7, u"A", nullptr), h ^ (h >> 29));
  EXPECT_NE(NameKeyHash(7, u"a", nullptr), NameKeyHash(8, u"a", nullptr));
}

}  // namespace
}  // namespace Corvan
