// Writes the seeds of fuzz_pdf into the folder named by its argument: small files
// from the test-side PDF writer, one per feature of the text layer.
#include <fstream>
#include <string>
#include <vector>

#include "testing/pdf_writer.h"

using namespace Corvan::Testing;

namespace {

// The stream is a temporary, so the file is written, flushed and closed within this statement; the
// folder must already exist.
void Save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The font is added first so that its object number can be named as /F1 in the page's resources;
// xref picks the cross-reference form that Finish writes.
std::vector<uint8_t> Page(const std::string& fontBody, const std::string& content, PdfXref xref = PdfXref::Table,
                          bool compress = false) {
  PdfWriter w;
  int font = w.Add(fontBody);
  w.AddPage(content, "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>", {}, compress);
  return w.Finish(xref);
}

// Builds a Type0 font over a CIDFontType2 descendant, with the ToUnicode CMap as a compressed
// stream. The CMap has two single-code entries, one mapping to a surrogate pair, and a range of 17
// codes, <0010> to <0020>.
std::vector<uint8_t> Composite(const std::string& encoding, const std::string& ordering, const std::string& text) {
  PdfWriter w;
  std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> "
      "endcodespacerange 2 beginbfchar <0005> <D55C> <0006> <D83DDE00> endbfchar 1 beginbfrange <0010> <0020> "
      "<0041> endbfrange endcmap end end";
  int map = w.AddStream("", cmap, true);
  int descendant = w.Add("<< /Type /Font /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering (" +
                         ordering + ") /Supplement 0 >> /DW 1000 /W [1 [500 600] 10 20 700] /DW2 [880 -1000] >>");
  int font = w.Add("<< /Type /Font /Subtype /Type0 /Encoding /" + encoding + " /DescendantFonts [" +
                   std::to_string(descendant) + " 0 R] /ToUnicode " + std::to_string(map) + " 0 R >>");
  // The same string is shown once with Tj and twice inside a TJ array around a -300 adjustment, so
  // both show operators meet the composite font.
  w.AddPage("BT /F1 10 Tf 72 700 Td " + text + " Tj [" + text + " -300 " + text + "] TJ ET",
            "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>");
  return w.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is required; anything else returns 2 without writing.
  if (argc != 2) return 2;
  std::string out = argv[1];
  Save(out, "simple", Page(SimpleFontBody(), "BT /F1 12 Tf 72 700 Td (Hello) Tj 8 0 Td (World) Tj T* (next) ' ET"));
  Save(out, "differences",
       Page(SimpleFontBody("<< /BaseEncoding /MacRomanEncoding /Differences [65 /eacute /uni00E8 /f_i] >>"),
            "BT /F1 12 Tf 0 1 -1 0 300 100 Tm [(ABC) -250 (D\\216)] TJ 2 Ts 1 Tc 3 Tw 90 Tz (A B) Tj ET",
            PdfXref::Broken, true));
  Save(out, "no_xref",
       Page(SimpleFontBody(), "q 1 0 0 1 5 5 cm BT /F1 9 Tf 14 TL (a) Tj T* (b) Tj ET Q", PdfXref::None));
  Save(out, "identity_h", Composite("Identity-H", "Korea1", "<043E0005000600100011>"));
  Save(out, "identity_v", Composite("Identity-V", "Japan1", "<0CD40E8A07A0>"));
  Save(out, "uhc", Composite("KSCms-UHC-H", "Korea1", "<C7D141B0A1>"));

  // Built by hand because it needs a form XObject and annotations, which Page cannot add.
  PdfWriter w;
  int font = w.Add(SimpleFontBody());
  std::string fonts = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
  // The form repeats the font in its own resources so that its text resolves there; its Matrix
  // moves it down by 50, and its content ends with an inline image of one byte.
  int form = w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 9 9] /Matrix [1 0 0 1 0 -50] /Resources << " +
                             fonts + " >>",
                         "BT /F1 10 Tf 72 700 Td (form) Tj ET BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI");
  // A FreeText note carries text in /Contents and a text widget carries it in /V, so both
  // annotation paths get a seed.
  int note = w.Add("<< /Type /Annot /Subtype /FreeText /Rect [0 0 9 9] /Contents (note) >>");
  int field = w.Add("<< /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /FT /Tx /V (value) >>");
  // The page first draws the form through Do; the third argument adds the /Annots array.
  w.AddPage("/X Do BT /F1 10 Tf (page) Tj ET", "<< " + fonts + " /XObject << /X " + std::to_string(form) + " 0 R >> >>",
            "/Annots [" + std::to_string(note) + " 0 R " + std::to_string(field) + " 0 R]");
  Save(out, "form_annotations", w.Finish());
  return 0;
}
