/*
 * Tests the result list's cell rules against tables of inputs and expected texts, then uses a
 * fixture of four hits to exercise sorting, folder shortening and key lookup on ResultRows. One of
 * the four hits is found only by name. The fixture uses Windows paths and no known folders, so
 * folder cells show whole paths until a limit shortens them. The sort checks run one after another
 * on the same rows, so each expected order starts from the order the previous sort left.
 */
#include "ui/result_rows.h"

#include <gtest/gtest.h>

#include "search/period.h"

namespace Corvan::Search::App {
namespace {

using Platform::PathStyle;
constexpr PathStyle kWin = PathStyle::Windows;
// FILETIME counts 100-nanosecond units: an hour is 3600 × 10,000,000 and a minute 60 × 10,000,000.
constexpr uint64_t kHour = 36000000000ull;
constexpr uint64_t kMinute = 600000000ull;

// Only the fields the rows read are set; the rest keep Hit's defaults.
Hit MakeHit(uint32_t id, std::u16string path, uint64_t size = 0, uint64_t lastWrite = 0, uint32_t textLength = 0) {
  Hit hit;
  hit.id = id;
  hit.path = std::move(path);
  hit.size = size;
  hit.lastWrite = lastWrite;
  hit.textLength = textLength;
  return hit;
}

// Reads the cells in the rows' current order, so the result of a sort can be compared as a list of
// texts.
std::vector<std::u16string> Column(const ResultRows& rows, int32_t column) {
  std::vector<std::u16string> out;
  for (const ResultRow& row : rows.rows()) out.push_back(row.cells[size_t(column)]);
  return out;
}

TEST(ResultCellsTest, SizesAreKilobytesRoundedUpWithGroupedDigits) {
  // Sizes round up to whole kilobytes: 1025 bytes is one over 1 KB and shows 2 KB, and 5 GiB is 5
  // × 1024 × 1024 = 5,242,880 KB.
  const std::pair<uint64_t, std::u16string_view> cases[] = {{0, u"0 KB"},
                                                            {1, u"1 KB"},
                                                            {1024, u"1 KB"},
                                                            {1025, u"2 KB"},
                                                            {1536, u"2 KB"},
                                                            {1048576, u"1,024 KB"},
                                                            {5ull * 1024 * 1024 * 1024, u"5,242,880 KB"}};
  for (const auto& [size, text] : cases) EXPECT_EQ(SizeCell(size), text) << size;
}

TEST(ResultCellsTest, NameFolderAndTypeOfWindowsPaths) {
  struct Case {
    std::u16string_view path, name, folder, type;
  };
  const Case cases[] = {
      {u"C:\\Users\\me\\report.docx", u"report.docx", u"C:\\Users\\me", u"DOCX"},
      {u"C:\\report", u"report", u"C:\\", u""},                // drive and colon get their backslash
      {u"report.txt", u"report.txt", u"", u"TXT"},             // no backslash: no folder
      {u"D:\\data.v2\\notes", u"notes", u"D:\\data.v2", u""},  // a dot in the folder is no type
      {u"D:\\x\\trailing.", u"trailing.", u"D:\\x", u""},
      {u"D:\\x\\archive.tar.Gz", u"archive.tar.Gz", u"D:\\x", u"GZ"},
      {u"\\\\server\\share\\a.hwp", u"a.hwp", u"\\\\server\\share", u"HWP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameOfPath(c.path, kWin), c.name);
    EXPECT_EQ(FolderOfPath(c.path, kWin), c.folder);
    EXPECT_EQ(TypeCell(c.path, kWin), c.type);
  }
  EXPECT_EQ(FolderOfPath(u"/notes.txt", PathStyle::Posix), u"/");
  EXPECT_EQ(FolderOfPath(u"/home/me/notes.txt", PathStyle::Posix), u"/home/me");
}

TEST(ResultCellsTest, DatesAreLocalMinutes) {
  // 59 seconds past 13:07 still shows 13:07, because the cell drops seconds instead of rounding
  // them.
  uint64_t t = LocalMidnight(2024, 3, 5) + 13 * kHour + 7 * kMinute + 59 * 10000000ull;
  EXPECT_EQ(DateCell(t), u"2024-03-05 13:07");
  EXPECT_EQ(DateCell(LocalMidnight(1999, 12, 31) + 23 * kHour + 59 * kMinute), u"1999-12-31 23:59");
  EXPECT_EQ(DateCell(~uint64_t(0)), u"");  // cannot be converted
}

TEST(ResultCellsTest, DisplayWidthCountsWideScriptsTwice) {
  EXPECT_EQ(DisplayWidth(u"abc"), 3u);
  // Each Hangul syllable counts 2, so 2 + 2 + 1 + 1 = 6; on the next line, jamo, kana and
  // ideographs all count 2, giving 10.
  EXPECT_EQ(DisplayWidth(u"문서ab"), 6u);
  EXPECT_EQ(DisplayWidth(u"ㄱカタ漢字"), 10u);
  EXPECT_EQ(DisplayWidth(u"Ａ"), 1u);  // full-width Latin is not in the wide ranges
}

TEST(ResultCellsTest, KnownFoldersShowTheirDisplayNames) {
  // The first match wins, and Home contains both other folders, so a folder under Documents shows
  // 문서 only because Documents is listed before Home.
  const std::vector<KnownFolder> known = {{u"C:\\Users\\user\\Downloads", u"Downloads"},
                                          {u"C:\\Users\\user\\Documents", u"문서"},
                                          {u"C:\\Users\\user", u"Home"}};
  struct Case {
    std::u16string_view folder, shown;
  };
  const Case cases[] = {
      {u"C:\\Users\\user\\Documents\\a", u"문서\\a"},
      {u"C:\\Users\\user\\Documents", u"문서"},
      {u"c:\\users\\USER\\documents\\a\\b", u"문서\\a\\b"},         // case is ignored
      {u"C:\\Users\\user\\Documents2\\a", u"Home\\Documents2\\a"},  // only whole components match
      {u"D:\\Users\\user\\Documents", u"D:\\Users\\user\\Documents"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithKnownFolderName(c.folder, known, kWin), c.shown) << c.shown.size();
  // The file of the example: its folder cell.
  ResultRows rows(kWin, known);
  rows.Assign({MakeHit(1, u"C:\\Users\\user\\Documents\\a\\b.docx")});
  EXPECT_EQ(rows.Row(0).cells[kFolderColumn], u"문서\\a");
}

TEST(ResultCellsTest, LongFoldersKeepTheirHeadAndTheTailThatFits) {
  struct Case {
    std::u16string_view folder;
    int32_t limit;
    std::u16string_view shown;
  };
  // For limit 16, "C:\…\four\five" is 3 + 1 + 1 + 4 + 1 + 4 = 14 columns, and adding "three\"
  // would make 20, which only the limit-20 case allows. In the Hangul case, "2024년" counts 6 and
  // "3월" counts 3, 15 in all.
  const Case cases[] = {
      {u"C:\\one\\two\\three\\four\\five", 40, u"C:\\one\\two\\three\\four\\five"},  // fits whole
      {u"C:\\one\\two\\three\\four\\five", 16, u"C:\\…\\four\\five"},
      {u"C:\\one\\two\\three\\four\\five", 20, u"C:\\…\\three\\four\\five"},
      {u"C:\\one\\two\\three\\four\\averylongname", 12, u"C:\\…\\averylongname"},    // last one anyway
      {u"C:\\one\\two\\three\\four\\five", 3, u"C:\\…\\five"},                       // limits below 8 count as 8
      {u"C:\\문서\\보고서\\2024년\\3월", 16, u"C:\\…\\2024년\\3월"},                 // Hangul counts twice
      {u"C:\\averyveryverylongfoldername", 12, u"C:\\averyveryverylongfoldername"},  // nothing to leave out
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenFolder(c.folder, c.limit, kWin), c.shown) << int(c.limit);
  EXPECT_EQ(ShortenFolder(u"/home/me/projects/corvan/src", 16, PathStyle::Posix), u"/…/corvan/src");
}

TEST(ResultCellsTest, ColumnWidthsFollowTheListWidth) {
  // Name plus folder is 360 + 332 = 692 here; the narrow list keeps the name at its default 200
  // and gives the folder 120, below its default 150.
  ResultColumnWidths wide = ColumnWidthsFor(1000);  // x = 692
  EXPECT_EQ(wide.name, 360);
  EXPECT_EQ(wide.folder, 332);
  EXPECT_EQ(wide.folderLimit, 40);
  ResultColumnWidths narrow = ColumnWidthsFor(400);
  EXPECT_EQ(narrow.name, 200);
  EXPECT_EQ(narrow.folder, 120);
  EXPECT_EQ(narrow.folderLimit, 12);
}

TEST(ResultCellsTest, RowKeysAreIdsOrMarkedPathHashes) {
  EXPECT_EQ(RowKey(7, u"C:\\a"), 7u);
  // FNV-1a over the little-endian bytes 61 00, top bit set.
  EXPECT_EQ(RowKey(-1, u"a"), 0x889be207b544f1e4ull);
  EXPECT_NE(RowKey(-1, u"C:\\a.txt"), RowKey(-1, u"C:\\b.txt"));
}

TEST(ResultCellsTest, NaturalComparisonIgnoresCaseAndReadsNumbers) {
  struct Case {
    std::u16string_view a, b;
    int sign;
  };
  // Digit runs compare as numbers: "File10" follows "file2" although case is ignored, and "v1.9"
  // precedes "v1.10" because 9 and 10 are read as separate runs after the dot.
  const Case cases[] = {
      {u"file2.txt", u"file10.txt", -1},
      {u"File10", u"file2", 1},
      {u"report", u"REPORT", 0},
      {u"apple", u"Banana", -1},
      {u"b", u"A", 1},
      {u"v1.9", u"v1.10", -1},
      {u"", u"a", -1},
      {u"page 100", u"page 99", 1},
  };
  for (const Case& c : cases) {
    int r = CompareNatural(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << std::string(c.a.begin(), c.a.end());
  }
}

// ---- ResultRows ----

struct ResultRowsTest : ::testing::Test {
  ResultRowsTest() : rows(kWin, {}) {
    // Two hits share size 3000 and two share time 300; these ties are what the stability checks
    // below rest on. The third hit has no document, so its row gets id -1.
    rows.Assign({
        MakeHit(10, u"C:\\b\\aaa\\deep\\file10.txt", 3000, 300),
        MakeHit(11, u"C:\\a\\zzz\\deep\\File2.txt", 1000, 100),
        MakeHit(kNoDocument, u"C:\\a\\zzz\\deep\\setup.exe", 3000, 200),
        MakeHit(12, u"C:\\c\\x\\deep\\file1.docx", 2000, 300),
    });
  }
  ResultRows rows;
};

TEST_F(ResultRowsTest, RowsCarryTheHitsInOrder) {
  ASSERT_EQ(rows.RowCount(), 4);
  EXPECT_EQ(rows.Row(2).id, -1);
  EXPECT_EQ(rows.Row(2).order, 2u);
  EXPECT_EQ(rows.CellText(0, kNameColumn), u"file10.txt");
  EXPECT_EQ(rows.CellText(0, kSizeColumn), u"3 KB");
  EXPECT_EQ(rows.CellText(3, kTypeColumn), u"DOCX");
  // Row 4, column 5 and row -1 are all out of range and read as empty text.
  EXPECT_EQ(rows.CellText(4, kNameColumn), u"");
  EXPECT_EQ(rows.CellText(0, 5), u"");
  EXPECT_EQ(rows.CellText(-1, 0), u"");
}

TEST_F(ResultRowsTest, SortingIsStableAndNumeric) {
  rows.Sort({kSizeColumn, 0});
  EXPECT_EQ(Column(rows, kNameColumn), (std::vector<std::u16string>{u"File2.txt", u"file1.docx", u"file10.txt",
                                                                    u"setup.exe"}));  // equal sizes keep their order
  // Descending order does not reverse ties: file10.txt still comes before setup.exe, as in the hit
  // order.
  rows.Sort({kSizeColumn, 1});
  EXPECT_EQ(Column(rows, kNameColumn),
            (std::vector<std::u16string>{u"file10.txt", u"setup.exe", u"file1.docx", u"File2.txt"}));
  // Natural order puts 1 before 2 before 10, and File2 is placed by its number despite its capital
  // letter.
  rows.Sort({kNameColumn, 0});
  EXPECT_EQ(Column(rows, kNameColumn),
            (std::vector<std::u16string>{u"file1.docx", u"File2.txt", u"file10.txt", u"setup.exe"}));
  // Ties keep the order the name sort left: file1.docx and file10.txt both have time 300 and stay
  // in that order, then come setup.exe at 200 and File2.txt at 100.
  rows.Sort({kModifiedColumn, 1});
  EXPECT_EQ(Column(rows, kNameColumn),
            (std::vector<std::u16string>{u"file1.docx", u"file10.txt", u"setup.exe", u"File2.txt"}));
  rows.Sort({kTypeColumn, 0});
  EXPECT_EQ(Column(rows, kTypeColumn), (std::vector<std::u16string>{u"DOCX", u"EXE", u"TXT", u"TXT"}));
  std::vector<std::u16string> before = Column(rows, kNameColumn);
  // Column -1 is expected to leave the rows as the type sort left them.
  rows.Sort({-1, 0});  // best match keeps what is there
  EXPECT_EQ(Column(rows, kNameColumn), before);
}

TEST_F(ResultRowsTest, FolderSortUsesTheWholeFolderNotTheShortenedCell) {
  // With limit 12, "C:\b\aaa\deep" and "C:\a\zzz\deep" shorten to the same cell, so sorting by the
  // cell text could not order them.
  rows.SetFolderLimit(12);
  EXPECT_EQ(rows.Row(0).cells[kFolderColumn], u"C:\\…\\deep");
  EXPECT_EQ(rows.Row(1).cells[kFolderColumn], u"C:\\…\\deep");
  // The whole folders order a, b, c; File2.txt and setup.exe share the a folder and keep their hit
  // order, so File2.txt comes first.
  rows.Sort({kFolderColumn, 0});
  EXPECT_EQ(rows.Row(0).path, u"C:\\a\\zzz\\deep\\File2.txt");
  EXPECT_EQ(rows.Row(2).path, u"C:\\b\\aaa\\deep\\file10.txt");
  EXPECT_EQ(rows.Row(3).path, u"C:\\c\\x\\deep\\file1.docx");
}

TEST_F(ResultRowsTest, FolderLimitRebuildsTheFolderCells) {
  EXPECT_EQ(rows.Row(0).cells[kFolderColumn], u"C:\\b\\aaa\\deep");
  EXPECT_TRUE(rows.SetFolderLimit(12));
  EXPECT_FALSE(rows.SetFolderLimit(12));
  EXPECT_EQ(rows.Row(0).cells[kFolderColumn], u"C:\\…\\deep");
  // "C:\one\two\three" is 16 columns, over the limit of 12. "C:\…\three" is 10 columns, and adding
  // "two\" would make 14, so only the last component is kept.
  rows.Assign({MakeHit(1, u"C:\\one\\two\\three\\x.txt")});  // new rows keep the limit
  EXPECT_EQ(rows.Row(0).cells[kFolderColumn], u"C:\\…\\three");
}

TEST_F(ResultRowsTest, KeysFindTheirRowsAfterASort) {
  std::u16string nameOnly = rows.KeyOf(2);
  std::u16string doc = rows.KeyOf(3);
  EXPECT_NE(nameOnly, doc);
  rows.Sort({kNameColumn, 1});
  EXPECT_EQ(rows.Row(size_t(rows.RowOfKey(nameOnly))).path, u"C:\\a\\zzz\\deep\\setup.exe");
  EXPECT_EQ(rows.Row(size_t(rows.RowOfKey(doc))).id, 12);
  EXPECT_EQ(rows.RowOfKey(u"nothing"), -1);
  // Truncating to one row drops the row with id 12, so its key then finds nothing.
  rows.Truncate(1);
  EXPECT_EQ(rows.RowCount(), 1);
  EXPECT_EQ(rows.RowOfKey(doc), -1);
}

}  // namespace
}  // namespace Corvan::Search::App
