#include "extract/compound_file.h"

#include <gtest/gtest.h>

#include "testing/cfb_writer.h"

namespace Corvan::Search {
namespace {

using Testing::CfbWriter;

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 9));
  return v;
}

std::vector<std::u16string> ChildNames(const CompoundFile& cf, uint32_t entry) {
  std::vector<std::u16string> names;
  for (uint32_t c : cf.Children(entry)) names.push_back(cf.Entries()[c].name);
  return names;
}

class CompoundFileVersions : public ::testing::TestWithParam<uint16_t> {};

TEST_P(CompoundFileVersions, ListsFindsAndReadsStreamsOnBothSidesOfTheMiniCutoff) {
  CfbWriter w(GetParam());
  auto mini = Pattern(4095, 1), regular = Pattern(4096, 2), nested = Pattern(70, 3);
  w.AddStream(u"Workbook", regular);
  w.AddStream(u"Small", mini);
  w.AddStream(u"BodyText/Section0", nested);
  w.AddStream(u"Empty", {});
  auto bytes = w.Finish();
  auto cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  EXPECT_EQ(cf->SectorSize(), GetParam() == 4 ? 4096u : 512u);
  EXPECT_EQ(ChildNames(*cf, 0), (std::vector<std::u16string>{u"Empty", u"Small", u"BodyText", u"Workbook"}));

  std::vector<uint8_t> out;
  EXPECT_EQ(cf->ReadStream(u"workbook", 1 << 20, out), CfbReadResult::Ok);
  EXPECT_EQ(out, regular);
  EXPECT_EQ(cf->ReadStream(u"SMALL", 1 << 20, out), CfbReadResult::Ok);
  EXPECT_EQ(out, mini);
  EXPECT_EQ(cf->ReadStream(u"bodytext/SECTION0", 1 << 20, out), CfbReadResult::Ok);
  EXPECT_EQ(out, nested);
  EXPECT_EQ(cf->ReadStream(u"Empty", 1 << 20, out), CfbReadResult::Ok);
  EXPECT_TRUE(out.empty());

  EXPECT_EQ(cf->ReadStream(u"BodyText", 1 << 20, out), CfbReadResult::NotFound);  // a storage
  EXPECT_EQ(cf->ReadStream(u"Section0", 1 << 20, out), CfbReadResult::NotFound);  // not below the root
  EXPECT_EQ(cf->ReadStream(u"Workbook", 4095, out), CfbReadResult::TooLarge);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(cf->Find(u"BodyText/Section1"), -1);
  EXPECT_EQ(cf->Entries()[uint32_t(cf->Find(u"BODYTEXT"))].type, CfbEntryType::Storage);
}

INSTANTIATE_TEST_SUITE_P(Versions, CompoundFileVersions, ::testing::Values(3, 4));

TEST(CompoundFile, HeaderChecksRefuseTheFile) {
  CfbWriter w;
  w.AddStream(u"Stream", Pattern(100, 1));
  const auto good = w.Finish();
  ASSERT_TRUE(CompoundFile::Open(good));
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    int width;
  };
  const Case cases[] = {
      {"signature", 0, 0xD1, 1},
      {"byte order", 28, 0xFEFF, 2},
      {"version 3 with 4096-byte sectors", 30, 12, 2},
      {"version 5", 26, 5, 2},
      {"FAT sector count above the file's sectors", 44, 100, 4},
      {"DIFAT sector count above the file's sectors", 72, 100, 4},
      {"no FAT sector at all", 44, 0, 4},
      {"directory start outside the FAT", 48, 5000, 4},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    for (int i = 0; i < c.width; ++i) bytes[c.offset + i] = uint8_t(c.value >> (8 * i));
    EXPECT_FALSE(CompoundFile::Open(bytes)) << c.what;
  }
  auto bytes = good;
  bytes[w.DirectoryRecordOffset(0) + 66] = 1;  // first entry not the root
  EXPECT_FALSE(CompoundFile::Open(bytes));
  EXPECT_FALSE(CompoundFile::Open(Bytes(good).first(511)));
}

TEST(CompoundFile, ReadsAFatOfMoreThan109SectorsThroughTheDifatChain) {
  // 109 FAT sectors of 128 entries cover 13,952 sectors (about 7 MB); go past that.
  CfbWriter w(3);
  auto big = Pattern(7600000, 5);
  w.AddStream(u"Big", big);
  w.AddStream(u"Tail", Pattern(5000, 6));
  auto bytes = w.Finish();
  ASSERT_GT(w.FatSectors().size(), 109u);
  ASSERT_FALSE(w.DifatSectors().empty());
  auto cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  std::vector<uint8_t> out;
  ASSERT_EQ(cf->ReadStream(u"Big", 256u << 20, out), CfbReadResult::Ok);
  EXPECT_EQ(out, big);
  ASSERT_EQ(cf->ReadStream(u"Tail", 256u << 20, out), CfbReadResult::Ok);
  EXPECT_EQ(out, Pattern(5000, 6));

  // A DIFAT chain pointing outside the file loses the FAT sectors it would have
  // listed: the chains through them end there, and the file still opens.
  StoreU32(bytes.data() + 68, 0x00FFFFF0);
  cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  ASSERT_EQ(cf->ReadStream(u"Big", 256u << 20, out), CfbReadResult::Ok);
  EXPECT_EQ(out.size(), (109u * 128 - w.StartSector(u"Big")) * 512);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), big.begin()));
}

TEST(CompoundFile, CyclicSiblingTreesListEachChildOnce) {
  CfbWriter w;
  for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) w.AddStream(name, Pattern(10, 1));
  auto bytes = w.Finish();
  // The balanced tree: C on top, B (left A) on its left, E (left D) on its right.
  uint32_t a = w.EntryIndex(u"A"), b = w.EntryIndex(u"B"), c = w.EntryIndex(u"C"), e = w.EntryIndex(u"E");
  auto set = [&](uint32_t entry, size_t field, uint32_t value) {
    StoreU32(bytes.data() + w.DirectoryRecordOffset(entry) + field, value);
  };
  const std::vector<std::u16string> all{u"A", u"B", u"C", u"D", u"E"};
  set(a, 72, c);  // A's right sibling is the top again
  set(e, 72, b);  // and E's right sibling points back into the left half
  auto cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  EXPECT_EQ(ChildNames(*cf, 0), all);
  EXPECT_EQ(cf->Find(u"e"), int32_t(e));

  set(c, 68, 0xFFFF);  // an index past the directory ends that branch
  set(e, 72, 0xFFFFFFFF);
  cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  EXPECT_EQ(ChildNames(*cf, 0), (std::vector<std::u16string>{u"C", u"D", u"E"}));
  EXPECT_EQ(cf->Find(u"a"), -1);

  set(c, 68, b);
  bytes[w.DirectoryRecordOffset(b) + 66] = 0;  // B unused: walked through, not listed
  cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  EXPECT_EQ(ChildNames(*cf, 0), (std::vector<std::u16string>{u"A", u"C", u"D", u"E"}));
}

TEST(CompoundFile, DamagedChainsGiveShortStreamsOrEmpty) {
  CfbWriter w;
  auto regular = Pattern(5000, 1), mini = Pattern(300, 2);
  w.AddStream(u"Regular", regular);
  w.AddStream(u"Mini", mini);
  w.AddStream(u"Lost", Pattern(100, 3));
  const auto good = w.Finish();
  std::vector<uint8_t> out;

  {  // chain ends after its second sector
    auto bytes = good;
    StoreU32(bytes.data() + w.FatEntryOffset(w.StartSector(u"Regular") + 1), 0xFFFFFFFE);
    auto cf = CompoundFile::Open(bytes);
    ASSERT_TRUE(cf);
    EXPECT_EQ(cf->ReadStream(u"Regular", 1 << 20, out), CfbReadResult::Ok);
    EXPECT_EQ(out, std::vector<uint8_t>(regular.begin(), regular.begin() + 1024));
  }
  {  // chain loops back on itself: each sector is read at most once per file sector
    auto bytes = good;
    uint32_t start = w.StartSector(u"Regular");
    StoreU32(bytes.data() + w.FatEntryOffset(start + 1), start);
    auto cf = CompoundFile::Open(bytes);
    ASSERT_TRUE(cf);
    EXPECT_EQ(cf->ReadStream(u"Regular", 1 << 20, out), CfbReadResult::Ok);
    EXPECT_EQ(out.size(), regular.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1024, regular.begin()));
  }
  {  // a stream whose first sector lies outside the file, and one whose start is a marker
    auto bytes = good;
    StoreU32(bytes.data() + w.DirectoryRecordOffset(w.EntryIndex(u"Regular")) + 116, 0x7FFFFF);
    StoreU32(bytes.data() + w.DirectoryRecordOffset(w.EntryIndex(u"Lost")) + 116, 0xFFFFFFFE);
    auto cf = CompoundFile::Open(bytes);
    ASSERT_TRUE(cf);
    EXPECT_EQ(cf->ReadStream(u"Regular", 1 << 20, out), CfbReadResult::Empty);
    EXPECT_EQ(cf->ReadStream(u"Lost", 1 << 20, out), CfbReadResult::Empty);
    EXPECT_EQ(cf->ReadStream(u"Mini", 1 << 20, out), CfbReadResult::Ok);
    EXPECT_EQ(out, mini);
  }
  {  // the only FAT sector is listed outside the file: every chain ends after one sector
    auto bytes = good;
    StoreU32(bytes.data() + 76, 0x00FFFFF0);
    auto cf = CompoundFile::Open(bytes);
    ASSERT_TRUE(cf);
    EXPECT_EQ(cf->ReadStream(u"Regular", 1 << 20, out), CfbReadResult::Ok);
    EXPECT_EQ(out, std::vector<uint8_t>(regular.begin(), regular.begin() + 512));
    EXPECT_EQ(cf->ReadStream(u"Mini", 1 << 20, out), CfbReadResult::Ok);
    EXPECT_EQ(out, mini);
  }
  {  // the file ends inside the stream's last sector
    auto bytes = good;
    // Move the stream to the very end: point its start at the last sector of the file.
    uint32_t last = uint32_t(bytes.size() / 512 - 2);
    StoreU32(bytes.data() + w.DirectoryRecordOffset(w.EntryIndex(u"Regular")) + 116, last);
    bytes.resize(bytes.size() - 200);
    auto cf = CompoundFile::Open(bytes);
    ASSERT_TRUE(cf);
    EXPECT_EQ(cf->ReadStream(u"Regular", 1 << 20, out), CfbReadResult::Ok);
    EXPECT_EQ(out.size(), 312u);
  }
}

TEST(CompoundFile, HugeDeclaredSizesAndDirectoriesStayBounded) {
  CfbWriter w;
  w.AddStream(u"Stream", Pattern(5000, 1));
  auto bytes = w.Finish();
  size_t record = w.DirectoryRecordOffset(w.EntryIndex(u"Stream"));
  std::vector<uint8_t> out;

  StoreU32(bytes.data() + record + 120, 300u << 20);  // 300 MiB declared
  auto cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  EXPECT_EQ(cf->ReadStream(u"Stream", 256u << 20, out), CfbReadResult::TooLarge);
  EXPECT_TRUE(out.empty());
  // Under a larger maximum the broken promise gives what the chain holds.
  EXPECT_EQ(cf->ReadStream(u"Stream", 1u << 30, out), CfbReadResult::Ok);
  EXPECT_EQ(out.size(), 5120u);

  // A directory chain that loops claims endless entries; it is read once per sector.
  uint32_t dir = LoadU32(bytes.data() + 48);
  StoreU32(bytes.data() + w.FatEntryOffset(dir), dir);
  cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  EXPECT_LE(cf->Entries().size() * 128, bytes.size());
  EXPECT_EQ(ChildNames(*cf, 0), std::vector<std::u16string>{u"Stream"});
}

TEST(CompoundFile, MiniStreamDamageShortensOnlyMiniStreams) {
  CfbWriter w(4);
  auto mini = Pattern(1000, 1);
  w.AddStream(u"Mini", mini);
  w.AddStream(u"Other", Pattern(200, 2));
  auto bytes = w.Finish();
  // Cut the root's declared mini stream to 512 bytes: the first stream keeps its
  // first eight mini sectors.
  StoreU64(bytes.data() + w.DirectoryRecordOffset(0) + 120, 512);
  auto cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  std::vector<uint8_t> out;
  EXPECT_EQ(cf->ReadStream(u"Mini", 1 << 20, out), CfbReadResult::Ok);
  EXPECT_EQ(out, std::vector<uint8_t>(mini.begin(), mini.begin() + 512));
  EXPECT_EQ(cf->ReadStream(u"Other", 1 << 20, out), CfbReadResult::Empty);
}

TEST(CompoundFile, NamesAreCappedAndTypesFiltered) {
  CfbWriter w;
  w.AddStream(u"Name", Pattern(10, 1));
  auto bytes = w.Finish();
  size_t record = w.DirectoryRecordOffset(w.EntryIndex(u"Name"));
  bytes[record + 64] = 200;  // a length past the name field is capped at 64 bytes: 31 units
  auto cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  EXPECT_EQ(cf->Entries()[1].name.size(), 31u);
  EXPECT_EQ(cf->Entries()[1].name.substr(0, 4), u"Name");
  bytes[record + 64] = 1;
  bytes[record + 66] = 3;  // a lock-bytes entry counts as absent
  cf = CompoundFile::Open(bytes);
  ASSERT_TRUE(cf);
  EXPECT_TRUE(cf->Entries()[1].name.empty());
  EXPECT_EQ(cf->Entries()[1].type, CfbEntryType::Absent);
  EXPECT_TRUE(cf->Children(0).empty());
}

}  // namespace
}  // namespace Corvan::Search
