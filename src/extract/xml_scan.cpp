/*
 * Turns the UTF-8 character data of XML parts into UTF-16 text for a TextSink, and finds attribute
 * values in a tag's attribute span. DecodeXmlText walks the raw bytes once. ASCII goes straight
 * through, multi-byte sequences go through DecodeSequence and '&' references through
 * DecodeReference, and a UnitBuffer collects the results and hands them to the sink in runs.
 * ScanParagraphText drives ScanXml with two callbacks that share a text depth and a skip depth.
 * Character data reaches the decoder only inside a text element and outside every skipped element,
 * while tags become tabs, spaces and line ends according to the format's ElementTable.
 */
#include "extract/xml_scan.h"

namespace Corvan::Search {
namespace {

// DecodeReference looks for ';' only in the 12 bytes after '&'. So "&#0000000065;", whose ';' is
// 12 bytes on, decodes, while one more digit leaves it literal.
constexpr size_t kMaxReferenceLength = 12;  // from '&' to ';'

// Collects decoded units and hands them to the sink in runs: character data is the
// hottest path of every word-processing reader.
class UnitBuffer {
 public:
  explicit UnitBuffer(TextSink& sink) : sink_(sink) {}
  // Flushing on destruction hands the last partial run to the sink before DecodeXmlText returns.
  ~UnitBuffer() { Flush(); }

  bool IsFull() const { return sink_.IsFull(); }
  void Unit(char16_t unit) {
    if (count_ == kCapacity) Flush();
    units_[count_++] = unit;
  }
  void CodePoint(char32_t c) {
    // Leaves room for two units, the surrogate pair that a code point above U+FFFF takes in
    // UTF-16.
    if (count_ + 2 > kCapacity) Flush();
    count_ += EncodeCodePoint(c, units_ + count_);
  }
  void Flush() {
    if (count_ == 0) return;
    sink_.AppendUnits({units_, count_});
    count_ = 0;
  }

 private:
  static constexpr size_t kCapacity = 512;
  TextSink& sink_;
  char16_t units_[kCapacity];
  size_t count_ = 0;
};

// Returns -1 when the character is no digit or its value is not below the base. The 99 makes a
// non-digit fail every base up to 16. For example, 'f' is 15: accepted in base 16, refused in base
// 10.
int DigitValue(char c, int base) {
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : 99;
  return v < base ? v : -1;
}

// The code point of a character reference name such as "#x41"; U+FFFD for a
// hexadecimal reference without digits; nothing when it is not recognised.
std::optional<char32_t> NumericReference(std::string_view name) {
  int base = 10;
  std::string_view digits = name.substr(1);
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
    // "#x" with no digits yields U+FFFD. A bare "#" never arrives, because Reference wants two
    // characters.
    if (digits.empty()) return char32_t(0xFFFD);
  }
  char32_t value = 0;
  for (char c : digits) {
    int d = DigitValue(c, base);
    if (d < 0) return std::nullopt;
    value = value * char32_t(base) + char32_t(d);
    // Checked after every digit, so the value is at most 0x10FFFF before each multiply and cannot
    // wrap char32_t. "#1114112" (0x110000) fails here and stays as text.
    if (value > 0x10FFFF) return std::nullopt;
  }
  return value;
}

std::optional<char32_t> Reference(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  if (name[0] == '#') return NumericReference(name);
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  return std::nullopt;
}

// Decodes the reference starting at the '&' at raw[i]; returns where decoding goes on.
size_t DecodeReference(std::string_view raw, size_t i, UnitBuffer& out) {
  // raw[i] is '&', so the subtraction cannot wrap.
  size_t window = std::min(raw.size() - i - 1, kMaxReferenceLength);
  size_t semicolon = raw.substr(i + 1, window).find(';');
  if (semicolon != raw.npos) {
    if (std::optional<char32_t> c = Reference(raw.substr(i + 1, semicolon))) {
      out.CodePoint(*c);
      // Skips '&', the name and ';'. For "&lt;" at i = 0 the semicolon is at 2, so decoding goes
      // on at 4.
      return i + semicolon + 2;
    }
  }
  // An unterminated or unknown reference keeps its '&' and the rest decodes as ordinary text, so
  // "&nbsp;" comes through unchanged.
  out.Unit(u'&');
  return i + 1;
}

// Decodes the multi-byte sequence whose lead is raw[i]; returns where decoding goes on.
size_t DecodeSequence(std::string_view raw, size_t i, UnitBuffer& out) {
  auto byte = [&](size_t k) { return uint8_t(raw[k]); };
  uint8_t lead = byte(i);
  size_t extra;
  char32_t minimum, value;
  // The lead byte's high bits give the number of continuation bytes and the smallest code point
  // that length may encode. A stray continuation byte or a lead of 0xF8 and above becomes one
  // U+FFFD.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, minimum = 0x80, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, minimum = 0x800, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, minimum = 0x10000, value = lead & 0x07;
  } else {
    out.Unit(0xFFFD);
    return i + 1;
  }
  // A cut-off or broken sequence consumes only its lead, and the following bytes are decoded
  // afresh. So "\xC3(" gives U+FFFD and then '('.
  if (raw.size() - i - 1 < extra) {
    out.Unit(0xFFFD);
    return i + 1;
  }
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      out.Unit(0xFFFD);
      return i + 1;
    }
    value = value << 6 | (byte(i + k) & 0x3F);
  }
  // An overlong form consumes all its bytes but yields one U+FFFD. For example, C0 AF decodes to
  // 0x2F, below the 0x80 minimum.
  out.CodePoint(value < minimum ? 0xFFFD : value);
  return i + 1 + extra;
}

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void DecodeXmlText(std::string_view raw, bool decodeEntities, TextSink& sink) {
  UnitBuffer out(sink);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(raw.data());
  size_t i = 0, n = raw.size();
  while (i < n && !out.IsFull()) {
    uint8_t b = p[i];
    // Well-formed three-byte sequences (Hangul, kana, ideographs) take the short way.
    if ((b & 0xF0) == 0xE0 && n - i >= 3 && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
      char16_t unit = char16_t((b & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
      // Values below 0x800 (overlong) and surrogates fall through to the general path below.
      if (unit >= 0x800 && (unit < 0xD800 || unit > 0xDFFF)) {
        out.Unit(unit);
        i += 3;
        continue;
      }
    }
    if (b >= 0x80) {
      i = DecodeSequence(raw, i, out);
    } else if (b == '&' && decodeEntities) {
      i = DecodeReference(raw, i, out);
    } else {
      // Dropping CR turns CRLF into LF; other control bytes pass through.
      if (b != '\r') out.Unit(b);
      ++i;
    }
  }
}

// Reads name, '=' and quoted value in turn, and strips the name up to its first colon before
// comparing. The value comes back raw, with references undecoded. An unquoted value ends the
// search with nothing, and an unclosed quote runs the value to the end of s.
std::optional<std::string_view> FindAttribute(std::string_view s, std::string_view name) {
  using XmlDetail::IsXmlSpace;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && IsXmlSpace(s[i])) ++i;
    if (i == s.size()) return std::nullopt;
    size_t nameStart = i;
    while (i < s.size() && !IsXmlSpace(s[i]) && s[i] != '=') ++i;
    std::string_view attribute = s.substr(nameStart, i - nameStart);
    if (size_t colon = attribute.find(':'); colon != attribute.npos) attribute.remove_prefix(colon + 1);
    i = s.find_first_of("=\"'", i);
    if (i == s.npos) return std::nullopt;
    if (s[i] == '=') {
      ++i;
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    if (i == s.size() || (s[i] != '"' && s[i] != '\'')) return std::nullopt;
    char quote = s[i++];
    size_t close = std::min(s.find(quote, i), s.size());
    if (attribute == name) return s.substr(i, close - i);
    i = std::min(close + 1, s.size());
  }
}

const ElementTable& DocxElements() {
  static const ElementTable table{"t", "p", {"tab", "ptab"}, {"br", "cr"}, {"pPr", "rPr", "instrText", "delText"}};
  return table;
}

const ElementTable& PptxElements() {
  static const ElementTable table{"t", "p", {"tab"}, {"br"}, {"pPr", "rPr"}};
  return table;
}

const ElementTable& HwpxElements() {
  static const ElementTable table{"t", "p", {"tab"}, {"lineBreak"}, {}, {"nbSpace", "fwSpace"}};
  return table;
}

// Matching skip elements first lets their depth nest. While inside one, every other tag is
// ignored, so a w:t inside w:pPr never raises textDepth.
void ScanParagraphText(Bytes xml, const ElementTable& table, TextSink& sink) {
  int textDepth = 0, skipDepth = 0;
  // Self-closing tags leave a depth alone and stray end tags stop at zero.
  auto step = [](int& depth, const XmlTag& tag) {
    if (tag.selfClosing) return;
    depth = tag.closing ? std::max(depth - 1, 0) : depth + 1;
  };
  auto onText = [&](std::string_view raw, bool decode) {
    if (textDepth > 0 && skipDepth == 0) DecodeXmlText(raw, decode, sink);
  };
  auto onTag = [&](const XmlTag& tag) {
    std::string_view name = tag.localName;
    if (Contains(table.skipElements, name)) {
      step(skipDepth, tag);
    } else if (skipDepth > 0) {
      return;
    } else if (name == table.textElement) {
      step(textDepth, tag);
    } else if (name == table.paragraphElement) {
      // Both the start and the end of a paragraph end a line, so a paragraph nested in a text box
      // or table cell starts on its own line.
      sink.EndLine();
    } else if (tag.closing) {
      return;
    } else if (Contains(table.tabElements, name)) {
      sink.AppendUnit(u'\t');
    } else if (Contains(table.spaceElements, name)) {
      sink.AppendUnit(u' ');
    } else if (Contains(table.breakElements, name)) {
      sink.EndLine();
    }
  };
  ScanXml(xml, onText, onTag);
}

}  // namespace Corvan::Search
