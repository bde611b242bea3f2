// The XML scanner, character-data decoding, attribute lookup and the paragraph
// scanner with every element table.
#include <string>

#include "extract/xml_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvan::Search;
  std::u16string text;
  TextSink sink(text, 1 << 20);
  ScanXml(
      Corvan::Bytes(data, size), [&](std::string_view raw, bool decode) { DecodeXmlText(raw, decode, sink); },
      [&](const XmlTag& tag) {
        if (auto value = FindAttribute(tag.attributes, "val")) DecodeXmlText(*value, true, sink);
      });
  for (const ElementTable* table : {&DocxElements(), &PptxElements(), &HwpxElements()}) {
    std::u16string paragraphs;
    TextSink paragraphSink(paragraphs, 1 << 20);
    ScanParagraphText({data, size}, *table, paragraphSink);
  }
  return 0;
}
