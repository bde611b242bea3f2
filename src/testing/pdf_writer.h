// A small PDF writer for tests, benchmarks and fuzz seeds: each caller states the
// objects it needs (fonts, content streams, annotations) as PDF source text, and the
// writer numbers them, lays out the file and writes its cross-reference table, or a
// wrong or missing one for repair tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvan::Testing {

enum class PdfXref : uint8_t {
  Table,   // a correct cross-reference table
  Broken,  // a table whose offsets all point 7 bytes too far
  None,    // no table and no startxref: readers must rebuild it by scanning
};

class PdfWriter {
 public:
  // Adds an object whose body (the text between "obj" and "endobj") is `body`, and
  // returns its number.
  int Add(std::string body);
  // A number for an object whose body is given later with Set (for references
  // that point forward, such as a page's parent).
  int Reserve();
  void Set(int number, std::string body);
  // A stream object with the dictionary entries `entries` (without "<<" ">>");
  // Length is added, and FlateDecode when `compress` is set.
  int AddStream(std::string_view entries, std::string_view data, bool compress = false);

  // A page drawing `content` with `resources` (a dictionary's source text), plus
  // any further page entries. Pages are kept in the order added.
  int AddPage(std::string_view content, std::string_view resources, std::string_view extra = {}, bool compress = false);
  // The catalog points at this page tree (built by the caller) instead of one over
  // the pages added.
  void PageTree(int root) { pageTree_ = root; }
  // The catalog gets these entries besides its Pages (an AcroForm, for example).
  void CatalogEntries(std::string entries) { catalogEntries_ = std::move(entries); }

  // The whole file: the header, every object, the page tree over the pages added,
  // the catalog, and the cross-reference table in the chosen style.
  std::vector<uint8_t> Finish(PdfXref xref = PdfXref::Table);

 private:
  std::vector<std::string> bodies_;  // by object number - 1
  std::vector<int> pages_;
  std::string catalogEntries_;
  int pageTree_ = 0;
};

// A font for tests: Helvetica with WinAnsiEncoding and widths of 500 for every code,
// so positions in a test's content stream are simple to compute.
std::string SimpleFontBody(std::string_view encoding = "/WinAnsiEncoding", std::string_view extra = {});

// The bytes as a PDF hex string, "<...>".
std::string PdfHex(std::string_view bytes);
// UTF-16BE of a UTF-8 string, as PDF hex string (for ToUnicode maps and text strings).
std::string PdfHexUtf16(std::string_view utf8);

}  // namespace Corvan::Testing
