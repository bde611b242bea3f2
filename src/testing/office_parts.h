// Builders of the XML parts of DOCX, PPTX, XLSX and HWPX packages for tests: the
// usual namespaces and wrappers around the markup a test cares about, and a package
// writer that zips the parts as office programs do.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/zip_writer.h"

namespace Corvan::Testing {

using Part = std::pair<std::string, std::string>;  // name in the package, content

// A deflated ZIP package of the parts in order, after a content-type list.
std::vector<uint8_t> Package(const std::vector<Part>& parts);

// Escapes '&', '<' and '>' for character data and quotes for attribute values.
std::string XmlEscape(std::string_view text);

// Paragraphs of one run each, with the text escaped.
std::string WordParagraphs(const std::vector<std::string_view>& paragraphs);
// A main document, header or footer part around body markup (w:p elements).
std::string WordDocument(std::string_view bodyXml);
std::string WordHeader(std::string_view bodyXml);
std::string WordFooter(std::string_view bodyXml);
// A DOCX package: word/document.xml with `bodyXml`, then `more` parts.
std::vector<uint8_t> DocxPackage(std::string_view bodyXml, const std::vector<Part>& more = {});

// A slide (or notes slide) with one text box holding these paragraphs.
std::string SlideXml(const std::vector<std::string_view>& paragraphs);
std::string SlideXmlRaw(std::string_view paragraphsXml);

// A HWPX section part around paragraph markup (hp:p elements).
std::string HwpxSection(std::string_view paragraphsXml);
std::string HwpxParagraphs(const std::vector<std::string_view>& paragraphs);
// A HWPX package: mimetype, manifest, and these sections as Contents/sectionN.xml.
std::vector<uint8_t> HwpxPackage(const std::vector<std::string>& sections, std::string_view manifest = {});

// XLSX parts: the workbook with these sheet names, a worksheet around row markup,
// a shared-string table of plain strings, and styles with custom formats
// (id, code) and cell formats (format ids, by index).
std::string WorkbookXml(const std::vector<std::string_view>& sheetNames);
std::string WorksheetXml(std::string_view rowsXml);
std::string SharedStringsXml(const std::vector<std::string_view>& strings);
std::string StylesXml(const std::vector<std::pair<int, std::string_view>>& formats,
                      const std::vector<int>& cellFormats);

}  // namespace Corvan::Testing
