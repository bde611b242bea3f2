/*
 * Tests ReadHwp through ReadCompound on files built by the test-side HWP and compound-file
 * writers. The cases cover section ordering, control units, extended and false record sizes,
 * distribution previews, the outcomes of broken or protected files, sections that fail alongside
 * good ones, and the sink limit. Paragraphs ends each paragraph with '\r', which the reader turns
 * into one line end.
 */
#include "extract/hwp_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "extract/reader_test_support.h"
#include "testing/cfb_writer.h"
#include "testing/hwp_writer.h"

namespace Corvan::Search {
namespace {

using namespace Testing;
using namespace std::string_literals;

Extracted ReadHwpBytes(const std::vector<uint8_t>& bytes, ExtractLimits limits = {}) {
  return ReadCompound(bytes, ReadHwp, limits);
}

// The trailing '\r' maps to LineEnd, so each paragraph ends exactly one line.
std::vector<uint8_t> Paragraphs(std::initializer_list<std::u16string> paragraphs) {
  std::vector<uint8_t> records;
  for (const auto& p : paragraphs) PutHwpParagraph(records, 0, p + u'\r');
  return records;
}

TEST(Hwp, ReadsSectionsInNumericOrderWithTablesInStreamOrder) {
  // 0x00 stores sections and 0x01 sets the compressed bit, so both branches of ReadHwp give the
  // same text.
  for (uint8_t properties : {0x00, 0x01}) {  // stored and deflated sections
    HwpDocument doc;
    doc.properties = properties;
    std::vector<uint8_t> first = Paragraphs({u"첫 문단", u"둘째 문단"});
    PutHwpTable(first, 0, u"표 앞", {u"이름", u"나이", u""});
    PutHwpParagraph(first, 0, u"표 뒤\r");
    // The sections are listed out of order on purpose; the expected text shows Section0, Section1
    // and Section10 in numeric order, table cells in stream order, and an empty cell giving no
    // line.
    doc.sections = {{u"Section10", Paragraphs({u"열째 구역"})},
                    {u"Section1", Paragraphs({u"둘째 구역"})},
                    {u"Section0", first}};
    Extracted r = ReadHwpBytes(WriteHwp(doc));
    EXPECT_EQ(r.outcome, ExtractOutcome::Read);
    EXPECT_EQ(r.text, u"첫 문단\n둘째 문단\n표 앞\n이름\n나이\n표 뒤\n둘째 구역\n열째 구역\n");
  }
}

TEST(Hwp, ParagraphControlCodes) {
  struct Case {
    std::u16string units;
    std::u16string text;
  };
  // Covered here: a tab skipping its 7 data units, including at the end of a paragraph; controls
  // 2, 3, 4, 11, 17 and 21 dropped together with their data; 30 and 31 giving spaces and 24 a
  // hyphen; 0 and 25 to 29 vanishing; repeated line ends collapsing into one; a lone '\r' giving
  // no text; and a control cut by the record's end.
  const Case cases[] = {
      {u"가" + HwpTab() + u"나", u"가\t나\n"},
      {u"끝에 탭" + HwpTab(), u"끝에 탭\t\n"},
      {u"a" + HwpControl(11, "tbl ") + u"b" + HwpControl(3, "%hlk") + u"link" + HwpControl(4, "%hlk"), u"ablink\n"},
      {u"x" + HwpControl(2, "secd") + HwpControl(21, "pgnp") + HwpControl(17, "fn  ") + u"y", u"xy\n"},
      {u"a\x001E"
       u"b\x001F"
       u"c\x0018"
       u"d"s,
       u"a b c-d\n"},
      {u"a\x0000\x0019\x001A\x001B\x001C\x001D"
       u"b"s,
       u"ab\n"},
      {u"줄\n바꿈\n\n끝"s, u"줄\n바꿈\n끝\n"},
      {u"\r"s, u""},
      {u"잘림" + HwpControl(11, "tbl ").substr(0, 5), u"잘림\n"},  // control cut by the record's end
  };
  for (const Case& c : cases) {
    HwpDocument doc;
    std::vector<uint8_t> records;
    PutHwpParagraph(records, 0, c.units);
    doc.sections = {{u"Section0", records}};
    Extracted r = ReadHwpBytes(WriteHwp(doc));
    EXPECT_EQ(r.outcome, ExtractOutcome::Read);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(Hwp, ExtendedRecordSizesAndLyingLengths) {
  // 2100 units make 4,200 bytes, more than the 4,095 a 12-bit size field can hold.
  std::u16string longText(2100, u'글');  // 4,200 bytes: needs the extended size
  std::vector<uint8_t> records;
  PutHwpParagraph(records, 0, longText + u'\r');
  PutHwpRecord(records, HwpTag::kParaText, 1, std::vector<uint8_t>{'s', 0, 0x0D, 0}, true);  // forced
  std::vector<uint8_t> ok = records;
  // A record that claims more bytes than the section holds ends the walk.
  PutHwpRecord(records, HwpTag::kParaText, 1, std::vector<uint8_t>{'x', 0});
  // Rewrites the 4-byte header of the 2-byte record that was just added, giving tag kParaText,
  // level 1 and a size of 100. Whether 100 bytes run past the end or cover the next paragraph,
  // "never" is not emitted.
  StoreU32(records.data() + records.size() - 6, (HwpTag::kParaText) | (1u << 10) | (100u << 20));
  PutHwpParagraph(records, 0, u"never\r");  // swallowed by the lying record
  HwpDocument doc;
  doc.sections = {{u"Section0", records}};
  Extracted r = ReadHwpBytes(WriteHwp(doc));
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_TRUE(r.text == longText + u"\ns\n") << r.text.size();

  // An extended header cut after its first four bytes.
  ok.push_back(0x43);
  ok.push_back(0x00);
  ok.push_back(0xF0);
  ok.push_back(0xFF);
  ok.push_back(0x01);
  doc.sections = {{u"Section0", ok}};
  r = ReadHwpBytes(WriteHwp(doc));
  EXPECT_TRUE(r.text == longText + u"\ns\n") << r.text.size();
}

TEST(Hwp, DistributionDocumentsGiveTheirPreviewText) {
  HwpDocument doc;
  // 0x05 sets the compressed and distribution bits; the body section is ignored, and only the
  // preview is read.
  doc.properties = 0x05;
  doc.sections = {{u"Section0", Paragraphs({u"본문은 암호화됨"})}};
  doc.previewText = u"미리보기\r\n<표>\t칸\x0001\r\n둘째 줄";
  Extracted r = ReadHwpBytes(WriteHwp(doc));
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  // "\r\n" gives one line end, the tab stays, unit 1 is dropped, and no line end follows the last
  // line.
  EXPECT_EQ(r.text, u"미리보기\n<표>\t칸\n둘째 줄");

  // An empty preview has fewer than 2 bytes, so it counts the same as a missing one.
  doc.previewText = u"";
  EXPECT_EQ(ReadHwpBytes(WriteHwp(doc)).outcome, ExtractOutcome::Encrypted);
  doc.previewText.reset();
  EXPECT_EQ(ReadHwpBytes(WriteHwp(doc)).outcome, ExtractOutcome::Encrypted);
}

TEST(Hwp, OutcomesOfBrokenAndProtectedDocuments) {
  HwpDocument good;
  good.sections = {{u"Section0", Paragraphs({u"본문"})}};
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
    ExtractOutcome outcome;
  };
  auto with = [&](auto change) {
    return [=] {
      HwpDocument d = good;
      change(d);
      return WriteHwp(d);
    };
  };
  auto withHeader = [&](auto change) {
    return [=] {
      CfbWriter w;
      std::vector<uint8_t> header(256, 0);
      std::copy_n("HWP Document File", 17, header.begin());
      change(header);
      w.AddStream(u"FileHeader", header);
      std::vector<uint8_t> records = Paragraphs({u"본문"});
      w.AddStream(u"BodyText/Section0", records);
      return w.Finish();
    };
  };
  const Case cases[] = {
      {"readable", with([](HwpDocument&) {}), ExtractOutcome::Read},
      {"password", with([](HwpDocument& d) { d.properties = 0x03; }), ExtractOutcome::Encrypted},
      {"no BodyText", with([](HwpDocument& d) { d.bodyText = false, d.sections.clear(); }), ExtractOutcome::Damaged},
      {"no section streams", with([](HwpDocument& d) { d.sections.clear(); }), ExtractOutcome::Damaged},
      {"only names that are not sections", with([](HwpDocument& d) {
         // Each name fails SectionNumber: no digits, a letter, a trailing letter, and a number
         // past the bound.
         d.sections = {{u"Section", {}}, {u"SectionA", {}}, {u"Section1a", {}}, {u"Section10000000", {}}};
       }),
       ExtractOutcome::Damaged},
      {"section not deflated although flagged", with([](HwpDocument& d) {
         d.sections = {{u"Section0", std::vector<uint8_t>(40, 0xFF)}};
       }),
       ExtractOutcome::Read},
      {"short header", withHeader([](std::vector<uint8_t>& h) { h.resize(39); }), ExtractOutcome::Damaged},
      {"wrong signature", withHeader([](std::vector<uint8_t>& h) { h[0] = 'h'; }), ExtractOutcome::Damaged},
      {"header of 40 bytes", withHeader([](std::vector<uint8_t>& h) { h.resize(40); }), ExtractOutcome::Read},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadHwpBytes(c.make()).outcome, c.outcome) << c.what;
}

TEST(Hwp, FailingSectionsAreLeftOutOrDecideTheOutcome) {
  // 2 MiB of text deflates to a few KiB; a part limit of 1 MiB refuses it.
  std::vector<uint8_t> huge = Paragraphs({std::u16string(1 << 20, u'가')});
  ExtractLimits small;
  small.maxPartBytes = 1 << 20;
  HwpDocument doc;
  doc.sections = {{u"Section0", huge}};
  EXPECT_EQ(ReadHwpBytes(WriteHwp(doc), small).outcome, ExtractOutcome::TooLarge);

  // The oversized section is left out and the small one alone gives the text, with the outcome
  // Read.
  doc.sections = {{u"Section0", huge}, {u"Section1", Paragraphs({u"작은 구역"})}};
  Extracted r = ReadHwpBytes(WriteHwp(doc), small);
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"작은 구역\n");

  // Bytes that are not DEFLATE data: the last failure decides.
  CfbWriter w;
  std::vector<uint8_t> header(256, 0);
  std::copy_n("HWP Document File", 17, header.begin());
  header[36] = 1;
  w.AddStream(u"FileHeader", header);
  w.AddStream(u"BodyText/Section0", RawDeflate(huge));
  w.AddStream(u"BodyText/Section1", std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(ReadHwpBytes(w.Finish(), small).outcome, ExtractOutcome::Damaged);
}

TEST(Hwp, StopsWhenTheSinkIsFull) {
  HwpDocument doc;
  doc.sections = {{u"Section0", Paragraphs({u"abcdef", u"ghij"})}, {u"Section1", Paragraphs({u"klmn"})}};
  ExtractLimits limits;
  // With 9 units, "abcdef" (6) plus a line end (1) plus "gh" (2) fill the sink, so Section1 is
  // never read and the outcome is still Read.
  limits.maxTextUnits = 9;
  Extracted r = ReadHwpBytes(WriteHwp(doc), limits);
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"abcdef\ngh");
}

}  // namespace
}  // namespace Corvan::Search
