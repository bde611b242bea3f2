/*
 * Tests PendingPostings by adding terms and comparing what ForEachInTermOrder yields with a
 * std::map filled alongside, whose ordering also gives the expected byte order of the terms.
 * Lookup is checked through a small bitmap, one-at-a-time adds are checked against batched adds,
 * and Clear and ReleaseTable are each followed by more adds.
 */
#include "index/pending_postings.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace Corvan::Search {
namespace {

using Lists = std::map<std::string, std::vector<uint32_t>>;

// Gathers every term's ids and fails the test unless terms come in strictly ascending order; the
// lambda returns true so the walk always reaches the end.
Lists Contents(const PendingPostings& p) {
  Lists out;
  std::string previous;
  bool first = true;
  p.ForEachInTermOrder([&](std::string_view term, std::span<const uint32_t> ids) {
    EXPECT_TRUE(first || previous < term) << "out of order: " << previous << " then " << term;
    first = false;
    previous = term;
    out[std::string(term)].assign(ids.begin(), ids.end());
    return true;
  });
  return out;
}

// Four words hold ids 0 to 255, but the bit count of 200 keeps ids 200 and above unset, so
// scanning all 256 also checks that limit.
std::vector<uint32_t> Lookup(const PendingPostings& p, std::string_view token, bool prefix) {
  std::vector<uint64_t> words(4, 0);
  p.Lookup(token, prefix, words, 200);
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < 256; ++id) {
    if ((words[id / 64] >> (id % 64)) & 1) ids.push_back(id);
  }
  return ids;
}

TEST(PendingPostings, KeepsEveryListWholeAndInTermOrder) {
  // Counts around the inline id and the 15-id chunks; terms alike in their first
  // eight bytes; long and Korean terms.
  Lists expected;
  const std::vector<std::pair<std::string, uint32_t>> terms = {
      {"a", 1},
      {"ab", 2},
      {"abcdefgh", 16},
      {"abcdefghi", 17},
      {"abcdefgg", 31},
      {"abcdefghij", 100},
      {"\xED\x95\x9C\xEA\xB8\x80", 46},
      {std::string(96, 'z'), 3},
  };
  PendingPostings p;
  // Ids are doubled so they ascend with gaps: a term with count c gets ids 0, 2, ..., 2(c-1), e.g.
  // abcdefghij gets 0 to 198.
  for (uint32_t id = 0; id < 150; ++id) {
    for (const auto& [term, count] : terms) {
      if (id < count) {
        p.Add(term, id * 2);
        expected[term].push_back(id * 2);
      }
    }
  }
  EXPECT_EQ(Contents(p), expected);
  EXPECT_EQ(p.TermCount(), terms.size());
  EXPECT_EQ(p.Total(), 1u + 2 + 16 + 17 + 31 + 100 + 46 + 3);
  EXPECT_EQ(Lookup(p, "abcdefgh", false).size(), 16u);
  EXPECT_EQ(Lookup(p, "abcdefgh", true).size(), 100u);  // ids below 200 of the longer terms too
  // The prefix "ab" matches ab and the four abcdef terms but not "a"; their union is again the 100
  // ids of abcdefghij.
  EXPECT_EQ(Lookup(p, "ab", true).size(), 100u);
  EXPECT_EQ(Lookup(p, "b", true).size(), 0u);
  p.Clear();
  EXPECT_EQ(p.TermCount(), 0u);
  EXPECT_EQ(p.Total(), 0u);
  EXPECT_TRUE(Contents(p).empty());
  // After Clear, ids may start again below the last one added, here 7 after 298.
  p.Add("a", 7);
  EXPECT_EQ(Contents(p), (Lists{{"a", {7}}}));
}

TEST(PendingPostings, BatchesAndSinglesAgreeThroughGrowth) {
  std::mt19937 rng(9);
  PendingPostings batched, single;
  Lists expected;
  std::string bytes;
  std::vector<uint32_t> ends;
  for (uint32_t id = 0; id < 300; ++id) {
    bytes.clear();
    ends.clear();
    std::map<std::string, bool> seen;
    for (int i = 0; i < 200; ++i) {
      // After 150 documents the vocabulary grows tenfold, so new terms keep arriving late in the
      // run.
      std::string term = "t" + std::to_string(rng() % (id < 150 ? 5000 : 50000));
      // Repeats are skipped, so the single adds and the batch see the same terms for each
      // document.
      if (seen[term]) continue;
      seen[term] = true;
      bytes += term;
      ends.push_back(uint32_t(bytes.size()));
      single.Add(term, id);
      expected[term].push_back(id);
    }
    batched.AddTerms(id, bytes, ends);
  }
  EXPECT_EQ(Contents(batched), expected);
  EXPECT_EQ(Contents(single), expected);
  EXPECT_EQ(batched.Total(), single.Total());
}

// A document's terms may come with repeats; a flush that failed after releasing the
// term table leaves the postings able to take more, even for the last document.
TEST(PendingPostings, DropsRepeatsAndComesBackFromAReleasedTable) {
  std::mt19937 rng(5);
  PendingPostings p;
  Lists expected;
  std::string bytes;
  std::vector<uint32_t> ends;
  for (uint32_t id = 0; id < 300; ++id) {
    bytes.clear();
    ends.clear();
    std::map<std::string, bool> seen;
    for (int i = 0; i < 200; ++i) {
      // Short, eight-byte and long terms, many of them twice in one document.
      const uint32_t pick = rng() % 3000;
      // pick % 3 picks the shape: "t" and at most four digits; "term" and 1000 + pick, at most
      // 3998, so exactly eight bytes; or a longer term.
      std::string term = pick % 3 == 0   ? "t" + std::to_string(pick)
                         : pick % 3 == 1 ? "term" + std::to_string(1000 + pick)
                                         : "longer-term-" + std::to_string(pick);
      bytes += term;
      ends.push_back(uint32_t(bytes.size()));
      // Only a document's first occurrence of a term is expected, while the batch is given every
      // repeat.
      if (!seen[term]) expected[term].push_back(id);
      seen[term] = true;
    }
    p.AddTerms(id, bytes, ends);
    if (id % 100 == 99) {
      p.ReleaseTable();
      // The first term of this document already has this id, so adding it again after the release
      // must leave its list as it was.
      const std::string again(bytes.data(), ends[0]);  // already in this document
      p.Add(again, id);
      p.Add("fresh" + std::to_string(id), id);
      expected["fresh" + std::to_string(id)].push_back(id);
    }
  }
  EXPECT_EQ(Contents(p), expected);
  uint64_t total = 0;
  for (const auto& [term, ids] : expected) total += ids.size();
  EXPECT_EQ(p.Total(), total);
  // A released table that is then cleared must still drop the second add of the same term with the
  // same id.
  p.ReleaseTable();
  p.Clear();
  p.Add("a", 1);
  p.Add("a", 1);
  EXPECT_EQ(Contents(p), (Lists{{"a", {1}}}));
}

}  // namespace
}  // namespace Corvan::Search
