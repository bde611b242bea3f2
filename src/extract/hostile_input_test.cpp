// Input built to hurt: huge runs, bombs and loops. Each must end quickly, within the
// limits, with the right outcome.
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "extract/extract.h"
#include "extract/reader_test_support.h"
#include "testing/office_parts.h"

namespace Corvan::Search {
namespace {

using namespace Testing;

Extracted FromBytes(const std::vector<uint8_t>& bytes, DocKind kind) { return Dispatch(bytes, kind); }

constexpr size_t k100MB = 100u << 20;

TEST(HostileInput, HundredMegabyteRunsInAPart) {
  struct Case {
    const char* what;
    std::string xml;
    size_t textUnits;
  } cases[] = {
      {"one character of text", "<w:p><w:r><w:t>" + std::string(k100MB, 'a'), 8388608},
      {"tag openers", std::string(k100MB, '<'), 0},
      {"ampersands", "<w:t>" + std::string(k100MB, '&'), 8388608},
      {"quotes in a tag", "<w:t a=" + std::string(k100MB, '"'), 0},
      {"nested elements",
       [] {
         std::string s;
         s.reserve(k100MB);
         while (s.size() < k100MB) s += "<w:p><w:t>";
         return s;
       }(),
       0},
  };
  for (const auto& c : cases) {
    Extracted e = FromBytes(Package({{"word/document.xml", c.xml}}), DocKind::Docx);
    EXPECT_EQ(e.outcome, ExtractOutcome::Read) << c.what;
    EXPECT_EQ(e.text.size(), c.textUnits) << c.what;
  }
}

TEST(HostileInput, ZipBombs) {
  // A tiny entry that declares more than a part may hold.
  ZipWriter declares;
  declares.Add(ZipEntrySpec{"word/document.xml", "<w:t>x</w:t>", 8, 0, (256u << 20) + 1});
  EXPECT_EQ(FromBytes(declares.Finish().bytes, DocKind::Docx).outcome, ExtractOutcome::TooLarge);
  // One that declares a small size but inflates far beyond it.
  ZipWriter inflates;
  inflates.Add(ZipEntrySpec{"word/document.xml", std::string(300u << 20, ' '), 8, 0, 1000});
  EXPECT_EQ(FromBytes(inflates.Finish().bytes, DocKind::Docx).outcome, ExtractOutcome::Damaged);
}

// Thousands of slide entries that all point at one stream inflating to 100 MB: the
// stream is read once, every entry sharing it is refused.
TEST(HostileInput, OverlappingEntriesAreInflatedOnce) {
  ZipWriter writer;
  writer.Add("ppt/slides/slide1.xml", "<a:p><a:t>" + std::string(k100MB, 'x') + "</a:t></a:p>");
  for (int i = 2; i <= 5000; ++i) writer.Add("ppt/slides/slide" + std::to_string(i) + ".xml", "", 0);
  ZipBytes z = writer.Finish();
  std::vector<uint8_t> bytes = z.bytes;
  for (int i = 1; i < 5000; ++i) {
    // Copy the first record's method, sizes and offset into every other record.
    std::copy(bytes.begin() + z.centralRecords[0] + 10, bytes.begin() + z.centralRecords[0] + 12,
              bytes.begin() + z.centralRecords[i] + 10);
    std::copy(bytes.begin() + z.centralRecords[0] + 20, bytes.begin() + z.centralRecords[0] + 28,
              bytes.begin() + z.centralRecords[i] + 20);
    std::copy(bytes.begin() + z.centralRecords[0] + 42, bytes.begin() + z.centralRecords[0] + 46,
              bytes.begin() + z.centralRecords[i] + 42);
  }
  Extracted e = FromBytes(bytes, DocKind::Pptx);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(e.text.size(), 8388608u);  // slide 1 alone fills the text
}

TEST(HostileInput, EndlessSheetsAndStrings) {
  std::string rows;
  rows.reserve(k100MB);
  size_t rowCount = 0;
  for (; rows.size() < k100MB; ++rowCount) rows += "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>999999999</v></c></row>";
  std::string strings = "<sst>";
  strings.reserve(k100MB / 2);
  while (strings.size() < k100MB / 2) strings += "<si><t>s</t><rPh><t>ふりがな</t></rPh></si>";
  Extracted e =
      FromBytes(Package({{"xl/sharedStrings.xml", strings}, {"xl/worksheets/sheet1.xml", WorksheetXml(rows)}}),
                DocKind::Xlsx);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(e.text.size(), 2 * rowCount);  // "s" and a line end per row; the missing string gives nothing
}

}  // namespace
}  // namespace Corvan::Search
