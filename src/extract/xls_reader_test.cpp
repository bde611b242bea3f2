/*
 * Tests ReadXls by building BIFF8 workbooks in memory and checking the text and outcome they give.
 * Most cases describe a workbook as an XlsWorkbook, with its shared strings, number formats, XF
 * list and sheets of raw cell records, and let WriteXls lay out the stream. The rest put records
 * together by hand with PutBiffRecord and wrap the stream with PackXls, so record boundaries,
 * continuations and damaged headers land exactly where a case needs them. Every read goes through
 * ReadCompound, with default limits unless a case passes smaller ones.
 */
#include "extract/xls_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "extract/reader_test_support.h"
#include "testing/cfb_writer.h"
#include "testing/xls_writer.h"

namespace Corvan::Search {
namespace {

using namespace Testing;

Extracted ReadXlsBytes(const std::vector<uint8_t>& bytes, ExtractLimits limits = {}) {
  return ReadCompound(bytes, ReadXls, limits);
}

// Meant for workbooks expected to read cleanly. A wrong outcome is reported as a failure, but the
// text is still returned, so the text comparison also shows what came out.
std::u16string TextOf(const XlsWorkbook& book) {
  Extracted r = ReadXlsBytes(WriteXls(book));
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  return r.text;
}

TEST(Xls, SheetNamesFirstThenRowsOfEverySheet) {
  XlsWorkbook book;
  // Index 1 is an empty string and index 2 holds a CR LF pair. The expected text shows each of
  // those two units becoming a space, so the cell stays on its row.
  book.sharedStrings = {u"이름", u"", u"둘째\r\n줄"};
  XlsSheet data{u"데이터", {}}, notes{u"Notes", {}};
  PutLabelSst(data.cells, 0, 0, 0);
  PutNumber(data.cells, 0, 2, 42);
  PutLabelSst(data.cells, 0, 3, 1);  // an empty string adds no cell
  PutLabelSst(data.cells, 0, 4, 7);  // past the table: nothing
  PutLabel(data.cells, 2, 1, u"label");
  PutLabelSst(data.cells, 2, 2, 2);
  // An RSTRING payload: six zero bytes for the row, column and XF, then the string itself.
  std::vector<uint8_t> rich = {0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> s = XlString(u"rich");
  rich.insert(rich.end(), s.begin(), s.end());
  PutBiffRecord(notes.cells, XlsType::kRString, rich);
  // A BOOLERR cell writes nothing, so the Notes sheet gives only its RSTRING text.
  PutBiffRecord(notes.cells, XlsType::kBoolErr, std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 1, 0});
  book.sheets = {data, notes};
  // The sheet names come before any cell. Row 0 has cells in columns 0 and 2 with a single TAB
  // between them, and the absent row 1 leaves no blank line.
  EXPECT_EQ(TextOf(book), u"데이터\nNotes\n이름\t42\nlabel\t둘째  줄\nrich\n");
}

TEST(Xls, NumbersFollowTheirCellFormats) {
  XlsWorkbook book;
  book.formats = {{164, u"000-0000"}, {165, u"h:mm"}};
  // XF 0 general, 1 built-in date, 2 date and time, 3 digit pattern, 4 time (stays a number)
  book.cellFormats = {0, 14, 22, 164, 165};
  struct Case {
    std::function<void(std::vector<uint8_t>&)> put;
    std::u16string text;
  };
  // An RK value keeps flags in its two low bits. Bit 1 set means the rest is a 30-bit integer, and
  // bit 0 set divides the result by 100, so (-1234 << 2) | 3 reads as -1234 / 100 = -12.34. The
  // argument after a number's value is its XF index, and XF 99 lies past the five XFs, so it falls
  // back to general.
  const Case cases[] = {
      {[](auto& c) { PutRk(c, 0, 0, 0x3FF00000); }, u"1"},
      {[](auto& c) { PutRk(c, 0, 0, 0x00000193); }, u"1"},  // integer 100, divided by 100
      {[](auto& c) { PutRk(c, 0, 0, uint32_t(-12 << 2) | 2); }, u"-12"},
      {[](auto& c) { PutRk(c, 0, 0, uint32_t(-1234 << 2) | 3); }, u"-12.34"},
      {[](auto& c) { PutNumber(c, 0, 0, 0.1); }, u"0.1"},
      {[](auto& c) { PutNumber(c, 0, 0, 1e20); }, u"1e+20"},
      {[](auto& c) { PutNumber(c, 0, 0, 123456789012.0); }, u"123456789012"},
      {[](auto& c) { PutNumber(c, 0, 0, 1234567890123456.0); }, u"1234567890123456"},
      {[](auto& c) { PutNumber(c, 0, 0, 45292, 1); }, u"2024-01-01"},
      {[](auto& c) { PutNumber(c, 0, 0, 0.25, 1); }, u"0.25"},  // out of the date range
      {[](auto& c) { PutNumber(c, 0, 0, 45292.5, 2); }, u"2024-01-01 12:00"},
      {[](auto& c) { PutNumber(c, 0, 0, 1234567, 3); }, u"123-4567"},
      {[](auto& c) { PutNumber(c, 0, 0, 12, 3); }, u"000-0012"},
      {[](auto& c) { PutNumber(c, 0, 0, 1234.5, 3); }, u"1234.5"},
      {[](auto& c) { PutNumber(c, 0, 0, 0.5, 4); }, u"0.5"},
      {[](auto& c) { PutNumber(c, 0, 0, 7, 99); }, u"7"},  // no such XF
      {[](auto& c) {
         // Each pair is an XF index and an RK value for consecutive columns starting at 0. XFs 0,
         // 1 and 3 give general, date and digit-pattern text on one row.
         PutMulRk(c, 0, 0, {{0, 0x3FF00000}, {1, (45292 << 2) | 2}, {3, (1234567 << 2) | 2}});
       },
       u"1\t2024-01-01\t123-4567"},
  };
  // Each case replaces the single sheet, so cells from an earlier case never carry over. Formats
  // and XFs stay shared across cases.
  for (const Case& c : cases) {
    book.sheets = {{u"S", {}}};
    c.put(book.sheets[0].cells);
    // The failure message narrows each UTF-16 unit to a char; that stays readable because every
    // expected text here is ASCII.
    EXPECT_EQ(TextOf(book), u"S\n" + c.text + u"\n") << std::string(c.text.begin(), c.text.end());
  }
}

TEST(Xls, SharedStringsContinueAcrossRecordsAndSwitchWidth) {
  XlsWorkbook book;
  // The first record holds this string's first 21 characters as 8-bit ones; the rest,
  // with the Korean, continues as 16-bit characters.
  std::u16string mixed = u"ASCII first, long enough to cross, then 한국어";
  // 300 one-byte characters cannot fit a 40-byte payload, so this string spans several CONTINUE
  // records.
  std::u16string longAscii(300, u'x');
  book.sharedStrings = {u"short", mixed, longAscii, u"끝"};
  book.sstMaxPayload = 40;  // every string past the first crosses records
  book.sheets = {{u"S", {}}};
  // Row i holds shared string i, so each string lands on its own line and any index slip shows up
  // as wrong text.
  for (uint32_t i = 0; i < 4; ++i) PutLabelSst(book.sheets[0].cells, uint16_t(i), 0, i);
  EXPECT_EQ(TextOf(book), u"S\nshort\n" + mixed + u"\n" + longAscii + u"\n끝\n");
}

TEST(Xls, RichAndExtendedStringsSkipTheirRunsAcrossSegments) {
  // SST by hand: a rich string with 2 runs and 5 bytes of extended data, its runs
  // split over the record boundary, then a plain string.
  std::vector<uint8_t> sst, cont;
  // The total and unique string counts, then the first string's character count.
  PutU32(sst, 2);
  PutU32(sst, 2);
  PutU16(sst, 3);
  PutU8(sst, 0x0C);                                         // rich and extended, 8-bit
  PutU16(sst, 2);                                           // runs
  PutU32(sst, 5);                                           // extended size
  sst.insert(sst.end(), {'a', 'b', 'c', 1, 2, 3});          // characters, then 3 of the 8 run bytes
  // The CONTINUE record opens directly with run bytes and no option byte, which the expected text
  // shows being read correctly.
  cont.insert(cont.end(), {4, 5, 6, 7, 8, 9, 9, 9, 9, 9});  // 5 more run bytes and the extended data
  // The next string starts inside the continuation: count 2, flag 1 for 16-bit characters, then
  // two characters.
  PutU16(cont, 2);
  PutU8(cont, 1);
  PutU16(cont, u'가');
  PutU16(cont, u'나');
  std::vector<uint8_t> stream;
  PutBiffRecord(stream, XlsType::kBof, BofPayload());
  PutBiffRecord(stream, XlsType::kSst, sst);
  PutBiffRecord(stream, XlsType::kContinue, cont);
  PutBiffRecord(stream, XlsType::kEof, {});
  // This second BOF opens the sheet substream. The stream has no sheet-name records, so no name
  // lines appear in the expected text.
  PutBiffRecord(stream, XlsType::kBof, BofPayload(0x0600, 0x10));
  PutLabelSst(stream, 0, 0, 0);
  PutLabelSst(stream, 0, 1, 1);
  PutBiffRecord(stream, XlsType::kEof, {});
  Extracted r = ReadXlsBytes(PackXls(stream));
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"abc\t가나\n");

  // A table that promises more strings than it holds keeps the complete ones.
  StoreU32(stream.data() + 8 + 4 + 4, 3);
  // With the declared count raised to 3 and no third string present, the two strings read before
  // the table ran out are still kept.
  EXPECT_EQ(ReadXlsBytes(PackXls(stream)).text, u"abc\t가나\n");
}

TEST(Xls, StringResultsOfFormulasOnly) {
  XlsWorkbook book;
  book.sheets = {{u"S", {}}};
  auto& c = book.sheets[0].cells;
  std::vector<uint8_t> result = XlString(u"결과");
  PutFormula(c, 0, 0, 5.0);  // numeric result: not written
  PutFormula(c, 1, 0, 0.0);
  // A STRING record right after a formula supplies that formula's text result.
  PutBiffRecord(c, XlsType::kString, result);
  PutFormula(c, 2, 0, 0.0);
  // A SHRFMLA record between the formula and its STRING does not break the pairing.
  PutBiffRecord(c, XlsType::kShrFmla, std::vector<uint8_t>(10, 0));
  PutBiffRecord(c, XlsType::kString, XlString(u"shared"));
  PutLabel(c, 3, 0, u"label");
  PutBiffRecord(c, XlsType::kString, XlString(u"stray"));  // not after a formula
  // Row 0's numeric formula leaves no line at all.
  EXPECT_EQ(TextOf(book), u"S\n결과\nshared\nlabel\n");
}

TEST(Xls, Outcomes) {
  XlsWorkbook good;
  good.sheets = {{u"S", {}}};
  PutLabel(good.sheets[0].cells, 0, 0, u"text");
  std::vector<uint8_t> stream = BuildWorkbookStream(good);
  auto withStream = [](std::vector<uint8_t> s, std::u16string_view name = u"Workbook") {
    return [=] { return PackXls(s, name); };
  };
  // Streams cut or altered from the sound one: shortBof keeps only the BOF header and its first
  // two payload bytes, and truncated drops the last 9 bytes, cutting into the sheet's final
  // records.
  std::vector<uint8_t> biff5 = stream, notBof = stream, shortBof(stream.begin(), stream.begin() + 6), shortOther(6, 0),
                       truncated(stream.begin(), stream.end() - 9);
  biff5[4] = 0x00;  // the version field: 0x0500
  biff5[5] = 0x05;
  // Changes the first record's type so that the stream no longer opens with a BOF.
  notBof[0] = 0x0A;
  XlsWorkbook encrypted = good;
  encrypted.filePass = true;
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
    ExtractOutcome outcome;
    std::u16string text;
  };
  // A short stream that opens with a BOF counts as NotReadable, while six zero bytes count as
  // Damaged. A cut last record still reads and keeps the sheet name line.
  const Case cases[] = {
      {"sound", withStream(stream), ExtractOutcome::Read, u"S\ntext\n"},
      {"stream name in another case", withStream(stream, u"WORKBOOK"), ExtractOutcome::Read, u"S\ntext\n"},
      {"Excel 95 stream", withStream(stream, u"Book"), ExtractOutcome::NotReadable, u""},
      {"no workbook at all", withStream(stream, u"Other"), ExtractOutcome::Damaged, u""},
      {"BIFF5 BOF", withStream(biff5), ExtractOutcome::NotReadable, u""},
      {"first record not a BOF", withStream(notBof), ExtractOutcome::Damaged, u""},
      {"short stream starting with a BOF", withStream(shortBof), ExtractOutcome::NotReadable, u""},
      {"short stream of something else", withStream(shortOther), ExtractOutcome::Damaged, u""},
      {"password", [=] { return WriteXls(encrypted); }, ExtractOutcome::Encrypted, u""},
      {"last record cut", withStream(truncated), ExtractOutcome::Read, u"S\n"},
  };
  for (const Case& c : cases) {
    Extracted r = ReadXlsBytes(c.make());
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    // Text is compared only for the readable cases; the others promise no text.
    if (c.outcome == ExtractOutcome::Read) {
      EXPECT_EQ(r.text, c.text) << c.what;
    }
  }
  ExtractLimits small;
  // One byte under the stream's size makes the Workbook part too large.
  small.maxPartBytes = stream.size() - 1;
  EXPECT_EQ(ReadXlsBytes(WriteXls(good), small).outcome, ExtractOutcome::TooLarge);
}

TEST(Xls, ManyCellFormatsOnOneLongCodeStayCheap) {
  // 60,000 XF records on a 2,000-unit format code: each shares the one code.
  XlsWorkbook book;
  // The code is a literal '-' followed by 1999 zero digits, 2000 units in all.
  book.formats = {{200, u"-" + std::u16string(1999, u'0')}};
  book.cellFormats.assign(60000, 200);
  book.sheets = {{u"S", {}}};
  // XF 59999 is the last one written. The value 5 fills the final zero, giving '-', then 1998
  // zeros, then '5'.
  PutNumber(book.sheets[0].cells, 0, 0, 5, 59999);
  std::u16string expected = u"S\n-" + std::u16string(1998, u'0') + u"5\n";
  // Using EXPECT_TRUE on == keeps a failure from printing both 2000-unit strings.
  EXPECT_TRUE(TextOf(book) == expected);
}

TEST(Xls, StopsWhenTheSinkIsFull) {
  XlsWorkbook book;
  book.sheets = {{u"Sheet", {}}};
  for (uint16_t row = 0; row < 100; ++row) PutLabel(book.sheets[0].cells, row, 0, u"cell");
  ExtractLimits limits;
  // 12 units: "Sheet\n" takes 6 and "cell\n" takes 5, leaving one unit for the next 'c'.
  limits.maxTextUnits = 12;
  Extracted r = ReadXlsBytes(WriteXls(book), limits);
  // A full sink still counts as Read.
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"Sheet\ncell\nc");
}

}  // namespace
}  // namespace Corvan::Search
