/*
 * Builds Office Open XML and HWPX parts as strings for tests and zips them with ZipWriter.
 * Paragraph helpers turn plain strings into escaped runs. Wrapper helpers put given XML inside a
 * document, header, footer, slide, section, workbook, worksheet, shared strings or styles root
 * after an XML declaration. Package, DocxPackage and HwpxPackage then write the archives. The
 * wrappers insert their XML argument unescaped, so callers pass plain text only to the
 * paragraph-style helpers, which do escape.
 */
#include "testing/office_parts.h"

namespace Corvan::Testing {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr std::string_view kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
constexpr std::string_view kDrawingNamespaces =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
constexpr std::string_view kSheetNamespace = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// String temporaries passed in, such as XmlEscape results, live until the end of the full call
// expression, so the views stay valid while they are appended.
std::string Concat(std::initializer_list<std::string_view> pieces) {
  std::string s;
  for (std::string_view p : pieces) s.append(p);
  return s;
}

}  // namespace

std::vector<uint8_t> Package(const std::vector<Part>& parts) {
  ZipWriter zip;
  // The content types part is always the first entry and declares only the default xml type.
  zip.Add("[Content_Types].xml",
          Concat({kDeclaration,
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"}));
  for (const Part& part : parts) zip.Add(part.first, part.second);
  return zip.Finish().bytes;
}

// Works byte by byte, so UTF-8 sequences pass through unchanged; the apostrophe is not escaped.
std::string XmlEscape(std::string_view text) {
  std::string s;
  for (char c : text) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      default: s += c;
    }
  }
  return s;
}

std::string WordParagraphs(const std::vector<std::string_view>& paragraphs) {
  std::string s;
  for (std::string_view p : paragraphs) {
    // Each paragraph has the Normal style and a single bold run that preserves spaces.
    s += Concat(
        {"<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">",
         XmlEscape(p), "</w:t></w:r></w:p>"});
  }
  return s;
}

std::string WordDocument(std::string_view bodyXml) {
  return Concat({kDeclaration, "<w:document ", kWordNamespaces, "><w:body>", bodyXml,
                 "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>"});
}

std::string WordHeader(std::string_view bodyXml) {
  return Concat({kDeclaration, "<w:hdr ", kWordNamespaces, ">", bodyXml, "</w:hdr>"});
}

std::string WordFooter(std::string_view bodyXml) {
  return Concat({kDeclaration, "<w:ftr ", kWordNamespaces, ">", bodyXml, "</w:ftr>"});
}

std::vector<uint8_t> DocxPackage(std::string_view bodyXml, const std::vector<Part>& more) {
  // The main document part comes first, followed by the caller's parts in their given order.
  std::vector<Part> parts = {{"word/document.xml", WordDocument(bodyXml)}};
  parts.insert(parts.end(), more.begin(), more.end());
  return Package(parts);
}

std::string SlideXmlRaw(std::string_view paragraphsXml) {
  // A single title shape holds the given paragraphs unescaped inside its text body.
  return Concat({kDeclaration, "<p:sld ", kDrawingNamespaces,
                 "><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title 1\"/></p:nvSpPr>"
                 "<p:txBody><a:bodyPr/><a:lstStyle/>",
                 paragraphsXml, "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>"});
}

std::string SlideXml(const std::vector<std::string_view>& paragraphs) {
  std::string s;
  for (std::string_view p : paragraphs) {
    // Each paragraph is centred and holds one run.
    s += Concat({"<a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"ko-KR\" altLang=\"en-US\"/><a:t>", XmlEscape(p),
                 "</a:t></a:r><a:endParaRPr lang=\"en-US\"/></a:p>"});
  }
  return SlideXmlRaw(s);
}

std::string HwpxSection(std::string_view paragraphsXml) {
  return Concat({kDeclaration,
                 "<hs:sec xmlns:hs=\"http://www.hancom.co.kr/hwpml/2011/section\" "
                 "xmlns:hp=\"http://www.hancom.co.kr/hwpml/2011/paragraph\">",
                 paragraphsXml, "</hs:sec>"});
}

std::string HwpxParagraphs(const std::vector<std::string_view>& paragraphs) {
  std::string s;
  for (std::string_view p : paragraphs) {
    s += Concat({"<hp:p id=\"0\" paraPrIDRef=\"0\" styleIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>", XmlEscape(p),
                 "</hp:t></hp:run><hp:linesegarray><hp:lineseg textpos=\"0\"/></hp:linesegarray></hp:p>"});
  }
  return s;
}

std::vector<uint8_t> HwpxPackage(const std::vector<std::string>& sections, std::string_view manifest) {
  ZipWriter zip;
  // The mimetype entry is added before any other entry.
  zip.Add("mimetype", "application/hwp+zip", 0);
  zip.Add("version.xml", Concat({kDeclaration, "<hv:HCFVersion xmlns:hv=\"x\" major=\"5\"/>"}));
  // An empty manifest writes no manifest entry.
  if (!manifest.empty()) zip.Add("META-INF/manifest.xml", std::string(manifest));
  // Sections are numbered from zero: section0.xml, section1.xml and so on.
  for (size_t i = 0; i < sections.size(); ++i) zip.Add("Contents/section" + std::to_string(i) + ".xml", sections[i]);
  return zip.Finish().bytes;
}

std::string WorkbookXml(const std::vector<std::string_view>& sheetNames) {
  std::string s = Concat({kDeclaration, "<workbook ", kSheetNamespace, "><sheets>"});
  for (size_t i = 0; i < sheetNames.size(); ++i) {
    // sheetId and the relationship id share the 1-based number, so the first sheet gets sheetId 1
    // and rId1.
    std::string id = std::to_string(i + 1);
    s += Concat({"<sheet name=\"", XmlEscape(sheetNames[i]), "\" sheetId=\"", id, "\" r:id=\"rId", id, "\"/>"});
  }
  return s + "</sheets></workbook>";
}

std::string WorksheetXml(std::string_view rowsXml) {
  // The dimension is always A1, whatever rows are given.
  return Concat({kDeclaration, "<worksheet ", kSheetNamespace, "><dimension ref=\"A1\"/><sheetData>", rowsXml,
                 "</sheetData></worksheet>"});
}

std::string SharedStringsXml(const std::vector<std::string_view>& strings) {
  std::string s = Concat({kDeclaration, "<sst ", kSheetNamespace, ">"});
  for (std::string_view t : strings) s += Concat({"<si><t xml:space=\"preserve\">", XmlEscape(t), "</t></si>"});
  return s + "</sst>";
}

std::string StylesXml(const std::vector<std::pair<int, std::string_view>>& formats,
                      const std::vector<int>& cellFormats) {
  std::string s = Concat({kDeclaration, "<styleSheet ", kSheetNamespace, "><numFmts>"});
  for (const auto& [id, code] : formats) {
    s += Concat({"<numFmt numFmtId=\"", std::to_string(id), "\" formatCode=\"", XmlEscape(code), "\"/>"});
  }
  // One cell style xf uses format 14. The cellXfs get one xf per cellFormats entry, so style index
  // i selects cellFormats[i].
  s += "</numFmts><cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
  for (int id : cellFormats)
    s += Concat({"<xf numFmtId=\"", std::to_string(id), "\" fontId=\"0\" applyNumberFormat=\"1\"/>"});
  return s + "</cellXfs></styleSheet>";
}

}  // namespace Corvan::Testing
