/*
 * Tests ReadXlsx against ZIP packages built in memory from XML strings. Package and ZipWriter lay
 * out the parts, while WorkbookXml, SharedStringsXml, StylesXml and WorksheetXml supply the usual
 * wrappers. Sheet places one worksheet beside a fixed style list and a three-string shared table,
 * so a case only has to state its rows. The cases check the names-then-rows layout, how sheets are
 * found, each cell type and format, and what happens when parts are missing, broken or too big.
 */
#include "extract/xlsx_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "extract/reader_test_support.h"
#include "testing/office_parts.h"

namespace Corvan::Search {
namespace {

using namespace Testing;

Extracted Extract(const std::vector<uint8_t>& bytes, ExtractLimits limits = {}) {
  return ReadZip(bytes, ReadXlsx, limits);
}

// Cell formats by index: 0 general, 1 built-in date, 2 built-in date and time,
// 3 a custom date, 4 a digit pattern, 5 a time of day, 6 a digit pattern with text.
std::string Styles() {
  // Custom codes 164 to 167 follow the built-in 14 and 22 in the XF list; 164 escapes its dots and
  // 167 quotes a literal prefix.
  return StylesXml({{164, "yyyy\\.mm\\.dd"}, {165, "000-0000"}, {166, "h:mm"}, {167, "\"No.\"000"}},
                   {0, 14, 22, 164, 165, 166, 167});
}

// One workbook with a single sheet of these rows, and the usual parts around it.
Extracted Sheet(std::string_view rows, const std::vector<std::string_view>& strings = {"zero", "one", "two"}) {
  // There is no relationships part, so the sheet is found through the numbered fallback.
  return Extract(Package({{"xl/workbook.xml", WorkbookXml({"S"})},
                          {"xl/styles.xml", Styles()},
                          {"xl/sharedStrings.xml", SharedStringsXml(strings)},
                          {"xl/worksheets/sheet1.xml", WorksheetXml(rows)}}));
}

// Every row gets number 1; the reader takes no attribute from <row>.
std::string Row(std::string_view cells) { return "<row r=\"1\">" + std::string(cells) + "</row>"; }

TEST(ReadXlsx, SheetNamesThenRowsOfEverySheetInOrder) {
  // The parts are listed out of order and there are no relationships, so the numbered fallback
  // reads sheet1, sheet2, then sheet10.
  auto bytes = Package({{"xl/workbook.xml", WorkbookXml({"Data", "메모 & Notes", "データ"})},
                        {"xl/sharedStrings.xml", SharedStringsXml({"가나다", "カナ"})},
                        {"xl/worksheets/sheet10.xml", WorksheetXml(Row("<c r=\"A1\"><v>10</v></c>"))},
                        {"xl/worksheets/sheet2.xml", WorksheetXml(Row("<c r=\"A1\" t=\"s\"><v>1</v></c>"))},
                        {"xl/worksheets/sheet1.xml",
                         WorksheetXml(Row("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\"><v>3.5</v></c>") +
                                      "<row r=\"2\"><c r=\"B2\" t=\"str\"><f>A1</f><v>formula text</v></c></row>")}});
  Extracted e = Extract(bytes);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  // Row 1 of sheet1 has cells at A and C with a single TAB between them.
  EXPECT_EQ(e.text, u"Data\n메모 & Notes\nデータ\n가나다\t3.5\nformula text\nカナ\n10\n");
}

// Sheets are the parts the workbook's relationships name, whatever their names:
// absolute targets, targets relative to the workbook's folder, in the workbook's order.
TEST(ReadXlsx, SheetsComeThroughTheWorkbookRelationships) {
  // The ids are out of order against the relationships, and rId9 is external.
  std::string workbook =
      "<workbook xmlns:r=\"r\"><sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId3\"/>"
      "<sheet name=\"Second\" sheetId=\"2\" r:id=\"rId1\"/><sheet name=\"Third\" sheetId=\"3\" r:id=\"rId2\"/>"
      "<sheet name=\"Gone\" sheetId=\"4\" r:id=\"rId9\"/></sheets></workbook>";
  // The targets use an absolute path, ".." and "." segments, and a plain relative path; rId4 is
  // never asked for.
  std::string rels =
      "<Relationships><Relationship Id=\"rId1\" Type=\"t/worksheet\" Target=\"/xl/worksheets/sheet.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"t/worksheet\" Target=\"../xl/./worksheets/data%20x.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"t/worksheet\" Target=\"worksheets/first.xml\"/>"
      "<Relationship Id=\"rId4\" Type=\"t/styles\" Target=\"styles.xml\"/>"
      "<Relationship Id=\"rId9\" Type=\"t/worksheet\" Target=\"http://x.test/a.xml\" TargetMode=\"External\"/>"
      "</Relationships>";
  // The fallback would find sheet1.xml, so its absence from the text shows that the relationships
  // were used.
  auto bytes = Package({{"xl/workbook.xml", workbook},
                        {"xl/_rels/workbook.xml.rels", rels},
                        {"xl/worksheets/sheet.xml", WorksheetXml(Row("<c><v>2</v></c>"))},
                        {"xl/worksheets/data%20x.xml", WorksheetXml(Row("<c><v>3</v></c>"))},
                        {"xl/worksheets/first.xml", WorksheetXml(Row("<c><v>1</v></c>"))},
                        {"xl/worksheets/sheet1.xml", WorksheetXml(Row("<c><v>stale</v></c>"))}});
  Extracted e = Extract(bytes);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  // Gone keeps its name line but adds no rows.
  EXPECT_EQ(e.text, u"First\nSecond\nThird\nGone\n1\n2\n3\n");

  // Relationships that name no part present fall back to the numbered sheets.
  auto dangling =
      Package({{"xl/workbook.xml", WorkbookXml({"S"})},
               {"xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/missing.xml\"/></Relationships>"},
               {"xl/worksheets/sheet1.xml", WorksheetXml(Row("<c><v>5</v></c>"))}});
  // The only relationship names missing.xml, so it yields no sheet and sheet1.xml is read instead.
  EXPECT_EQ(Extract(dangling).text, u"S\n5\n");
}

TEST(ReadXlsx, CellValues) {
  struct Case {
    std::string cell;
    std::u16string text;
  } cases[] = {
      {"<c s=\"1\"><v>45292</v></c>", u"2024-01-01"},
      {"<c s=\"2\"><v>45292.5</v></c>", u"2024-01-01 12:00"},
      {"<c s=\"3\"><v>45292</v></c>", u"2024-01-01"},
      {"<c s=\"1\"><v>0.5</v></c>", u""},
      {"<c s=\"1\"><v>2958465</v></c>", u"9999-12-31"},
      {"<c s=\"1\"><v>soon</v></c>", u""},
      {"<c s=\"4\"><v>1234567</v></c>", u"123-4567"},
      {"<c s=\"4\"><v>1234.5</v></c>", u"1234.5"},
      {"<c s=\"4\" t=\"n\"><v>12</v></c>", u"000-0012"},
      {"<c s=\"6\"><v>7</v></c>", u"No.007"},
      {"<c s=\"5\"><v>0.75</v></c>", u"0.75"},
      {"<c s=\"99\"><v>45292</v></c>", u"45292"},  // no such style: as stored
      {"<c><v>3.14</v></c>", u"3.14"},
      {"<c><v>0.30000000000000004</v></c>", u"0.3"},  // long stored numbers show 15 digits
      {"<c><v>6.1699999999999998E-2</v></c>", u"0.0617"},
      {"<c><v>1589036664.030000</v></c>", u"1589036664.03"},
      {"<c><v>1.2345678901234567E+25</v></c>", u"1.23456789012346e+25"},
      {"<c><v>0.1000000000000000000000001</v></c>", u""},  // more than 24 units
      {"<c><v>not a number at all</v></c>", u""},
      {"<c><v>123456789012345</v></c>", u"123456789012345"},
      {"<c><v>1234567890123456</v></c>", u"1234567890123456"},
      {"<c><v>-9007199254740992</v></c>", u"-9007199254740992"},
      {"<c><v>12345678901234567890</v></c>", u"1.23456789012346e+19"},
      {"<c><v>1234567890123456.5</v></c>", u"1.23456789012346e+15"},
      {"<c t=\"b\"><v>1</v></c>", u""},
      {"<c t=\"e\"><v>#DIV/0!</v></c>", u""},
      {"<c t=\"d\"><v>2024-01-01</v></c>", u""},
      {"<c t=\"s\"><v>2</v></c>", u"two"},
      {"<c t=\"s\"><v>7</v></c>", u""},
      {"<c t=\"s\"><v>x</v></c>", u""},
      {"<c t=\"s\"><v>0000000001</v></c>", u""},  // ten digits
      {"<c t=\"inlineStr\"><is><t>inline &lt;1&gt;</t></is></c>", u"inline <1>"},
      {"<c><is><r><t>rich </t></r><r><rPr/><t>인라인</t></r></is></c>", u"rich 인라인"},
      {"<c t=\"str\"><v>line1&#10;line2</v></c>", u"line1\nline2"},
      {"<c t=\"s\"/>", u""},
      {"<c><f>1+1</f></c>", u""},
  };
  for (const auto& c : cases) {
    Extracted e = Sheet(Row(c.cell));
    EXPECT_EQ(e.outcome, ExtractOutcome::Read);
    // The sheet name line always comes first, and a case that writes nothing adds no further line.
    EXPECT_EQ(e.text, u"S\n" + c.text + (c.text.empty() ? u"" : u"\n")) << c.cell;
  }
}

TEST(ReadXlsx, RowsAndTabs) {
  // B1 is self-closing and D1 has an empty <v>, so row 1 becomes "1\t3". Row 2 is self-closing and
  // leaves no line. "x" has no type and is short, so it is written as stored. A4 is boolean and
  // dropped, so B4 starts its line with no TAB.
  std::string rows = Row("<c r=\"A1\"><v>1</v></c><c r=\"B1\"/><c r=\"C1\"><v>3</v></c><c r=\"D1\"><v></v></c>") +
                     "<row r=\"2\"/><row r=\"3\"><c r=\"B3\"><v>x</v></c></row>" +
                     Row("<c r=\"A4\" t=\"b\"><v>1</v></c><c r=\"B4\"><v>2</v></c>");
  EXPECT_EQ(Sheet(rows).text, u"S\n1\t3\nx\n2\n");
}

TEST(ReadXlsx, SharedStringsSkipPhoneticsAndKeepIndexes) {
  // Phonetic text inside <rPh> is left out, <si/> is an empty string that still holds index 1, and
  // the two runs of index 2 join as "a b".
  std::string sst =
      "<sst><si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
      "<si/><si><r><t>a</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> b</t></r></si><si><t>last</t></si></sst>";
  auto bytes = Package({{"xl/workbook.xml", WorkbookXml({"S"})},
                        {"xl/sharedStrings.xml", sst},
                        {"xl/worksheets/sheet1.xml",
                         WorksheetXml(Row("<c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c>"
                                          "<c t=\"s\"><v>3</v></c>"))}});
  // The cell for index 1 writes nothing, so only three cells appear.
  EXPECT_EQ(Extract(bytes).text, u"S\n東京\ta b\tlast\n");
}

TEST(ReadXlsx, CellStyleFormatsAreNotCellFormats) {
  // The styles list one cell style format (14, a date) before the cell formats; a
  // cell with s="1" must use the second cell format, not count that one.
  EXPECT_EQ(Sheet(Row("<c s=\"1\"><v>45292</v></c><c s=\"0\"><v>45292</v></c>")).text, u"S\n2024-01-01\t45292\n");
}

TEST(ReadXlsx, MissingAndFailingParts) {
  // With only a styles part there is neither a workbook nor a sheet, so the outcome is Damaged.
  EXPECT_EQ(Extract(Package({{"xl/styles.xml", Styles()}})).outcome, ExtractOutcome::Damaged);
  // Names with no sheet parts still count as Read.
  Extracted namesOnly = Extract(Package({{"xl/workbook.xml", WorkbookXml({"Only"})}}));
  EXPECT_EQ(namesOnly.outcome, ExtractOutcome::Read);
  EXPECT_EQ(namesOnly.text, u"Only\n");
  // Sheets are read even without a workbook part; no name lines come first.
  Extracted noWorkbook = Extract(Package({{"xl/worksheets/sheet1.xml", WorksheetXml(Row("<c><v>5</v></c>"))}}));
  EXPECT_EQ(noWorkbook.outcome, ExtractOutcome::Read);
  EXPECT_EQ(noWorkbook.text, u"5\n");

  ZipWriter zip;
  zip.Add("xl/workbook.xml", WorkbookXml({"A", "B"}));
  // This entry and sheet1 are both written so they cannot be read. The string "s" and sheet1's
  // value 1 are missing from the text, and sheet2's t="s" cell writes nothing.
  zip.Add(ZipEntrySpec{"xl/sharedStrings.xml", SharedStringsXml({"s"}), 8, 1});
  zip.Add(ZipEntrySpec{"xl/worksheets/sheet1.xml", WorksheetXml(Row("<c><v>1</v></c>")), 8, 0, 1u << 30});
  zip.Add("xl/worksheets/sheet2.xml", WorksheetXml(Row("<c t=\"s\"><v>0</v></c><c><v>2</v></c>")));
  Extracted e = Extract(zip.Finish().bytes);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  // The names A and B, then only sheet2's number.
  EXPECT_EQ(e.text, u"A\nB\n2\n");
}

TEST(ReadXlsx, BoundedCellsAndText) {
  // 200,000 units in one inline string, far over the cap for one cell.
  std::string huge(200000, 'x');
  std::string rows = Row("<c t=\"inlineStr\"><is><t>" + huge + "</t></is></c>");
  Extracted e = Sheet(rows);
  EXPECT_EQ(e.text.size(), 2u + 65536u + 1u);  // the sheet name line, then the capped cell

  std::string many;
  // 20,000 one-cell rows outgrow the 1000-unit budget.
  for (int i = 0; i < 20000; ++i) many += "<row><c><v>" + std::to_string(i) + "</v></c></row>";
  ExtractLimits limits;
  limits.maxTextUnits = 1000;
  auto bytes = Package({{"xl/worksheets/sheet1.xml", WorksheetXml(many)},
                        {"xl/worksheets/sheet2.xml", WorksheetXml(Row("<c><v>2</v></c>"))}});
  Extracted cut = Extract(bytes, limits);
  EXPECT_EQ(cut.outcome, ExtractOutcome::Read);
  // Exactly the budget, and sheet2 is never reached; there is no workbook part, so no names come
  // first.
  EXPECT_EQ(cut.text.size(), 1000u);
}

}  // namespace
}  // namespace Corvan::Search
