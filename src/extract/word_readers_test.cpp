// HWPX, DOCX and PPTX: which parts are read, in which order, and what their
// failures mean.
#include <gtest/gtest.h>

#include <string>

#include "extract/docx_reader.h"
#include "extract/hwpx_reader.h"
#include "extract/pptx_reader.h"
#include "extract/reader_test_support.h"
#include "testing/office_parts.h"

namespace Corvan::Search {
namespace {

using namespace Testing;

using Reader = ExtractOutcome (*)(const ZipArchive&, ExtractContext&);

// Every reader here takes a ZIP archive; ReadZip also fails the test if the bytes do not open as
// one.
Extracted Extract(Reader reader, const std::vector<uint8_t>& bytes, ExtractLimits limits = {}) {
  return ReadZip(bytes, reader, limits);
}

// One word-processing paragraph holding the given text.
std::string Para(std::string_view text) { return WordParagraphs({text}); }

TEST(ReadDocx, BodyThenHeadersFootersNotesAndComments) {
  auto bytes =
      DocxPackage(WordParagraphs({"a", "b"}),
                  {{"word/footer1.xml", WordFooter(Para("f1"))},
                   {"word/header10.xml", WordHeader(Para("h10"))},
                   {"word/comments.xml",
                    "<w:comments><w:comment><w:p><w:r><w:t>comment</w:t></w:r></w:p></w:comment></w:comments>"},
                   {"word/header2.xml", WordHeader(Para("h2"))},
                   {"word/endnotes.xml",
                    "<w:endnotes><w:endnote><w:p><w:r><w:t>end</w:t></w:r></w:p></w:endnote></w:endnotes>"},
                   {"word/footnotes.xml",
                    "<w:footnotes><w:footnote><w:p><w:r><w:t>foot</w:t></w:r></w:p></w:footnote></w:footnotes>"},
                   {"word/header1.xml", WordHeader(Para("h1"))},
                   {"word/styles.xml", WordDocument(Para("not text"))}});
  Extracted e = Extract(ReadDocx, bytes);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  // The body comes first, then headers by number (1, 2, 10 rather than name order), then footers,
  // footnotes, endnotes and comments. styles.xml never contributes text.
  EXPECT_EQ(e.text, u"a\nb\nh1\nh2\nh10\nf1\nfoot\nend\ncomment\n");
}

TEST(ReadDocx, TrackedChangesFieldsAndTabs) {
  std::string body =
      "<w:p><w:r><w:t>a</w:t></w:r><w:del w:author=\"x\"><w:r><w:delText>x</w:delText></w:r></w:del>"
      "<w:ins><w:r><w:t>b</w:t></w:r></w:ins></w:p>"
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText xml:space=\"preserve\"> HYPERLINK \"u\" "
      "</w:instrText>"
      "<w:fldChar w:fldCharType=\"separate\"/><w:t>링크</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
      "<w:p><w:r><w:t>left</w:t><w:tab/><w:t>right</w:t><w:tab/></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>셀</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>セル</w:t></w:r></w:p></"
      "w:tc></w:tr></w:tbl>";
  // Deleted text is dropped and inserted text is kept. Field instructions are skipped while the
  // displayed result stays, tabs become \t, and each table-cell paragraph gets its own line.
  EXPECT_EQ(Extract(ReadDocx, DocxPackage(body)).text, u"ab\n링크\nleft\tright\t\n셀\nセル\n");
}

TEST(ReadDocx, MainPartDecidesTheOutcome) {
  struct Case {
    const char* what;
    ZipEntrySpec main;
    ExtractOutcome outcome;
  } cases[] = {
      {"missing", {"word/other.xml", WordDocument(Para("x"))}, ExtractOutcome::Damaged},
      {"encrypted", {"word/document.xml", WordDocument(Para("x")), 8, 1}, ExtractOutcome::Encrypted},
      {"method 12", {"word/document.xml", WordDocument(Para("x")), 12}, ExtractOutcome::NotReadable},
      {"damaged", {"word/document.xml", WordDocument(Para("x")), 8, 0, 99999}, ExtractOutcome::Damaged},
      {"too large", {"word/document.xml", WordDocument(Para("x")), 8, 0, 1u << 30}, ExtractOutcome::TooLarge},
  };
  for (const auto& c : cases) {
    ZipWriter zip;
    // Each case keeps a readable header part, so the outcome depends only on how the main part
    // reads.
    zip.Add(c.main).Add("word/header1.xml", WordHeader(Para("h")));
    Extracted e = Extract(ReadDocx, zip.Finish().bytes);
    EXPECT_EQ(e.outcome, c.outcome) << c.what;
  }
}

TEST(ReadDocx, FailingSecondaryPartsAreSkipped) {
  ZipWriter zip;
  zip.Add("word/document.xml", WordDocument(Para("body")));
  zip.Add(ZipEntrySpec{"word/footnotes.xml", "<w:p><w:r><w:t>lost</w:t></w:r></w:p>", 8, 0, 5000});
  zip.Add(ZipEntrySpec{"word/header1.xml", WordHeader(Para("secret")), 8, 1});
  zip.Add("word/footer1.xml", WordFooter("<w:p><w:r><w:t>cut off"));
  Extracted e = Extract(ReadDocx, zip.Finish().bytes);
  // The footnote and header parts fail and add nothing, yet the outcome stays Read. The footer's
  // unclosed paragraph still yields "cut off".
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(e.text, u"body\ncut off\n");
}

TEST(ReadDocx, StopsAtTheTextLimitAndStaysRead) {
  std::string body;
  for (int i = 0; i < 1000; ++i) body += Para("0123456789");
  ExtractLimits limits;
  limits.maxTextUnits = 5000;
  // 1000 ten-digit paragraphs exceed 5000 units, so the text stops inside the body, the header
  // never appears, and the outcome stays Read.
  Extracted e = Extract(ReadDocx, DocxPackage(body, {{"word/header1.xml", WordHeader(Para("h"))}}), limits);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(e.text.size(), 5000u);
}

TEST(ReadPptx, SlidesByNumberThenNotes) {
  // Slide parts sort by their number (1, 2, 11) and come before notes. Layout and relationship
  // parts are not read.
  auto bytes = Package({{"ppt/presentation.xml", "<p:presentation/>"},
                        {"ppt/notesSlides/notesSlide1.xml", SlideXml({"note 1"})},
                        {"ppt/slides/slide11.xml", SlideXml({"eleven"})},
                        {"ppt/slides/slide2.xml", SlideXml({"two", "둘"})},
                        {"ppt/slides/slide1.xml", SlideXml({"제목 タイトル"})},
                        {"ppt/slideLayouts/slideLayout1.xml", SlideXml({"layout"})},
                        {"ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"}});
  Extracted e = Extract(ReadPptx, bytes);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  // Each of slide 2's paragraphs takes its own line, and Korean and Japanese text passes through
  // unchanged.
  EXPECT_EQ(e.text, u"제목 タイトル\ntwo\n둘\neleven\nnote 1\n");
}

TEST(ReadPptx, MarkupAndFailures) {
  std::string paragraphs =
      "<a:p><a:r><a:rPr lang=\"en\"><a:latin typeface=\"x\"/></a:rPr><a:t>a</a:t></a:r>"
      "<a:r><a:t>&amp;b</a:t></a:r><a:br/><a:r><a:t>c</a:t></a:r><a:tab/></a:p>";
  ZipWriter zip;
  zip.Add("ppt/slides/slide1.xml", SlideXmlRaw(paragraphs));
  // The encrypted and the damaged slide are skipped without changing the outcome.
  zip.Add(ZipEntrySpec{"ppt/slides/slide2.xml", SlideXml({"locked"}), 8, 1});
  zip.Add(ZipEntrySpec{"ppt/slides/slide3.xml", SlideXml({"bad"}), 8, 0, 99});
  zip.Add("ppt/slides/slide4.xml", SlideXml({"four"}));
  Extracted e = Extract(ReadPptx, zip.Finish().bytes);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  // Run properties add nothing, &amp; is unescaped, a:br ends the line and a:tab becomes a tab.
  EXPECT_EQ(e.text, u"a&b\nc\t\nfour\n");

  // A presentation part alone gives Read with no text.
  Extracted empty = Extract(ReadPptx, Package({{"ppt/presentation.xml", "<p:presentation/>"}}));
  EXPECT_EQ(empty.outcome, ExtractOutcome::Read);
  EXPECT_EQ(empty.text, u"");
  // Notes with neither a slide nor a presentation part count as Damaged.
  EXPECT_EQ(Extract(ReadPptx, Package({{"ppt/notesSlides/notesSlide1.xml", SlideXml({"n"})}})).outcome,
            ExtractOutcome::Damaged);
}

TEST(ReadHwpx, SectionsInNumericOrder) {
  // Inside hp:t, a tab element gives a tab and a line-break element ends the line.
  std::string first = HwpxParagraphs({"첫 문단", "二番目"}) +
                      "<hp:p><hp:run><hp:t>a<hp:tab width=\"4000\"/>b</hp:t><hp:t>c<hp:lineBreak/>d</hp:t>"
                      "</hp:run></hp:p>";
  ZipWriter zip;
  zip.Add("mimetype", "application/hwp+zip", 0);
  zip.Add("Contents/section10.xml", HwpxSection(HwpxParagraphs({"ten"})));
  zip.Add("Contents/section1.xml", HwpxSection(HwpxParagraphs({"one"})));
  // header.xml is not a section and is left out. Sections sort numerically, so section10 follows
  // section1.
  zip.Add("Contents/header.xml", HwpxSection(HwpxParagraphs({"not a section"})));
  zip.Add("Contents/section0.xml", HwpxSection(first));
  Extracted e = Extract(ReadHwpx, zip.Finish().bytes);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  // The two hp:t elements of one paragraph join without a separator: "a\tb", then "c", then the
  // break before "d".
  EXPECT_EQ(e.text, u"첫 문단\n二番目\na\tbc\nd\none\nten\n");
}

TEST(ReadHwpx, EncryptionAndFailures) {
  std::string section = HwpxSection(HwpxParagraphs({"본문"}));
  std::string encrypted = "<odf:manifest><odf:file-entry><odf:encryption-data/></odf:file-entry></odf:manifest>";
  // An encryption-data element in the manifest makes the whole document Encrypted.
  EXPECT_EQ(Extract(ReadHwpx, HwpxPackage({section}, encrypted)).outcome, ExtractOutcome::Encrypted);
  // A manifest entry without encryption data reads normally.
  Extracted plain = Extract(ReadHwpx, HwpxPackage({section}, "<odf:manifest><odf:file-entry/></odf:manifest>"));
  EXPECT_EQ(plain.outcome, ExtractOutcome::Read);
  EXPECT_EQ(plain.text, u"본문\n");
  // The marker alone, with nothing around it, is enough.
  EXPECT_EQ(Extract(ReadHwpx, HwpxPackage({section}, "encryption-data")).outcome, ExtractOutcome::Encrypted);
  // No sections and an empty manifest give Damaged.
  EXPECT_EQ(Extract(ReadHwpx, HwpxPackage({}, "")).outcome, ExtractOutcome::Damaged);

  ZipWriter some;
  some.Add(ZipEntrySpec{"Contents/section0.xml", section, 8, 0, 9999});
  some.Add("Contents/section1.xml", HwpxSection(HwpxParagraphs({"남은 구역"})));
  Extracted e = Extract(ReadHwpx, some.Finish().bytes);
  // A damaged first section is skipped when a later one reads.
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(e.text, u"남은 구역\n");

  ZipWriter none;
  none.Add(ZipEntrySpec{"Contents/section0.xml", section, 8, 0, 9999});
  none.Add(ZipEntrySpec{"Contents/section1.xml", section, 8, 1});
  // Both sections fail, the damaged one first and the encrypted one last, and Encrypted is
  // reported.
  EXPECT_EQ(Extract(ReadHwpx, none.Finish().bytes).outcome, ExtractOutcome::Encrypted);  // the last failure
}

}  // namespace
}  // namespace Corvan::Search
