/*
 * Tests Segment against files laid out by hand, and SegmentWriter against that same layout.
 * HandSegment builds a file of either entry form from terms and their ids, padding blocks with
 * PadBlocks for version 1, and OpenedHand opens one from a MemEnv. The segment tests cover
 * lookups, malformed headers and damaged entries in both forms. The writer tests compare its bytes
 * with the hand layout, including postings, tables and terms larger than its 4 MiB buffer, and
 * check that a failed write leaves no final file.
 */
#include "index/segment.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "index/postings.h"
#include "index/segment_writer.h"
#include "platform/mem_env.h"

namespace Corvan::Search {
namespace {

using Platform::MemEnv;

struct TermIds {
  std::string term;
  std::vector<uint32_t> ids;
};

// A list as version 1 wrote it: each block's rows padded with zero rows to the width.
std::vector<uint8_t> PadBlocks(const std::vector<uint8_t>& packed) {
  const uint8_t* p = packed.data();
  uint32_t count = 0;
  // The block loop needs the id count, so the leading varint is read first and then copied
  // unchanged.
  EXPECT_TRUE(GetVarint32(&p, packed.data() + packed.size(), count));
  std::vector<uint8_t> out(packed.data(), p);
  // Only full blocks begin with a width byte; the ids left after them form a tail that is copied
  // as it is after the loop.
  for (uint32_t b = 0; b < count / kPostingsBlockIds; ++b) {
    const unsigned width = *p;
    // A packed block is its width byte plus 32 bytes for each pair of rows, rounded up.
    const size_t rows = 1 + 32 * ((width + 1) / 2);
    out.insert(out.end(), p, p + rows);
    // Padding brings the block to its full width: for width 5, 97 bytes are copied and 64 zero
    // bytes added, giving 1 + 32 × 5 = 161.
    out.resize(out.size() + 32 * (width / 2), 0);
    p += rows;
  }
  out.insert(out.end(), p, packed.data() + packed.size());
  return out;
}

// A segment file laid out by hand: header, postings, strings, table; today's form, or
// with version 1 the older one whose entries also hold both lengths and the frequency.
struct HandSegment {
  struct Entry {
    uint64_t postingsOffset;
    uint32_t postingsLength, stringOffset, stringLength, frequency;
  };
  uint32_t version;
  std::vector<uint8_t> postings, strings;
  std::vector<Entry> entries;

  explicit HandSegment(const std::vector<TermIds>& terms, uint32_t version = kSegmentVersion) : version(version) {
    for (const auto& t : terms) {
      std::vector<uint8_t> list;
      EncodePostings(t.ids, list);
      if (version != kSegmentVersion) list = PadBlocks(list);
      // Postings start after the 32-byte header, and a string offset counts from the start of the
      // strings area; the length and frequency fields are written only in the version 1 form.
      entries.push_back({32 + postings.size(), uint32_t(list.size()), uint32_t(strings.size()), uint32_t(t.term.size()),
                         uint32_t(t.ids.size())});
      postings.insert(postings.end(), list.begin(), list.end());
      strings.insert(strings.end(), t.term.begin(), t.term.end());
    }
  }

  std::string Bytes() const {
    std::vector<uint8_t> out = {'C', 'S', 'G', '1'};
    PutU32(out, version);
    PutU32(out, uint32_t(entries.size()));
    // A reserved word; Open reads the count at 8 and the two offsets at 16 and 24.
    PutU32(out, 0);
    // The table offset comes first in the header, even though the strings come first in the file.
    PutU64(out, 32 + postings.size() + strings.size());
    PutU64(out, 32 + postings.size());
    out.insert(out.end(), postings.begin(), postings.end());
    out.insert(out.end(), strings.begin(), strings.end());
    for (const Entry& e : entries) {
      PutU64(out, e.postingsOffset);
      // Today's entry is 12 bytes: the postings start and the string start.
      if (version == kSegmentVersion) {
        PutU32(out, e.stringOffset);
        continue;
      }
      PutU32(out, e.postingsLength);
      PutU32(out, e.stringOffset);
      PutU32(out, e.stringLength);
      PutU32(out, e.frequency);
    }
    return std::string(out.begin(), out.end());
  }
};

// A hand-built segment file opened from memory (null when it does not open).
struct OpenedHand {
  // Declared before segment, so the segment and its mapping are destroyed first.
  MemEnv env;
  std::shared_ptr<Segment> segment;
  explicit OpenedHand(const HandSegment& hand) {
    env.PutFile(u"/seg.dat", hand.Bytes());
    segment = Segment::Open(env, u"/seg.dat");
  }
};

// Listed in unsigned byte order: the Korean term's first byte, 0xEC, sorts after every ASCII
// letter.
const std::vector<TermIds> kTerms = {
    {"report", {1, 4, 9}}, {"reporting", {2, 9}}, {"reports", {3}}, {"\xEC\x84\x9C\xEC\x9A\xB8", {0, 200}},  // 서울
};

std::vector<uint32_t> Lookup(const Segment& segment, std::string_view token, bool prefix) {
  // Four 64-bit words give a bitmap of 256 ids; bitCount drops any id from 256 on.
  std::vector<uint64_t> words(4, 0);
  segment.Lookup(token, prefix, words, 256);
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < 256; ++id) {
    if ((words[id / 64] >> (id % 64)) & 1) ids.push_back(id);
  }
  return ids;
}

TEST(Segment, OpensAHandBuiltFileOfEitherVersionAndLooksUpTerms) {
  TermIds zz{"zz", {}};  // two blocks and a tail, sorted before the Korean term
  // The ids run 5, 14, … up to 2993, which makes 333 of them.
  for (uint32_t id = 5; id < 3000; id += 9) zz.ids.push_back(id);
  std::vector<TermIds> terms = kTerms;
  terms.insert(terms.begin() + 3, zz);
  for (uint32_t version : {1u, kSegmentVersion}) {
    SCOPED_TRACE(version);
    MemEnv env;
    env.PutFile(u"/seg-1.dat", HandSegment(terms, version).Bytes());
    auto segment = Segment::Open(env, u"/seg-1.dat");
    ASSERT_TRUE(segment);
    ASSERT_EQ(segment->TermCount(), terms.size());
    EXPECT_EQ(segment->Term(1), "reporting");
    EXPECT_EQ(segment->DocumentFrequency(1), 2u);
    EXPECT_EQ(Lookup(*segment, "report", false), (std::vector<uint32_t>{1, 4, 9}));
    // The prefix form unites the lists of report, reporting and reports.
    EXPECT_EQ(Lookup(*segment, "report", true), (std::vector<uint32_t>{1, 2, 3, 4, 9}));
    EXPECT_EQ(Lookup(*segment, "reporti", true), (std::vector<uint32_t>{2, 9}));
    EXPECT_EQ(Lookup(*segment, "reporti", false), (std::vector<uint32_t>{}));
    EXPECT_EQ(Lookup(*segment, "\xEC\x84\x9C", true), (std::vector<uint32_t>{0, 200}));
    // LowerBound lands on the Korean term, which does not begin with zzz, so the walk stops at
    // once.
    EXPECT_EQ(Lookup(*segment, "zzz", true), (std::vector<uint32_t>{}));
    std::vector<uint32_t> ids;
    // The list is decoded with this segment's own block layout: padded for version 1, packed for
    // today's.
    EXPECT_GT(DecodePostings(segment->Postings(3), ids, segment->Rows()), 0u);
    EXPECT_EQ(ids, zz.ids);
    EXPECT_EQ(segment->DocumentFrequency(3), zz.ids.size());
  }
}

// Writes `terms` through a SegmentWriter; whether every step succeeded.
bool WriteTerms(MemEnv& env, const std::u16string& path, const std::vector<TermIds>& terms) {
  SegmentWriter writer(env, path);
  if (!writer.Create()) return false;
  for (const auto& t : terms) {
    if (!writer.Add(t.term, t.ids)) return false;
  }
  return writer.Finish();
}

std::string FileBytes(const MemEnv& env, std::u16string_view path) {
  std::string bytes;
  EXPECT_TRUE(env.GetFileContents(path, &bytes));
  return bytes;
}

TEST(SegmentWriter, WritesExactlyTheHandLayout) {
  MemEnv env;
  ASSERT_TRUE(WriteTerms(env, u"/seg-7.dat", kTerms));
  // The writer's output must equal the hand layout byte for byte, and the move must leave no .tmp
  // name behind.
  EXPECT_EQ(FileBytes(env, u"/seg-7.dat"), HandSegment(kTerms).Bytes());
  EXPECT_FALSE(env.Exists(u"/seg-7.dat.tmp"));
}

TEST(SegmentWriter, WritesPostingsBeyondItsBufferInPieces) {
  MemEnv env;
  std::vector<TermIds> terms;
  for (int t = 0; t < 80; ++t) {
    TermIds term{"t" + std::to_string(100 + t), {}};
    // Each term gets tens of thousands of ids, so the encoded postings pass 4 MiB and must be
    // written in more than one piece.
    for (uint32_t id = uint32_t(t); id < 3'000'000; id += 29 + t) term.ids.push_back(id);
    terms.push_back(std::move(term));
  }
  ASSERT_TRUE(WriteTerms(env, u"/seg-2.dat", terms));
  auto segment = Segment::Open(env, u"/seg-2.dat");
  ASSERT_TRUE(segment);
  // This confirms that the file really exceeded one 4 MiB piece.
  ASSERT_GT(segment->FileSize(), kSegmentWriteBytes);
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < terms.size(); ++i) {
    ASSERT_EQ(segment->Term(i), terms[i].term);
    ASSERT_GT(DecodePostings(segment->Postings(i), ids), 0u);
    ASSERT_EQ(ids, terms[i].ids);
  }
}

TEST(SegmentWriter, ManyTermsSpillTheirTableAndStringsAndStillGiveTheLayout) {
  std::vector<TermIds> terms;
  for (uint32_t i = 0; i < 400000; ++i) {  // a table of 4.8 MB
    char term[16];
    // Zero-padding to seven digits keeps byte order equal to numeric order, since Add needs
    // ascending terms.
    std::snprintf(term, sizeof term, "t%07u", i);
    terms.push_back({term, {i, i + 7}});
  }
  MemEnv env;
  {
    SegmentWriter writer(env, u"/seg-4.dat");
    ASSERT_TRUE(writer.Create());
    for (const auto& t : terms) ASSERT_TRUE(writer.Add(t.term, t.ids));
    // The table has passed its 4 MiB buffer, so its scratch file already exists before Finish.
    EXPECT_TRUE(env.Exists(u"/seg-4.dat.table.tmp"));
    ASSERT_TRUE(writer.Finish());
  }
  // Compared with == so that a failure does not print megabytes of file contents.
  EXPECT_TRUE(FileBytes(env, u"/seg-4.dat") == HandSegment(terms).Bytes());
  // The scratch files are removed when the writer is destroyed at the end of the block above.
  EXPECT_FALSE(env.Exists(u"/seg-4.dat.table.tmp"));
  EXPECT_FALSE(env.Exists(u"/seg-4.dat.strings.tmp"));
}

// Only a damaged input gives a term this long, but the writer must still keep it whole
// and in place, around terms held in its buffer.
TEST(SegmentWriter, ATermLongerThanItsBufferIsWrittenWhole) {
  // The middle term is longer than a spill's buffer plus its spare room, so it goes out through
  // AppendLarge after a's bytes, and c's bytes are held behind it.
  const std::vector<TermIds> terms = {{"a", {1}},
                                      {"b" + std::string(kSegmentWriteBytes + 0x20000, 'x'), {2, 3}},
                                      {"c", {4}}};
  MemEnv env;
  ASSERT_TRUE(WriteTerms(env, u"/seg-5.dat", terms));
  EXPECT_TRUE(FileBytes(env, u"/seg-5.dat") == HandSegment(terms).Bytes());
}

TEST(SegmentWriter, AFailedWriteFailsTheFinish) {
  MemEnv env;
  SegmentWriter writer(env, u"/seg-3.dat");
  ASSERT_TRUE(writer.Create());
  ASSERT_TRUE(writer.Add("a", std::vector<uint32_t>{1}));
  env.FailMutation(1, Platform::IoStatus::DiskFull);
  // Finish must report the injected DiskFull and must not move the file to its final name.
  EXPECT_FALSE(writer.Finish());
  EXPECT_FALSE(env.Exists(u"/seg-3.dat"));
}

TEST(Segment, RefusesFilesThatAreNotWellFormed) {
  const std::string good = HandSegment(kTerms).Bytes();
  auto withU64 = [&](size_t offset, uint64_t value) {
    std::string s = good;
    StoreU64(reinterpret_cast<uint8_t*>(s.data()) + offset, value);
    return s;
  };
  auto withU32 = [&](size_t offset, uint32_t value) {
    std::string s = good;
    StoreU32(reinterpret_cast<uint8_t*>(s.data()) + offset, value);
    return s;
  };
  // Read from the good file so that a case can place the strings offset just past it.
  const uint64_t tableOffset = LoadU64(reinterpret_cast<const uint8_t*>(good.data()) + 16);
  // Each case breaks one check of Open: 31 bytes is below the header; dropping the last byte
  // leaves 47 table bytes for four 12-byte entries; a count of 5 needs 60 bytes; version 1 needs 4
  // × 24 = 96; an offset near 2^64 lies past the file.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"shorter than the header", good.substr(0, 31)},
      {"wrong magic", "CSG2" + good.substr(4)},
      {"table cut short", good.substr(0, good.size() - 1)},
      {"more terms than the table holds", withU32(8, 5)},
      {"term count of all ones", withU32(8, 0xFFFFFFFF)},
      {"table offset beyond the file", withU64(16, good.size() + 1)},
      {"table offset near 2^64", withU64(16, ~uint64_t(0) - 8)},
      {"strings offset above the table offset", withU64(24, tableOffset + 1)},
      {"version 1, whose table is twice as large", withU32(4, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemEnv env;
    env.PutFile(u"/seg.dat", c.bytes);
    EXPECT_FALSE(Segment::Open(env, u"/seg.dat"));
  }
  MemEnv env;
  EXPECT_FALSE(Segment::Open(env, u"/missing.dat"));
  // The file is 32 bytes holding only the magic. Version 0 means 24-byte entries, but zero terms
  // and zero offsets pass every check.
  env.PutFile(u"/empty.dat", std::string(32, '\0').replace(0, 4, "CSG1"));
  auto empty = Segment::Open(env, u"/empty.dat");
  ASSERT_TRUE(empty);  // a segment of no terms
  // LowerBound returns 0, which equals the term count, so nothing is walked.
  EXPECT_EQ(Lookup(*empty, "a", true), (std::vector<uint32_t>{}));
}

TEST(Segment, ADamagedEntryContributesNothingAndTheWalkGoesOn) {
  HandSegment hand(kTerms, 1);         // in the older form, where each entry has its own lengths
  hand.entries[0].postingsOffset = 8;  // inside the header
  hand.entries[1].postingsLength = uint32_t(hand.postings.size()) + 1;  // overruns the strings
  hand.entries[3].stringOffset = 1000;                                  // term outside the strings
  const OpenedHand opened(hand);
  const auto& segment = opened.segment;
  ASSERT_TRUE(segment);
  EXPECT_TRUE(segment->Postings(0).empty());
  EXPECT_TRUE(segment->Postings(1).empty());
  EXPECT_EQ(segment->Term(3), "");
  // LowerBound finds entry 0; report and reporting add nothing, reports adds 3, and the empty
  // damaged term 3 ends the walk.
  EXPECT_EQ(Lookup(*segment, "report", true), (std::vector<uint32_t>{3}));
  // The empty damaged term sorts below the token, so LowerBound returns 4 and nothing is found.
  EXPECT_EQ(Lookup(*segment, "\xEC\x84\x9C", true), (std::vector<uint32_t>{}));
}

// Today's entries end where the next one starts, so a damaged start also spoils the
// entry before it; neither may be read outside its area.
TEST(Segment, ADamagedCompactEntryMakesItAndItsNeighbourEmpty) {
  HandSegment hand(kTerms);
  hand.entries[0].postingsOffset = 8;                              // inside the header
  hand.entries[2].postingsOffset = 32 + hand.postings.size() + 1;  // past the strings offset
  hand.entries[3].stringOffset = 1000;                             // term outside the strings
  const OpenedHand opened(hand);
  const auto& segment = opened.segment;
  ASSERT_TRUE(segment);
  EXPECT_TRUE(segment->Postings(0).empty());
  EXPECT_TRUE(segment->Postings(1).empty());  // it would end past the postings area
  EXPECT_TRUE(segment->Postings(2).empty());
  EXPECT_FALSE(segment->Postings(3).empty());
  // Its end is entry 2's string start, which is intact.
  EXPECT_EQ(segment->Term(1), "reporting");
  EXPECT_EQ(segment->Term(2), "");  // it would end at the damaged start
  EXPECT_EQ(segment->Term(3), "");
  EXPECT_EQ(segment->DocumentFrequency(0), 0u);
  EXPECT_EQ(segment->DocumentFrequency(3), 2u);
  // The damaged terms 2 and 3 read as empty and sort below the token, so LowerBound returns 4 and
  // even the readable reporting is never reached.
  EXPECT_EQ(Lookup(*segment, "reporting", false), (std::vector<uint32_t>{}));
}

}  // namespace
}  // namespace Corvan::Search
