/*
 * Builds a per-font decoder that turns the bytes of a shown string into glyph text and advances.
 * Load parses any ToUnicode CMap first, then takes the simple or composite path by Subtype. Simple
 * fonts get all 256 codes decoded once into simple_. Composite fonts decode each code on first use
 * in Decode and keep the result in cache_. All glyph text is appended to the shared pool_, and
 * each Entry holds only an offset and length into it, so a view handed out by Next lasts only
 * until pool_ next grows.
 */
#include "extract/pdf_font.h"

#include <algorithm>
#include <cmath>

#include "extract/extract_types.h"
#include "extract/pdf_encoding.h"
#include "platform/text.h"

namespace Corvan::Search {
namespace {

// Bounds cache_; codes past the cap are decoded again on every use.
constexpr size_t kMaxCachedCodes = 1u << 16;
// Bounds the work and memory LoadWidths spends on one W array.
constexpr size_t kMaxWidthEntries = 1u << 20;
// Advance of a glyph whose font gives no width: about an average Latin glyph.
constexpr float kGuessedWidth = 0.5f;

bool EndsWith(const std::string& s, std::string_view end) { return std::string_view(s).ends_with(end); }

// Any other name gives nullopt, so the caller keeps its default base; MacExpertEncoding falls back
// to the Standard table.
std::optional<BaseEncoding> BaseEncodingNamed(const std::string& name) {
  if (name == "WinAnsiEncoding") return BaseEncoding::WinAnsi;
  if (name == "MacRomanEncoding") return BaseEncoding::MacRoman;
  if (name == "StandardEncoding" || name == "MacExpertEncoding") return BaseEncoding::Standard;
  return std::nullopt;
}

// The code page of a predefined CMap for a legacy CJK encoding, or 0.
uint32_t CodePageOfCMap(const std::string& name) {
  // Tests run in order and the first match wins; for example, "90ms-RKSJ-H" fails the KSC test and
  // matches RKSJ.
  if (name.starts_with("KSC")) return 949;
  if (name.find("RKSJ") != name.npos) return 932;
  if (name.starts_with("GB")) return 936;
  if (name.find("B5") != name.npos) return 950;
  return 0;
}

// Under 932 a byte such as 0xA1 is a single-byte code, while the other code pages treat it as a
// lead byte.
bool IsLeadByte(uint32_t codePage, uint8_t b) {
  if (codePage == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

std::string StringOf(QPDFObjectHandle object) { return object.isString() ? object.getStringValue() : std::string(); }

}  // namespace

// A non-dictionary still yields a font: all simple entries stay zero, so every code has empty text
// and zero advance.
std::unique_ptr<PdfFont> PdfFont::Load(QPDFObjectHandle dict, PdfStreamReader& streams) {
  auto font = std::unique_ptr<PdfFont>(new PdfFont());
  if (!dict.isDictionary()) return font;
  std::string data;
  QPDFObjectHandle toUnicode = dict.getKey("/ToUnicode");
  // ToUnicode must be parsed before LoadSimple, which consults it for each of the 256 codes.
  if (toUnicode.isStream() && streams.Read(toUnicode, data)) font->toUnicode_ = PdfCMap::Parse(data);
  if (NameOf(dict.getKey("/Subtype")) == "Type0") {
    font->LoadComposite(dict, streams);
  } else {
    font->LoadSimple(dict);
  }
  return font;
}

void PdfFont::LoadSimple(QPDFObjectHandle dict) {
  std::string subtype = NameOf(dict.getKey("/Subtype"));
  // Widths are in thousandths of text space, except in Type3 fonts, where the first FontMatrix
  // element scales them; for example, 0.01 turns a width of 50 into 0.5.
  float scale = 0.001f;
  if (subtype == "Type3") {
    QPDFObjectHandle matrix = dict.getKey("/FontMatrix");
    if (matrix.isArray() && matrix.getArrayNItems() >= 1) {
      if (auto a = NumberOf(matrix.getArrayItem(0))) scale = float(std::fabs(*a));
    }
  }
  // Widths: the array from FirstChar on, else the descriptor's MissingWidth, else a guess.
  std::array<float, 256> widths;
  float missing =
      std::string(NameOf(dict.getKey("/BaseFont"))).find("Courier") != std::string::npos ? 0.6f : kGuessedWidth;
  if (auto m = NumberOf(Member(dict.getKey("/FontDescriptor"), "/MissingWidth")); m && *m > 0)
    missing = float(*m) * scale;
  widths.fill(missing);
  QPDFObjectHandle list = dict.getKey("/Widths");
  if (list.isArray()) {
    // FirstChar defaults to 0, and slots outside 0..255 are skipped; for example, FirstChar 250
    // with ten widths fills only codes 250 to 255.
    int64_t first = dict.getKey("/FirstChar").isInteger() ? dict.getKey("/FirstChar").getIntValue() : 0;
    int n = list.getArrayNItems();
    for (int i = 0; i < n && first + i < 256; ++i) {
      if (first + i < 0) continue;
      if (auto w = NumberOf(list.getArrayItem(i))) widths[size_t(first + i)] = float(*w) * scale;
    }
  }

  // Encoding: a base encoding by name, or a dictionary with a base and Differences.
  BaseEncoding base = subtype == "TrueType" ? BaseEncoding::WinAnsi : BaseEncoding::Standard;
  std::array<std::string, 256> differences;
  QPDFObjectHandle encoding = dict.getKey("/Encoding");
  if (auto named = BaseEncodingNamed(NameOf(encoding))) base = *named;
  if (encoding.isDictionary()) {
    if (auto named = BaseEncodingNamed(NameOf(encoding.getKey("/BaseEncoding")))) base = *named;
    QPDFObjectHandle diffs = encoding.getKey("/Differences");
    // An integer sets the next code, and each name after it fills that code and then the following
    // ones; for example, [65 /A /B 70 /F] sets 65, 66 and 70. Names before any integer, or past
    // 255, are dropped.
    int n = diffs.isArray() ? std::min(diffs.getArrayNItems(), 4096) : 0;
    int64_t code = -1;
    for (int i = 0; i < n; ++i) {
      QPDFObjectHandle item = diffs.getArrayItem(i);
      if (item.isInteger()) {
        code = item.getIntValue();
      } else if (item.isName() && code >= 0 && code < 256) {
        differences[size_t(code++)] = NameOf(item);
      }
    }
  }

  std::u16string text;
  for (size_t code = 0; code < 256; ++code) {
    text.clear();
    // Precedence is ToUnicode, then the Differences glyph name, then the base encoding. A code
    // whose Differences name is unknown stays empty instead of falling back to the base table.
    bool found = toUnicode_ && toUnicode_->AppendText({uint32_t(code), 1}, text);
    if (!found && !differences[code].empty()) found = AppendGlyphNameText(differences[code], text);
    if (!found && differences[code].empty()) {
      if (char16_t c = BaseEncodingChar(base, uint8_t(code))) text.push_back(c);
    }
    // The offset is taken before appending, so the code's text is pool_[offset, offset + length).
    simple_[code] = {uint32_t(pool_.size()), uint32_t(text.size()), widths[code]};
    pool_ += text;
  }
}

void PdfFont::LoadEncodingName(const std::string& name) {
  // Identity CMaps keep the defaults: two-byte codes, CID equal to the code, and text from the CID
  // tables.
  vertical_ = EndsWith(name, "-V");
  if (name.starts_with("Identity-")) return;
  // With UCS2 and UTF16 CMaps the code itself is the UTF-16 text, and no CIDs are known.
  if (name.starts_with("Uni") && (name.find("UCS2") != name.npos || name.find("UTF16") != name.npos)) {
    codeText_ = CodeText::Unicode;
    identityCids_ = false;
    return;
  }
  // With codeBytes_ at 0, Next picks one or two bytes by lead byte, and Decode converts through
  // the code page. Unmatched names leave the defaults.
  if (uint32_t codePage = CodePageOfCMap(name)) {
    codeText_ = CodeText::CodePage;
    codePage_ = codePage;
    codeBytes_ = 0;
    identityCids_ = false;
  }
}

void PdfFont::LoadComposite(QPDFObjectHandle dict, PdfStreamReader& streams) {
  composite_ = true;
  QPDFObjectHandle encoding = dict.getKey("/Encoding");
  if (encoding.isName()) {
    LoadEncodingName(NameOf(encoding));
  } else if (std::string data; encoding.isStream() && streams.Read(encoding, data)) {
    encoding_ = PdfCMap::Parse(data);
    vertical_ = encoding_->Vertical();
    if (!encoding_->UsesCMap().empty()) LoadEncodingName(encoding_->UsesCMap());
    if (!encoding_->HasCodeSpace()) encoding_.reset();
  }
  QPDFObjectHandle descendants = dict.getKey("/DescendantFonts");
  // Only the first descendant is read; without one, every Member lookup yields null and the
  // defaults stand.
  QPDFObjectHandle descendant = descendants.isArray() && descendants.getArrayNItems() > 0 ? descendants.getArrayItem(0)
                                                                                          : QPDFObjectHandle::newNull();
  QPDFObjectHandle info = Member(descendant, "/CIDSystemInfo");
  collection_ = CidCollectionOf(StringOf(Member(info, "/Registry")), StringOf(Member(info, "/Ordering")));
  LoadWidths(descendant);
}

void PdfFont::LoadWidths(QPDFObjectHandle descendant) {
  // DW is in thousandths and defaults to 1.0. The second DW2 element is the vertical advance,
  // taken as absolute; for example, [880 -1000] gives 1.0, and a zero is ignored.
  if (auto dw = NumberOf(Member(descendant, "/DW"))) defaultWidth_ = float(*dw) / 1000;
  QPDFObjectHandle dw2 = Member(descendant, "/DW2");
  if (dw2.isArray() && dw2.getArrayNItems() == 2) {
    if (auto w1 = NumberOf(dw2.getArrayItem(1)); w1 && *w1 != 0) verticalAdvance_ = float(std::fabs(*w1) / 1000);
  }
  // W: "c [w1 w2 ...]" gives consecutive CIDs from c; "first last w" gives a range.
  QPDFObjectHandle w = Member(descendant, "/W");
  int n = w.isArray() ? w.getArrayNItems() : 0;
  size_t entries = 0;
  // Parsing stops at the first malformed or negative start. For example, [1 [500 600] 10 20 250]
  // gives CID 1 at 0.5, CID 2 at 0.6, and 10 to 20 at 0.25. A non-number inside an array skips its
  // CID but still counts as an entry.
  for (int i = 0; i + 1 < n && entries < kMaxWidthEntries;) {
    auto first = NumberOf(w.getArrayItem(i));
    QPDFObjectHandle next = w.getArrayItem(i + 1);
    if (!first || *first < 0) break;
    if (next.isArray()) {
      int m = std::min<int>(next.getArrayNItems(), int(kMaxWidthEntries - entries));
      for (int j = 0; j < m; ++j) {
        if (auto width = NumberOf(next.getArrayItem(j))) {
          uint32_t cid = uint32_t(*first) + uint32_t(j);
          widths_.push_back({cid, cid, float(*width) / 1000});
        }
      }
      entries += size_t(m);
      i += 2;
    } else if (i + 2 < n) {
      auto last = NumberOf(next);
      auto width = NumberOf(w.getArrayItem(i + 2));
      if (!last || !width || *last < *first) break;
      // The range end is clamped to the largest uint32 value.
      widths_.push_back({uint32_t(*first), uint32_t(std::min(*last, 4294967295.0)), float(*width) / 1000});
      ++entries;
      i += 3;
    } else {
      break;
    }
  }
  // The sort lets CidAdvance binary-search; stability keeps equal starts in their W order.
  std::stable_sort(widths_.begin(), widths_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Looks only at the last range starting at or before cid. With ranges {1,1} and {10,20}, CID 15
// gets the second width, while CID 5 falls past {1,1} and gets defaultWidth_.
float PdfFont::CidAdvance(uint32_t cid) const {
  auto it = std::upper_bound(widths_.begin(), widths_.end(), cid,
                             [](uint32_t v, const WidthRange& r) { return v < r.first; });
  if (it != widths_.begin() && cid <= std::prev(it)->last) return std::prev(it)->width;
  return defaultWidth_;
}

PdfFont::Entry PdfFont::Decode(CharCode code) {
  uint32_t cid = code.value;
  bool haveCid = identityCids_;
  // haveCid holds when the embedded CMap maps the code, or when the font is still in identity
  // mode.
  if (encoding_) haveCid = encoding_->FindCid(code, cid) || identityCids_;

  std::u16string text;
  bool found = toUnicode_ && toUnicode_->AppendText(code, text);
  if (!found) {
    switch (codeText_) {
      case CodeText::Unicode:
        // A four-byte code is a surrogate pair with the high unit first; for example, 0xD83DDE00
        // pushes 0xD83D and then 0xDE00.
        if (code.length == 4) text.push_back(char16_t(code.value >> 16));
        text.push_back(char16_t(code.value & 0xFFFF));
        break;
      case CodeText::CodePage: {
        // A one-byte code passes only its low byte to the conversion.
        uint8_t bytes[2] = {uint8_t(code.value >> 8), uint8_t(code.value)};
        Bytes in = code.length == 2 ? Bytes(bytes, 2) : Bytes(bytes + 1, 1);
        Platform::MultiByteToUtf16(codePage_, in, text);
        break;
      }
      case CodeText::Cid:
        // The CID tables are consulted only when a CID is known; EncodeCodePoint yields one or two
        // UTF-16 units.
        if (char32_t c = haveCid ? CidToUnicode(collection_, cid) : 0) {
          char16_t units[2];
          text.append(units, EncodeCodePoint(c, units));
        }
        break;
    }
  }
  Entry e{uint32_t(pool_.size()), uint32_t(text.size()), 0};
  // Vertical fonts use the single DW2 advance for every glyph; horizontal ones use the W range, or
  // DW when no CID is known.
  e.advance = vertical_ ? verticalAdvance_ : haveCid ? CidAdvance(cid) : defaultWidth_;
  pool_ += text;
  return e;
}

// Callers must pass pos < bytes.size(), because the first byte is read unchecked.
size_t PdfFont::Next(std::string_view bytes, size_t pos, PdfGlyph& glyph) {
  if (!composite_) {
    const Entry& e = simple_[uint8_t(bytes[pos])];
    glyph = {std::u16string_view(pool_).substr(e.offset, e.length), e.advance, bytes[pos] == ' '};
    return pos + 1;
  }
  size_t left = bytes.size() - pos;
  CharCode code;
  if (encoding_) {
    code = encoding_->NextCode(bytes, pos);
  } else {
    size_t length = codeBytes_ == 0 ? (IsLeadByte(codePage_, uint8_t(bytes[pos])) ? 2 : 1) : codeBytes_;
    // A UTF-16 code that is a high surrogate takes its low surrogate along.
    if (codeText_ == CodeText::Unicode && left >= 4 && (uint8_t(bytes[pos]) & 0xFC) == 0xD8) length = 4;
    // Near the end of the string a code is cut to the bytes left, so a trailing odd byte in a
    // two-byte font becomes a one-byte code.
    code.length = uint8_t(std::min(length, left));
    for (size_t i = 0; i < code.length; ++i) code.value = (code.value << 8) | uint8_t(bytes[pos + i]);
  }
  Entry e;
  // A cached code reuses its earlier pool_ text without appending again.
  if (auto it = cache_.find(code.Key()); it != cache_.end()) {
    e = it->second;
  } else {
    e = Decode(code);
    if (cache_.size() < kMaxCachedCodes) cache_.emplace(code.Key(), e);
  }
  // Only a one-byte code 32 counts as a word space; a two-byte 0x0020 does not.
  glyph = {std::u16string_view(pool_).substr(e.offset, e.length), e.advance, code.length == 1 && code.value == 32};
  return pos + code.length;
}

}  // namespace Corvan::Search
