/*
 * Builds a PDF file from object bodies given as source text. Add, Reserve, Set, AddStream and
 * AddPage append bodies to one list whose position plus one is the object number. Finish appends a
 * page tree (unless PageTree named one) and the catalog, writes every object in number order while
 * recording its byte offset, and ends with a cross-reference table that is correct, shifted or
 * absent. The hex helpers turn bytes or UTF-8 text into PDF hex strings.
 */
#include "testing/pdf_writer.h"

#include <libdeflate.h>

#include "base/utf.h"

namespace Corvan::Testing {
namespace {

// Uses the zlib wrapper at level 6, which is what FlateDecode expects; the buffer is sized by the
// library's bound, then cut to the bytes actually written.
std::string Deflate(std::string_view data) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  std::string out(libdeflate_zlib_compress_bound(c, data.size()), '\0');
  out.resize(libdeflate_zlib_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// Zero-pads to the ten digits a cross-reference entry needs, e.g. 915 gives "0000000915", so each
// entry line stays 20 bytes.
std::string Offset10(size_t offset) {
  std::string digits = std::to_string(offset);
  return std::string(10 - digits.size(), '0') + digits;
}

}  // namespace

// Numbers start at 1 because object 0 is the free head of the cross-reference table.
int PdfWriter::Add(std::string body) {
  bodies_.push_back(std::move(body));
  return int(bodies_.size());
}

int PdfWriter::Reserve() { return Add("null"); }

// `number` must come from Add or Reserve; it indexes the body list directly.
void PdfWriter::Set(int number, std::string body) { bodies_[size_t(number - 1)] = std::move(body); }

// Length counts the stored bytes, so after deflating it is the compressed size; the newline before
// "endstream" lies outside it.
int PdfWriter::AddStream(std::string_view entries, std::string_view data, bool compress) {
  std::string stored = compress ? Deflate(data) : std::string(data);
  std::string body = "<< " + std::string(entries) + (compress ? " /Filter /FlateDecode" : "") + " /Length " +
                     std::to_string(stored.size()) + " >>\nstream\n" + stored + "\nendstream";
  return Add(std::move(body));
}

// The content stream is added first, so the page's number is always its content stream's number
// plus one; the MediaBox is fixed at 612 by 792 points.
int PdfWriter::AddPage(std::string_view content, std::string_view resources, std::string_view extra, bool compress) {
  int contents = AddStream("", content, compress);
  int page = Add("<< /Type /Page /MediaBox [0 0 612 792] /Resources " + std::string(resources) + " /Contents " +
                 std::to_string(contents) + " 0 R " + std::string(extra) + " >>");
  pages_.push_back(page);
  return page;
}

// Must run after all objects and pages are added, since the page tree and catalog take the next
// numbers and every offset is measured here.
std::vector<uint8_t> PdfWriter::Finish(PdfXref xref) {
  int pagesNode = pageTree_;
  if (pagesNode == 0) {
    pagesNode = Reserve();
    std::string kids;
    for (int page : pages_) {
      // Inserting at position 2 puts /Parent just after the "<<" that opens each page body AddPage
      // wrote.
      bodies_[size_t(page - 1)].insert(2, " /Parent " + std::to_string(pagesNode) + " 0 R");
      kids += std::to_string(page) + " 0 R ";
    }
    Set(pagesNode, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
  }
  int catalog = Add("<< /Type /Catalog /Pages " + std::to_string(pagesNode) + " 0 R " + catalogEntries_ + " >>");

  // The second line's bytes are all above 127, the usual marker that the file holds binary data.
  std::string file = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + bodies_[i] + "\nendobj\n";
  }
  // Size counts object 0 as well, hence one more than the bodies.
  std::string trailer =
      "<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " + std::to_string(catalog) + " 0 R >>";
  if (xref == PdfXref::None) {
    file += "trailer\n" + trailer + "\n%%EOF\n";
  } else {
    size_t start = file.size();
    file += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n";
    // Broken adds 7 to each offset, so every entry lands 7 bytes into its object's "N 0 obj" line.
    for (size_t offset : offsets) file += Offset10(offset + (xref == PdfXref::Broken ? 7 : 0)) + " 00000 n \n";
    file += "trailer\n" + trailer + "\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
  }
  return {file.begin(), file.end()};
}

std::string SimpleFontBody(std::string_view encoding, std::string_view extra) {
  std::string widths;
  // 224 widths, one for each code from 32 through 255.
  for (int i = 32; i < 256; ++i) widths += "500 ";
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding " + std::string(encoding) +
         " /FirstChar 32 /LastChar 255 /Widths [" + widths + "] " + std::string(extra) + " >>";
}

// Two uppercase hex digits per byte, high nibble first; e.g. "Hi" gives "<4869>".
std::string PdfHex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out + ">";
}

std::string PdfHexUtf16(std::string_view utf8) {
  std::string bytes;
  // Each UTF-16 unit is written high byte first, giving the big-endian order PDF text strings use.
  for (char16_t u : Utf8ToUtf16(utf8)) {
    bytes += char(u >> 8);
    bytes += char(u & 0xFF);
  }
  return PdfHex(bytes);
}

}  // namespace Corvan::Testing
