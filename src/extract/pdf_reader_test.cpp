// The PDF reader on files written by the test-side PDF writer: encodings, ToUnicode
// maps, composite and Type3 fonts, spacing and line breaks from glyph positions,
// form XObjects, annotations and fields, encryption, repair, and the bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "base/utf.h"
#include "extract/pdf_reader.h"
#include "extract/reader_test_support.h"
#include "testing/pdf_writer.h"

namespace Corvan::Testing {
namespace {

// Dispatch is told the kind is Pdf, so every case reaches the PDF reader, including bytes with no
// signature. Limits left unset keep the ExtractLimits defaults.
Extracted ReadBytes(const std::vector<uint8_t>& bytes, ExtractLimits limits = {}) {
  return Dispatch(bytes, DocKind::Pdf, limits);
}

// Converting to UTF-8 lets each expectation be written as an ordinary UTF-8 literal, with
// non-Latin text compared byte for byte.
std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

// One page drawing `content` with the font F1 given by `fontBody`.
std::vector<uint8_t> OneFontPage(const std::string& fontBody, const std::string& content,
                                 PdfXref xref = PdfXref::Table) {
  // The font object is referenced as F1 from the page resources, so `content` must select it with
  // "/F1 n Tf". `xref` chooses which cross-reference form Finish writes; the Outcomes cases use it
  // to build the repair files.
  PdfWriter w;
  int font = w.Add(fontBody);
  w.AddPage(content, "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>");
  return w.Finish(xref);
}

// A ToUnicode stream with the given bfchar and bfrange lines.
std::string ToUnicodeCMap(const std::string& codeSpace, const std::string& chars, const std::string& ranges) {
  // The codespace range sets the code width: "<00> <FF>" gives one-byte codes and "<0000> <FFFF>"
  // gives two-byte codes. A bfchar line maps one code to UTF-16BE units, which may be a surrogate
  // pair or several characters. A bfrange line maps a run of codes either upwards from one start
  // value or to an array with one entry per code.
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
         "/CMapName /Test-UCS def /CMapType 2 def\n"
         "1 begincodespacerange " +
         codeSpace +
         " endcodespacerange\n"
         "10 beginbfchar\n" +
         chars +
         "\nendbfchar\n"
         "10 beginbfrange\n" +
         ranges +
         "\nendbfrange\n"
         "endcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// A Type0 font over Identity-H or -V with a CID font of `ordering`, and an optional ToUnicode.
std::string CompositeFont(PdfWriter& w, const std::string& encoding, const std::string& ordering,
                          const std::string& extra = {}, const std::string& cidFontExtra = {}) {
  // The descendant CIDFont is added as its own object, and only the Type0 dictionary text is
  // returned for the caller to add. Without a ToUnicode map, the Ordering names the character
  // collection whose CIDs the expectations below read as text. /DW 1000 gives every CID a one-em
  // width.
  int descendant = w.Add(
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Test /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (" +
      ordering + ") /Supplement 0 >> /DW 1000 " + cidFontExtra + " >>");
  return "<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /" + encoding + " /DescendantFonts [" +
         std::to_string(descendant) + " 0 R] " + extra + " >>";
}

// Traced through the expected text. In WinAnsi, octal 351, 200 and 357 are é, € and ï. In
// MacRoman, octal 216 is é and 245 is •. In Standard, \47 and the backquote are the curly quotes.
// For F4, codes 65 to 70 (A to F) take the Differences names: eacute, uni00E8, the ligature f_i
// read as "fi", A.sc read as A, u1F600 and g17. G keeps its base encoding.
TEST(PdfReader, SimpleFontEncodings) {
  PdfWriter w;
  int winAnsi = w.Add(SimpleFontBody("/WinAnsiEncoding"));
  int macRoman = w.Add(SimpleFontBody("/MacRomanEncoding"));
  int standard = w.Add(SimpleFontBody("/StandardEncoding"));
  int differences =
      w.Add(SimpleFontBody("<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /eacute /uni00E8 /f_i "
                           "/A.sc /u1F600 /g17] >>"));
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  w.AddPage(
      "BT /F1 12 Tf 72 700 Td (caf\\351 \\200 na\\357ve) Tj ET\n"
      "BT /F2 12 Tf 72 680 Td (\\216t\\216 \\245) Tj ET\n"
      "BT /F3 12 Tf 72 660 Td (it\\47s `q') Tj ET\n"
      "BT /F4 12 Tf 72 640 Td (ABCDEFG) Tj ET\n",
      "<< /Font << /F1 " + ref(winAnsi) + " /F2 " + ref(macRoman) + " /F3 " + ref(standard) + " /F4 " +
          ref(differences) + " >> >>");
  Extracted e = ReadBytes(w.Finish());
  ASSERT_EQ(e.outcome, ExtractOutcome::Read);
  // Unknown glyph names (g17) and names standing for nothing give no text.
  EXPECT_EQ(Utf8(e.text), "café € naïve\nété •\nit’s ‘q’\néèfiA😀G\n");
}

// Traced: code 01 gives 가, and 02 gives a surrogate pair for 😀. Code 03 gives two characters,
// "fi". The range 10 to 13 counts up from 0041 to give ABCD. The range 20 to 22 takes the three
// array entries 한국어. The range 30 to 31 counts up from 4E00 to give 一 and 丁.
TEST(PdfReader, ToUnicodeMaps) {
  PdfWriter w;
  std::string cmap = ToUnicodeCMap("<00> <FF>", "<01> <AC00>\n<02> <D83DDE00>\n<03> <00660069>",
                                   "<10> <13> <0041>\n<20> <22> [<D55C> <AD6D> <C5B4>]\n<30> <31> <4E00>");
  int map = w.AddStream("", cmap, true);
  int font = w.Add(SimpleFontBody("/WinAnsiEncoding", "/ToUnicode " + std::to_string(map) + " 0 R"));
  w.AddPage("BT /F1 12 Tf 72 700 Td <0102031011121320212230315A> Tj ET",
            "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>");
  Extracted e = ReadBytes(w.Finish());
  ASSERT_EQ(e.outcome, ExtractOutcome::Read);
  // Codes the map lacks fall back to the encoding (5A is Z).
  EXPECT_EQ(Utf8(e.text), "가😀fiABCD한국어一丁Z\n");
}

// Each BT block sits 20 points lower, so each font's text ends up on its own line. F1 decodes only
// through its ToUnicode map. F2 to F5 have no map and are read through their collection. F6 and F7
// use CMaps whose codes are themselves character encodings. In F6, D83DDE00 is one surrogate pair
// giving 😀. F7 mixes two-byte and one-byte codes.
TEST(PdfReader, CompositeFonts) {
  PdfWriter w;
  int map = w.AddStream("", ToUnicodeCMap("<0000> <FFFF>", "<0005> <D55C>\n<0006> <AE00>", ""), false);
  int mapped = w.Add(CompositeFont(w, "Identity-H", "Identity", "/ToUnicode " + std::to_string(map) + " 0 R"));
  int korea = w.Add(CompositeFont(w, "Identity-H", "Korea1"));
  int japan = w.Add(CompositeFont(w, "Identity-H", "Japan1"));
  int gb = w.Add(CompositeFont(w, "Identity-H", "GB1"));
  int cns = w.Add(CompositeFont(w, "Identity-H", "CNS1"));
  int unicode = w.Add(CompositeFont(w, "UniKS-UTF16-H", "Korea1"));
  int uhc = w.Add(CompositeFont(w, "KSCms-UHC-H", "Korea1"));
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  w.AddPage(
      "BT /F1 10 Tf 72 700 Td <00050006> Tj ET\n"
      "BT /F2 10 Tf 72 680 Td <043E043F> Tj ET\n"      // CIDs 1086, 1087 of Korea1
      "BT /F3 10 Tf 72 660 Td <0CD40E8A07A0> Tj ET\n"  // 3284, 3722, 1952 of Japan1
      "BT /F4 10 Tf 72 640 Td <11CF0ED3> Tj ET\n"      // 4559, 3795 of GB1
      "BT /F5 10 Tf 72 620 Td <029502D6> Tj ET\n"      // 661, 726 of CNS1
      "BT /F6 10 Tf 72 600 Td <D55CD83DDE00> Tj ET\n"
      "BT /F7 10 Tf 72 580 Td <C7D141B0A1> Tj ET\n",  // CP949 bytes, one single-byte A between
      "<< /Font << /F1 " + ref(mapped) + " /F2 " + ref(korea) + " /F3 " + ref(japan) + " /F4 " + ref(gb) + " /F5 " +
          ref(cns) + " /F6 " + ref(unicode) + " /F7 " + ref(uhc) + " >> >>");
  Extracted e = ReadBytes(w.Finish());
  ASSERT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(Utf8(e.text), "한글\n가각\n日本語\n中文\n中文\n한😀\n한A가\n");
}

TEST(PdfReader, SpacesAndLinesFromPositions) {
  // Widths are 500/1000 of the size: at 10 points each glyph is 5 wide.
  std::string content =
      "BT /F1 10 Tf 100 700 Td (Hel) Tj (lo) Tj 33 0 Td (World) Tj ET\n"  // Td moves from the line start: a gap of 8
      "BT /F1 10 Tf 100 680 Td [(Ke) -40 (rn) -300 (gap)] TJ ET\n"        // kerning stays, 0.3 em splits
      "BT /F1 10 Tf 14 TL 100 660 Td (first) Tj T* (second) Tj ET\n"      // T* moves to the next line
      "BT /F1 10 Tf 100 630 Td (E) Tj 4 Ts (2) Tj 0 Ts ( tail) Tj ET\n"   // a raised glyph stays on the line
      "BT /F1 10 Tf 100 610 Td (back) Tj -200 0 Td (front) Tj ET\n"       // far back on the line: a new line
      "BT /F1 10 Tf 2 Tc 100 590 Td (spaced) Tj ET\n"                     // character spacing is no word gap
      "BT /F1 10 Tf 100 570 Td (two  ) Tj 30 0 Td (spaces) Tj ET\n";      // no second space after a shown one
  Extracted e = ReadBytes(OneFontPage(SimpleFontBody(), content));
  ASSERT_EQ(e.outcome, ExtractOutcome::Read);
  // Kerning worked through at 10 points: -40 thousandths of an em is 0.4 points and keeps "Kern"
  // joined, while -300 is 3 points and opens a word gap. "back" is 20 wide from x=100, and -200 Td
  // puts the next start at x=-100, far to the left. That is read as a new line, not a space.
  EXPECT_EQ(Utf8(e.text), "Hello World\nKern gap\nfirst\nsecond\nE2 tail\nback\nfront\nspaced\ntwo  spaces\n");
}

// Td offsets are given in text space, so they turn with the rotation matrix. In the first block,
// "up" is two glyphs, 10 wide, and 17 0 Td leaves a 7-point gap before "the", read as a space. In
// the vertical block, -14 20 Td moves 14 points left of the column start, which begins a new line.
TEST(PdfReader, RotatedAndVerticalText) {
  PdfWriter w;
  int font = w.Add(SimpleFontBody());
  int vertical = w.Add(CompositeFont(w, "Identity-V", "Korea1"));
  // Rotated a quarter turn: lines run upwards and follow each other leftwards.
  w.AddPage(
      "BT /F1 10 Tf 0 1 -1 0 300 100 Tm (up) Tj 17 0 Td (the) Tj 0 -14 Td (page) Tj ET\n"
      // Vertical writing: columns top to bottom, the next column to the left.
      "BT /F2 10 Tf 200 700 Td <043E043F> Tj -14 20 Td <043E> Tj ET\n",
      "<< /Font << /F1 " + std::to_string(font) + " 0 R /F2 " + std::to_string(vertical) + " 0 R >> >>");
  Extracted e = ReadBytes(w.Finish());
  ASSERT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(Utf8(e.text), "up the\npage\n가각\n가\n");
}

// Each width is 50 glyph units × 0.01 × 10 points = 5 points. "Type" runs from 72 to 92, and 20 0
// Td starts "3" exactly at 92, so no space. The next Td moves the start to 104, 7 points past
// where "3" ended at 97, so a space comes before "T".
TEST(PdfReader, Type3Fonts) {
  // Glyph widths in glyph space, scaled by the font matrix.
  std::string font =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 100 100] /FontMatrix [0.01 0 0 0.01 0 0] "
      "/CharProcs << >> /Encoding << /Type /Encoding /Differences [1 /T /y /p /e /three] >> "
      "/FirstChar 1 /LastChar 5 /Widths [50 50 50 50 50] /Resources << >> >>";
  Extracted e = ReadBytes(OneFontPage(font, "BT /F1 10 Tf 72 700 Td <01020304> Tj 20 0 Td <05> Tj 12 0 Td <01> Tj ET"));
  ASSERT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(Utf8(e.text), "Type3 T\n");
}

// Expected order: the page text, then the forms in Do order, then the annotations. The image adds
// no text. The popup repeats the note and is skipped. Both widgets point to one field, so its
// value appears once.
TEST(PdfReader, FormXObjectsAnnotationsAndFields) {
  PdfWriter w;
  int font = w.Add(SimpleFontBody());
  std::string fonts = "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>";
  int inner = w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 500 500] /Resources " + fonts,
                          "BT /F1 10 Tf 0 0 Td (inner) Tj ET", true);
  // The outer form draws itself too: the cycle is not followed.
  int outer = w.Reserve();
  w.Set(outer,
        "<< /Type /XObject /Subtype /Form /BBox [0 0 500 500] /Matrix [1 0 0 1 0 -100] "
        "/Resources << /Font << /F1 " +
            std::to_string(font) + " 0 R >> /XObject << /In " + std::to_string(inner) + " 0 R /Self " +
            std::to_string(outer) +
            " 0 R >> >> /Length 46 >>\n"
            "stream\nBT /F1 10 Tf 72 700 Td (form) Tj ET /In Do /Self Do\nendstream");
  int image = w.AddStream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      "\x80");
  // The value is UTF-16BE behind a FEFF byte-order mark: D55C and AE00 are 한 and 글.
  int field = w.Add("<< /FT /Tx /T (name) /V <FEFFD55CAE00> >>");
  int widget1 =
      w.Add("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /Parent " + std::to_string(field) + " 0 R >>");
  int widget2 =
      w.Add("<< /Type /Annot /Subtype /Widget /Rect [0 20 10 30] /Parent " + std::to_string(field) + " 0 R >>");
  int note = w.Add("<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 100] /Contents (a note) >>");
  int popup = w.Add("<< /Type /Annot /Subtype /Popup /Rect [0 0 100 100] /Contents (a note) >>");
  std::string annots = "/Annots [" + std::to_string(note) + " 0 R " + std::to_string(popup) + " 0 R " +
                       std::to_string(widget1) + " 0 R " + std::to_string(widget2) + " 0 R]";
  w.AddPage("BT /F1 10 Tf 72 750 Td (page) Tj ET /Img Do /Outer Do",
            "<< /Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /Outer " + std::to_string(outer) +
                " 0 R /Img " + std::to_string(image) + " 0 R >> >>",
            annots);
  w.CatalogEntries("/AcroForm << /Fields [" + std::to_string(field) + " 0 R] >>");
  Extracted e = ReadBytes(w.Finish());
  ASSERT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(Utf8(e.text), "page\nform\ninner\na note\n한글\n");
}

// No page has its own Resources, so F1 must reach all three pages from the root. The /Count values
// are not used in the walk: inner claims 2 and lists three kids.
TEST(PdfReader, PagesInTreeOrderWithInheritedResources) {
  PdfWriter w;
  int font = w.Add(SimpleFontBody());
  int c1 = w.AddStream("", "BT /F1 10 Tf 72 700 Td (one) Tj ET");
  int c2 = w.AddStream("", "BT /F1 10 Tf 72 700 Td (two) Tj ET");
  int c3 = w.AddStream("", "BT /F1 10 Tf 72 700 Td (three) Tj ET");
  int root = w.Reserve(), inner = w.Reserve();
  auto page = [&](int parent, int contents) {
    return w.Add("<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /Contents " + std::to_string(contents) +
                 " 0 R >>");
  };
  // Walk order: root pushes p3 and then inner, so inner pops first. Inner pushes root, p2 and p1,
  // which pop as p1, p2 and then root. Root is already seen and is skipped, and p3 comes last.
  int p1 = page(inner, c1), p2 = page(inner, c2), p3 = page(root, c3);
  // The inner node lists the root as a kid too: a loop that must not be followed.
  w.Set(inner, "<< /Type /Pages /Parent " + std::to_string(root) + " 0 R /Kids [" + std::to_string(p1) + " 0 R " +
                   std::to_string(p2) + " 0 R " + std::to_string(root) + " 0 R] /Count 2 >>");
  w.Set(root, "<< /Type /Pages /Kids [" + std::to_string(inner) + " 0 R " + std::to_string(p3) +
                  " 0 R] /Count 3 /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >> >>");
  w.PageTree(root);
  Extracted e = ReadBytes(w.Finish());
  ASSERT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(Utf8(e.text), "one\ntwo\nthree\n");
}

// The same one-page document encrypted by qpdf with an owner password and the given
// user password, RC4 (128-bit) or AES-256.
std::vector<uint8_t> Encrypted(const std::vector<uint8_t>& plain, const char* user, bool aes) {
  // The owner password is always "owner", so even an empty user password leaves the output
  // encrypted. The reader must then open it without a password. The R6 parameters give AES-256 and
  // the R3 parameters give 128-bit RC4, with the same permission flags.
  QPDF pdf;
  pdf.processMemoryFile("plain", reinterpret_cast<const char*>(plain.data()), plain.size());
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  if (aes) {
    writer.setR6EncryptionParameters(user, "owner", true, false, true, true, true, false, qpdf_r3p_full, true);
  } else {
    writer.setR3EncryptionParametersInsecure(user, "owner", true, false, true, true, true, false, qpdf_r3p_full);
  }
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return {buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()};
}

std::vector<uint8_t> HelloPage(PdfXref xref = PdfXref::Table) {
  // "Hello" is five glyphs of 5 points, ending at 97. 33 0 Td starts "PDF" at 105, and the 8-point
  // gap becomes one space.
  return OneFontPage(SimpleFontBody(), "BT /F1 10 Tf 72 700 Td (Hello) Tj 33 0 Td (PDF) Tj ET", xref);
}

TEST(PdfReader, Outcomes) {
  std::vector<uint8_t> hello = HelloPage();
  // Halving the file drops its trailer and the later objects; this case expects Damaged.
  auto cut = [](std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  // Leading junk moves the signature: 900 bytes keeps it within the 1,024-byte window, while 1100
  // bytes pushes it out and gives NotReadable.
  auto behind = [](const std::string& junk, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), junk.begin(), junk.end());
    return bytes;
  };
  // qpdf rewrites the document with object streams generated, so the reader must find its objects
  // inside compressed streams.
  auto objectStreams = [](const std::vector<uint8_t>& plain) {
    QPDF pdf;
    pdf.processMemoryFile("plain", reinterpret_cast<const char*>(plain.data()), plain.size());
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::vector<uint8_t>(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ExtractOutcome outcome;
    std::string text;
  } cases[] = {
      {"plain", hello, ExtractOutcome::Read, "Hello PDF\n"},
      {"RC4, empty user password", Encrypted(hello, "", false), ExtractOutcome::Read, "Hello PDF\n"},
      {"AES-256, empty user password", Encrypted(hello, "", true), ExtractOutcome::Read, "Hello PDF\n"},
      {"RC4, user password", Encrypted(hello, "secret", false), ExtractOutcome::Encrypted, ""},
      {"AES-256, user password", Encrypted(hello, "secret", true), ExtractOutcome::Encrypted, ""},
      {"object streams", objectStreams(hello), ExtractOutcome::Read, "Hello PDF\n"},
      {"wrong xref offsets", HelloPage(PdfXref::Broken), ExtractOutcome::Read, "Hello PDF\n"},
      {"no xref", HelloPage(PdfXref::None), ExtractOutcome::Read, "Hello PDF\n"},
      {"cut before its trailer", cut(hello, hello.size() / 2), ExtractOutcome::Damaged, ""},
      {"header only", {'%', 'P', 'D', 'F', '-', '1', '.', '4'}, ExtractOutcome::Damaged, ""},
      {"signature after 900 bytes", behind(std::string(900, ' '), hello), ExtractOutcome::Read, "Hello PDF\n"},
      {"signature after 1100 bytes", behind(std::string(1100, ' '), hello), ExtractOutcome::NotReadable, ""},
      {"not a PDF", {'P', 'K', 3, 4, 0, 0}, ExtractOutcome::NotReadable, ""},
      {"empty file", {}, ExtractOutcome::Read, ""},
      {"only an image", OneFontPage(SimpleFontBody(), "q 100 0 0 100 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q"),
       ExtractOutcome::Read, ""},
  };
  // Every case, even the non-PDF bytes, must report the Pdf kind. The text is compared only when
  // the outcome is Read.
  for (const Case& c : cases) {
    Extracted e = ReadBytes(c.bytes);
    EXPECT_EQ(e.outcome, c.outcome) << c.name;
    EXPECT_EQ(e.kind, DocKind::Pdf) << c.name;
    if (e.outcome == ExtractOutcome::Read) {
      EXPECT_EQ(Utf8(e.text), c.text) << c.name;
    }
  }
}

TEST(PdfReader, TextAndPartLimits) {
  std::string words;
  for (int i = 0; i < 200; ++i) words += "BT /F1 10 Tf 72 " + std::to_string(700 - i) + " Td (word) Tj ET\n";
  ExtractLimits limits;
  limits.maxTextUnits = 100;
  // 200 lines of "word" would far exceed 100 UTF-16 units. The sink stops at exactly 100, yet the
  // outcome stays Read.
  Extracted full = ReadBytes(OneFontPage(SimpleFontBody(), words), limits);
  EXPECT_EQ(full.outcome, ExtractOutcome::Read);
  EXPECT_EQ(full.text.size(), 100u);

  // A content stream that inflates past the part limit makes the file too large.
  PdfWriter w;
  int font = w.Add(SimpleFontBody());
  w.AddPage(std::string(1 << 20, ' ') + "BT /F1 10 Tf (late) Tj ET",
            "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>", {}, true);
  // Resetting the limits drops the text cap, so only the 64 KiB part limit applies against the 1
  // MiB content stream.
  limits = {};
  limits.maxPartBytes = 64 << 10;
  EXPECT_EQ(ReadBytes(w.Finish(), limits).outcome, ExtractOutcome::TooLarge);
}

TEST(PdfReader, HostileStructuresEndQuickly) {
  // Each form draws the next one 40 times over, eight deep: 40^8 draws if nothing
  // bounded them. Deep q nesting, huge TJ arrays and unbalanced operators beside.
  PdfWriter w;
  int font = w.Add(SimpleFontBody());
  std::string fonts = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
  int form = w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << " + fonts + " >>",
                         "BT /F1 1 Tf (x) Tj ET");
  for (int level = 0; level < 8; ++level) {
    std::string draws;
    for (int i = 0; i < 40; ++i) draws += "/F Do ";
    form = w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << " + fonts + " /XObject << /F " +
                           std::to_string(form) + " 0 R >> >>",
                       draws, true);
  }
  // 100,000 q operators and 50,000 nested array openings, followed by closings that do not match.
  std::string content = std::string(100000, 'q') + " " + std::string(50000, '[') + "(deep) ]] TJ Q Q Q ET ET ";
  content += "BT /F1 10 Tf [";
  // Each -1 kern is 0.01 points at 10 points, far too small for a word gap. The 100,000 strings
  // therefore join into one run, which the "aaaa" check below relies on.
  for (int i = 0; i < 100000; ++i) content += "(a) -1 ";
  content += "] TJ ET /F Do";
  w.AddPage(content, "<< " + fonts + " /XObject << /F " + std::to_string(form) + " 0 R >> >>", {}, true);
  auto start = std::chrono::steady_clock::now();
  Extracted e = ReadBytes(w.Finish());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_LT(seconds, 60.0);  // a guard against a hang, not a speed check
  // Text drawn after the hostile operators must still come out.
  EXPECT_NE(Utf8(e.text).find("aaaa"), std::string::npos);
}

}  // namespace
}  // namespace Corvan::Testing
