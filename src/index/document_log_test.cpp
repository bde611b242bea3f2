/*
 * Tests the byte layout of docs.log records, and checks that replaying a log rebuilds entries,
 * paths and deletions. Separate cases show that replay refuses each kind of damaged log. Tests of
 * DocumentTable cover how paths compare in Windows and Posix style, which paths LiveBelow counts
 * as inside a folder, and how long paths are cut.
 */
#include "index/document_log.h"

#include <gtest/gtest.h>

#include "index/document_table.h"

namespace Corvan::Search {
namespace {

using Platform::PathStyle;

// Every field gets distinct byte values, so a wrong order, width or byte order shows up in the
// layout test.
DocEntry SampleEntry() {
  DocEntry e;
  e.size = 0x0102030405060708ull;
  e.lastWrite = 0x1112131415161718ull;
  e.textOffset = 0x2122232425262728ull;
  e.compressedLength = 0x31323334;
  e.textLength = 0x41424344;
  e.kind = DocKind::Docx;
  e.outcome = ExtractOutcome::Encrypted;
  return e;
}

TEST(DocumentLog, RecordsHaveTheirByteLayout) {
  std::vector<uint8_t> out;
  AppendAddRecord(out, 0x0A0B0C0D, SampleEntry(), u"a\uD55C");
  AppendDeleteRecord(out, 7);
  // The fixed part is 1 + 4 + 8 + 8 + 8 + 4 + 4 + 1 + 1 + 2 = 41 bytes, then 2 bytes per path
  // unit; kind Docx is 4 and outcome Encrypted is 2.
  const std::vector<uint8_t> expected = {
      1,    0x0D, 0x0C, 0x0B, 0x0A,                    // type, id
      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // size
      0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,  // lastWrite
      0x28, 0x27, 0x26, 0x25, 0x24, 0x23, 0x22, 0x21,  // text offset
      0x34, 0x33, 0x32, 0x31, 0x44, 0x43, 0x42, 0x41,  // compressed and text length
      4,    2,    2,    0,    'a',  0,    0x5C, 0xD5,  // kind, outcome, path length, path
      2,    7,    0,    0,    0,                       // delete record
  };
  EXPECT_EQ(out, expected);
}

std::vector<uint8_t> AddRecord(uint32_t id, std::u16string_view path) {
  std::vector<uint8_t> out;
  AppendAddRecord(out, id, SampleEntry(), path);
  return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> DeleteRecord(uint32_t id) {
  std::vector<uint8_t> out;
  AppendDeleteRecord(out, id);
  return out;
}

TEST(DocumentLog, ReplayRebuildsEntriesPathsAndDeletions) {
  // x.txt is added, deleted and added again under id 2; an empty path is also allowed.
  const auto log = Concat({AddRecord(0, u"/a/x.txt"), AddRecord(1, u"/a/y.txt"), DeleteRecord(0),
                           AddRecord(2, u"/a/x.txt"), AddRecord(3, u"")});
  DocumentTable table(PathStyle::Posix);
  ASSERT_TRUE(ReplayLog(log, table));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_TRUE(table.IsDeleted(0));
  // Four entries minus the one deleted.
  EXPECT_EQ(table.LiveCount(), 3);
  // The deleted id 0 carries the same path but is skipped.
  EXPECT_EQ(table.FindLive(u"/a/x.txt"), 2u);
  EXPECT_EQ(table.PathOf(1), u"/a/y.txt");
  const DocEntry& e = table.Entry(1);
  EXPECT_EQ(e.textOffset, SampleEntry().textOffset);
  EXPECT_EQ(e.textLength, SampleEntry().textLength);
  EXPECT_EQ(e.kind, DocKind::Docx);
  EXPECT_EQ(e.outcome, ExtractOutcome::Encrypted);
  // Dead bytes are the compressed length of the one deleted entry.
  EXPECT_EQ(table.DeadBytes(), SampleEntry().compressedLength);
}

TEST(DocumentLog, ReplayRefusesDamagedLogs) {
  auto cut = AddRecord(1, u"/b");
  // Drops the last byte of the path, so the path cannot be read in full.
  cut.pop_back();
  struct Case {
    const char* name;
    std::vector<uint8_t> log;
  } cases[] = {
      {"last add record cut short", Concat({AddRecord(0, u"/a"), cut})},
      {"add record cut inside its fixed part", Concat({AddRecord(0, u"/a"), {1, 1, 0, 0, 0, 9}})},
      {"delete of an id not yet added", Concat({AddRecord(0, u"/a"), DeleteRecord(1)})},
      {"delete record cut short", Concat({AddRecord(0, u"/a"), {2, 0, 0}})},
      {"add whose id skips one", Concat({AddRecord(0, u"/a"), AddRecord(2, u"/b")})},
      {"unknown record type", Concat({AddRecord(0, u"/a"), {3, 0, 0, 0, 0}})},
      {"zero bytes", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh table, because replay appends to the one it is given.
    DocumentTable table(PathStyle::Posix);
    EXPECT_FALSE(ReplayLog(c.log, table));
  }
}

TEST(DocumentTable, PathsCompareByTheirStyle) {
  DocumentTable windows(PathStyle::Windows);
  windows.Append({}, u"C:\\Work\\Report.TXT");
  // In Windows style, paths are compared without regard to case, but a prefix is still no match.
  EXPECT_EQ(windows.FindLive(u"c:\\work\\report.txt"), 0u);
  EXPECT_EQ(windows.FindLive(u"C:\\Work\\Report.TX"), std::nullopt);

  DocumentTable posix(PathStyle::Posix);
  posix.Append({}, u"/work/Report.txt");
  EXPECT_EQ(posix.FindLive(u"/work/Report.txt"), 0u);
  // In Posix style, case is significant.
  EXPECT_EQ(posix.FindLive(u"/work/report.txt"), std::nullopt);

  windows.MarkDeleted(0);
  EXPECT_FALSE(windows.MarkDeleted(0));  // twice changes nothing
  EXPECT_EQ(windows.LiveCount(), 0);
  EXPECT_EQ(windows.FindLive(u"C:\\Work\\Report.TXT"), std::nullopt);
}

TEST(DocumentTable, LiveBelowTakesOnlyWholeFolderNames) {
  DocumentTable table(PathStyle::Windows);
  for (auto p :
       {u"C:\\Work\\a.txt", u"C:\\Work\\sub\\b.txt", u"C:\\Workshop\\c.txt", u"c:\\WORK\\d.txt", u"C:\\Work"}) {
    table.Append({}, p);
  }
  // Workshop shares only letters, not a whole folder name, and C:\Work itself is not below itself;
  // d matches despite its case.
  EXPECT_EQ(table.LiveBelow(u"C:\\Work"), (std::vector<uint32_t>{0, 1, 3}));
  DocumentTable posix(PathStyle::Posix);
  for (auto p : {u"/w/a", u"/W/b", u"/w\\c", u"/wx/d"}) posix.Append({}, p);
  // In Posix style, /W differs by case, a backslash is not a separator, and /wx is another folder.
  EXPECT_EQ(posix.LiveBelow(u"/w"), (std::vector<uint32_t>{0}));
}

TEST(DocumentTable, LongPathsAreCut) {
  DocumentTable table(PathStyle::Posix);
  std::u16string path(70000, u'x');
  table.Append({}, path);
  // 70,000 units are cut to 65,535, and the cut path is what FindLive matches.
  EXPECT_EQ(table.PathOf(0).size(), kMaxStoredPathUnits);
  EXPECT_EQ(table.FindLive(path.substr(0, kMaxStoredPathUnits)), 0u);
}

}  // namespace
}  // namespace Corvan::Search
