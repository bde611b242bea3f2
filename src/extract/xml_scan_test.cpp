/*
 * Checks the XML scanner, text decoding, attribute lookup and paragraph scanner against literal
 * inputs and their expected output. Decode and Paragraphs each run one call into a fresh u16string
 * through a TextSink with a unit limit. Events logs every ScanXml callback as one line, so a whole
 * pass compares as a single string.
 */
#include "extract/xml_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf.h"

namespace Corvan::Search {
namespace {

// limit is the sink's unit limit; one check sets it to 3 to see decoding stop there.
std::u16string Decode(std::string_view raw, bool entities = true, uint64_t limit = 1000) {
  std::u16string text;
  TextSink sink(text, limit);
  DecodeXmlText(raw, entities, sink);
  return text;
}

std::u16string Paragraphs(std::string_view xml, const ElementTable& table) {
  std::u16string text;
  TextSink sink(text, 1 << 20);
  ScanParagraphText(AsBytes(xml), table, sink);
  return text;
}

// Records the scanner's events as one line each.
std::string Events(std::string_view xml) {
  // Decoded character data logs as "text[...]" and CDATA as "raw[...]". A tag logs a leading '/'
  // when closing and a trailing '/' when self-closing, then its attribute span in braces.
  std::string log;
  ScanXml(
      xml, [&](std::string_view raw, bool decode) { log += (decode ? "text[" : "raw[") + std::string(raw) + "]\n"; },
      [&](const XmlTag& tag) {
        log += std::string(tag.closing ? "/" : "") + std::string(tag.localName) + (tag.selfClosing ? "/" : "") + "{" +
               std::string(tag.attributes) + "}\n";
      });
  return log;
}

TEST(ScanXml, TagsTextCommentsCdataAndDeclarations) {
  // The declaration and DOCTYPE vanish, and a quoted '>' in an attribute value does not end the
  // tag. The comment's <c> is never seen. "</a\tb>" splits at the tab into local name a and
  // attributes "\tb".
  EXPECT_EQ(Events("<?xml version=\"1.0\"?><!DOCTYPE x><w:p a=\"1>2\" b='>'>x<!-- <c> -->y<![CDATA[<z>&amp;]]></w:p>"
                   "<br/></a\tb>tail"),
            "p{ a=\"1>2\" b='>'}\ntext[x]\ntext[y]\nraw[<z>&amp;]\n/p{}\nbr/{}\n/a{\tb}\ntext[tail]\n");
  // Unterminated constructs end the pass with what came before.
  EXPECT_EQ(Events("a<b>c<!-- never closed <d>"), "text[a]\nb{}\ntext[c]\n");
  // An unclosed CDATA section still reports its rest as raw text before the pass ends.
  EXPECT_EQ(Events("<b>c<![CDATA[open"), "b{}\ntext[c]\nraw[open]\n");
  EXPECT_EQ(Events("<b>c<?pi"), "b{}\ntext[c]\n");
  // The quote never closes, so no '>' ends the tag and no event is logged for it.
  EXPECT_EQ(Events("<b>c<d attr=\"x>"), "b{}\ntext[c]\n");
  EXPECT_EQ(Events("<"), "");
}

TEST(DecodeXmlText, ReferencesAndUtf8) {
  // In the cases below, "&amp;amp;" decodes once to "&amp;". Unknown names such as "&nbsp;" and "&
  // b;" keep their '&'. "&#;" is too short to be a reference, "&#x;" yields U+FFFD, and values
  // past U+10FFFF stay as text.
  struct Case {
    std::string_view raw;
    std::u16string_view text;
  } cases[] = {
      {"&lt;b&gt;&amp;amp;&#x41;&#66;&nbsp;", u"<b>&amp;AB&nbsp;"},
      {"&quot;&apos;&#X1F600;&#12354;", u"\"'\U0001F600\u3042"},
      {"a & b; &#;&#x;&#xZZ;&#1114112;&#0;", u"a & b; &#;\uFFFD&#xZZ;&#1114112;\uFFFD"},
      {"&abcdefghijkl;&abcdefghijk;", u"&abcdefghijkl;&abcdefghijk;"},  // too long, unknown
      {"&#0000000065;", u"A"},                                          // ';' 12 bytes after '&'
      {"&#00000000065;", u"&#00000000065;"},                            // 13 bytes: not a reference
      {"\xC3\x28", u"\uFFFD("},
      {"\xE2\x82", u"\uFFFD\uFFFD"},                      // cut at the end
      {"\xC0\xAF\xE0\x80\xAF", u"\uFFFD\uFFFD"},          // overlong
      {"\xED\xA0\x80\xF4\x90\x80\x80", u"\uFFFD\uFFFD"},  // surrogate, above U+10FFFF
      {"\x80\xFF", u"\uFFFD\uFFFD"},
      {"한국어 日本語 \xF0\x9F\x98\x80", u"한국어 日本語 \U0001F600"},
      {"a\r\nb\rc\x01", u"a\nbc\x01"},
  };
  // "\xE2\x82" gives two U+FFFD because the cut lead and the lone continuation byte fail
  // separately. The overlong "\xE0\x80\xAF" fails the fast path with value 0x2F and is consumed
  // whole as one.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.raw), c.text) << c.raw;
  // With entities off, as for CDATA content, references stay literal.
  EXPECT_EQ(Decode("&amp;x", false), u"&amp;x");
  EXPECT_EQ(Decode("abcdef", true, 3), u"abc");
}

TEST(FindAttribute, LocalNamesQuotesAndOddSpacing) {
  // Mixes prefixes, spaces around '=', a tab separator, single quotes, an undecoded entity and an
  // empty value.
  std::string_view attrs = " w:val=\"left\" r:id = 'rId7'\tname=\"a&amp;b\" empty=\"\" x:y:z=\"deep\"";
  EXPECT_EQ(FindAttribute(attrs, "val"), "left");
  EXPECT_EQ(FindAttribute(attrs, "id"), "rId7");
  EXPECT_EQ(FindAttribute(attrs, "name"), "a&amp;b");
  EXPECT_EQ(FindAttribute(attrs, "empty"), "");
  EXPECT_EQ(FindAttribute(attrs, "y:z"), "deep");  // only the first prefix is removed
  // The prefix is stripped from the attribute's name but not from the query, so a prefixed query
  // does not match.
  EXPECT_EQ(FindAttribute(attrs, "w:val"), std::nullopt);
  EXPECT_EQ(FindAttribute(attrs, "missing"), std::nullopt);
  EXPECT_EQ(FindAttribute(" a=b c=\"d\"", "c"), std::nullopt);  // an unquoted value ends the search
  // A value whose quote never closes runs to the end of the span.
  EXPECT_EQ(FindAttribute(" a=\"unterminated", "a"), "unterminated");
  EXPECT_EQ(FindAttribute("", "a"), std::nullopt);
}

TEST(ScanParagraphText, DocxMarkup) {
  // Stray text outside w:t is dropped, as is everything in w:pPr, w:delText, w:instrText and
  // w:rPr. w:tab and w:ptab give a TAB, and w:br and w:cr end a line. The preserved leading space
  // and the decoded &amp; survive, and the empty paragraphs add no lines.
  std::string xml =
      "<w:body>stray<w:p><w:pPr><w:tabs><w:tab w:val=\"left\"/></w:tabs><w:t>style</w:t></w:pPr>"
      "<w:r><w:t>a</w:t></w:r><w:del><w:r><w:delText>x</w:delText></w:r></w:del><w:r><w:t>b</w:t></w:r>"
      "<w:r><w:instrText> PAGE </w:instrText><w:t>1</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>c</w:t><w:tab/><w:t>d</w:t><w:br/><w:t>e</w:t><w:cr/><w:t xml:space=\"preserve\"> f &amp; g</w:t>"
      "<w:tab/></w:r></w:p><w:p/><w:p></w:p>"
      "<w:p><w:r><w:t>h</w:t><w:ptab/></w:r><w:r><w:rPr><w:t>hidden</w:t></w:rPr></w:r></w:p>after";
  EXPECT_EQ(Paragraphs(xml, DocxElements()), u"ab1\nc\td\ne\n f & g\t\nh\t\n");
}

TEST(ScanParagraphText, AParagraphStartEndsTheLineBeforeIt) {
  std::string docx =
      "<w:p><w:r><w:t>before</w:t><w:pict><v:textbox><w:txbxContent><w:p><w:r><w:t>box</w:t>"
      "</w:r></w:p></w:txbxContent></v:textbox></w:pict><w:t>after</w:t></w:r></w:p>";
  // The inner w:p's start ends the line after "before", its end ends "box", and the outer
  // paragraph's end ends "after".
  EXPECT_EQ(Paragraphs(docx, DocxElements()), u"before\nbox\nafter\n");
  std::string hwpx =
      "<hp:p><hp:run><hp:t>표 앞</hp:t><hp:tbl><hp:tr><hp:tc><hp:subList><hp:p><hp:run>"
      "<hp:t>셀</hp:t></hp:run></hp:p></hp:subList></hp:tc></hp:tr></hp:tbl></hp:run></hp:p>";
  EXPECT_EQ(Paragraphs(hwpx, HwpxElements()), u"표 앞\n셀\n");
}

TEST(ScanParagraphText, HwpxSpacesAndTabs) {
  std::string xml =
      "<hp:p><hp:run><hp:t>10m<hp:nbSpace/>×<hp:nbSpace/>8m</hp:t></hp:run></hp:p>"
      "<hp:p><hp:run><hp:t>지방자치단체<hp:fwSpace/>입찰시</hp:t></hp:run></hp:p>"
      "<hp:p><hp:run><hp:t><hp:tab/></hp:t></hp:run></hp:p>"
      "<hp:p><hp:run><hp:t>a<hp:tab/><hp:tab/></hp:t></hp:run></hp:p>";
  // hp:nbSpace and hp:fwSpace each become a plain space, and tabs inside hp:t still count.
  EXPECT_EQ(Paragraphs(xml, HwpxElements()), u"10m × 8m\n지방자치단체 입찰시\n\t\na\t\t\n");
}

TEST(ScanParagraphText, TablesDifferByFormat) {
  // PPTX skips pPr and rPr, so the a:tab inside pPr is dropped. a:ptab is not in its table and
  // adds nothing.
  std::string pptx =
      "<a:p><a:pPr><a:tab/></a:pPr><a:r><a:rPr/><a:t>x</a:t></a:r><a:tab/><a:br/>"
      "<a:r><a:t>y</a:t></a:r><a:ptab/></a:p>";
  EXPECT_EQ(Paragraphs(pptx, PptxElements()), u"x\t\ny\n");
  std::string hwpx =
      "<hp:p><hp:run><hp:t>가<hp:tab/>나</hp:t><hp:t>다<hp:lineBreak/>라</hp:t></hp:run></hp:p>"
      "<hp:tbl><hp:tc><hp:subList><hp:p><hp:run><hp:t>셀1</hp:t></hp:run></hp:p></hp:subList></hp:tc>"
      "<hp:tc><hp:subList><hp:p><hp:run><hp:t>셀2</hp:t></hp:run></hp:p></hp:subList></hp:tc></hp:tbl>";
  // In the HWPX table, each cell's own paragraph puts its text on a separate line.
  EXPECT_EQ(Paragraphs(hwpx, HwpxElements()), u"가\t나다\n라\n셀1\n셀2\n");
}

TEST(ScanParagraphText, UnbalancedAndDeepMarkup) {
  // Stray end tags cannot drive the depths below zero.
  EXPECT_EQ(Paragraphs("</w:t></w:t></w:pPr><w:p><w:r><w:t>ok</w:t></w:r></w:p>", DocxElements()), u"ok\n");
  // A million nested elements cost one pass and no recursion.
  std::string deep;
  for (int i = 0; i < 1000000; ++i) deep += "<w:t>";
  deep += "x";
  // The text elements are never closed and no paragraph appears, so "x" comes out without a line
  // end.
  EXPECT_EQ(Paragraphs(deep, DocxElements()), u"x");
}

}  // namespace
}  // namespace Corvan::Search
