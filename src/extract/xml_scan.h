// A lenient one-pass XML scanner for the parts of HWPX, DOCX, PPTX and XLSX: no DOM,
// no validation, no allocation per tag. Malformed input never fails; it only ends
// the pass early. Also the decoding of character data and attribute values, and
// the table-driven paragraph scanner the word-processing formats share.
//
// Everything here works on spans of the caller's buffer and is safe to call from
// any thread; the element tables are built once, thread-safely.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "extract/extract_types.h"

namespace Corvan::Search {

struct XmlTag {
  std::string_view localName;   // without its namespace prefix
  std::string_view attributes;  // the rest of the tag, parsed on demand
  bool closing = false;         // </name>
  bool selfClosing = false;     // <name/>
};

// Calls onText(std::string_view raw, bool decodeEntities) for character data
// (entities off for CDATA content) and onTag(const XmlTag&) for every tag, in
// document order. Comments, processing instructions and declarations are skipped.
template <typename OnText, typename OnTag>
void ScanXml(std::string_view xml, OnText&& onText, OnTag&& onTag);

template <typename OnText, typename OnTag>
void ScanXml(Bytes xml, OnText&& onText, OnTag&& onTag) {
  ScanXml(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()), onText, onTag);
}

// Appends UTF-8 character data to the sink: CR dropped, invalid sequences as
// U+FFFD, and with `decodeEntities` the five predefined and numeric references.
void DecodeXmlText(std::string_view raw, bool decodeEntities, TextSink& sink);

// The raw value of the first attribute whose local name is `name`.
std::optional<std::string_view> FindAttribute(std::string_view attributes, std::string_view name);

// What the paragraph scanner takes from a word-processing part; names are local
// names, compared exactly.
struct ElementTable {
  std::string_view textElement;       // its character data is text
  std::string_view paragraphElement;  // its start and its end end a line
  std::vector<std::string_view> tabElements;
  std::vector<std::string_view> breakElements;
  std::vector<std::string_view> skipElements;   // their content is ignored
  std::vector<std::string_view> spaceElements;  // stand for a space (no-break, fixed-width)
};

const ElementTable& DocxElements();
const ElementTable& PptxElements();
const ElementTable& HwpxElements();

// Writes the text of one part: the text elements' character data, a TAB per tab
// element, a space per space element, a line end where a paragraph starts or ends
// (a table or text box inside a paragraph starts on its own line) and per break,
// nothing inside skipped elements.
void ScanParagraphText(Bytes xml, const ElementTable& table, TextSink& sink);

namespace XmlDetail {

inline size_t Find(std::string_view s, std::string_view what, size_t from) {
  size_t at = s.find(what, from);
  return at == s.npos ? s.size() : at;
}

// The position of the '>' closing the tag that starts after `from`, skipping quoted
// values; s.size() when there is none.
inline size_t FindTagEnd(std::string_view s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    char c = s[i];
    if (c == '>') return i;
    if (c == '"' || c == '\'') {
      size_t close = s.find(c, i + 1);
      if (close == s.npos) return s.size();
      i = close;
    }
  }
  return s.size();
}

inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline XmlTag ParseTag(std::string_view content) {
  XmlTag tag;
  if (!content.empty() && content.front() == '/') {
    tag.closing = true;
    content.remove_prefix(1);
  }
  if (!content.empty() && content.back() == '/') {
    tag.selfClosing = true;
    content.remove_suffix(1);
  }
  size_t nameEnd = 0;
  while (nameEnd < content.size() && !IsXmlSpace(content[nameEnd])) ++nameEnd;
  std::string_view name = content.substr(0, nameEnd);
  size_t colon = name.find(':');
  tag.localName = colon == name.npos ? name : name.substr(colon + 1);
  tag.attributes = content.substr(nameEnd);
  return tag;
}

}  // namespace XmlDetail

template <typename OnText, typename OnTag>
void ScanXml(std::string_view s, OnText&& onText, OnTag&& onTag) {
  size_t p = 0;
  while (p < s.size()) {
    size_t lt = s.find('<', p);
    if (lt == s.npos) {
      onText(s.substr(p), true);
      return;
    }
    if (lt > p) onText(s.substr(p, lt - p), true);
    std::string_view rest = s.substr(lt);
    if (rest.starts_with("<!--")) {
      size_t close = s.find("-->", lt + 4);
      if (close == s.npos) return;
      p = close + 3;
    } else if (rest.starts_with("<![CDATA[")) {
      size_t start = lt + 9, close = s.find("]]>", start);
      onText(s.substr(start, (close == s.npos ? s.size() : close) - start), false);
      if (close == s.npos) return;
      p = close + 3;
    } else if (rest.size() > 1 && (rest[1] == '?' || rest[1] == '!')) {
      size_t close = s.find('>', lt + 2);
      if (close == s.npos) return;
      p = close + 1;
    } else {
      size_t close = XmlDetail::FindTagEnd(s, lt + 1);
      if (close == s.size()) return;
      onTag(XmlDetail::ParseTag(s.substr(lt + 1, close - lt - 1)));
      p = close + 1;
    }
  }
}

}  // namespace Corvan::Search
