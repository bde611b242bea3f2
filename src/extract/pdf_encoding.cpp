/*
 * Converts single-byte codes of three base encodings, and glyph names, to UTF-16 text.
 * BaseEncodingChar answers ASCII codes directly and looks the upper codes up in a table per
 * encoding, where 0 means no character. AppendGlyphNameText cuts a name at its first '.', splits
 * the rest at '_' and converts each component through AppendComponent. AppendComponent tries a
 * single letter, the uni and u hexadecimal forms, then a binary search of the name table sorted on
 * first use. A name is appended whole or not at all.
 */
#include "extract/pdf_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "extract/extract_types.h"

namespace Corvan::Search {
namespace {

// Codes 0x80..0xFF of WinAnsiEncoding (the Windows-1252 repertoire; unused codes 0).
constexpr char16_t kWinAnsiHigh[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, 0x0020, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x002D, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Codes 0x80..0xFF of MacRomanEncoding.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x0020, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0,      0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Codes 0xA0..0xFF of StandardEncoding.
constexpr char16_t kStandardHigh[96] = {
    0,      0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192, 0x00A7, 0x00A4, 0x0027, 0x201C, 0x00AB, 0x2039, 0x203A,
    0xFB01, 0xFB02, 0,      0x2013, 0x2020, 0x2021, 0x00B7, 0,      0x00B6, 0x2022, 0x201A, 0x201E, 0x201D, 0x00BB,
    0x2026, 0x2030, 0,      0x00BF, 0,      0x0060, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x00A8, 0,
    0x02DA, 0x00B8, 0,      0x02DD, 0x02DB, 0x02C7, 0x2014, 0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0x00C6, 0,      0x00AA, 0,      0,
    0,      0,      0x0141, 0x00D8, 0x0152, 0x00BA, 0,      0,      0,      0,      0,      0x00E6, 0,      0,
    0,      0x0131, 0,      0,      0x0142, 0x00F8, 0x0153, 0x00DF, 0,      0,      0,      0,
};

// One UTF-16 unit per name; several names may share a unit, as sfthyphen and softhyphen do.
struct NamedGlyph {
  std::string_view name;
  char16_t unit;
};

// Glyph names of the Latin character set (those the base encodings use and their
// common companions). Letters and digits with one-character names are handled apart.
constexpr NamedGlyph kGlyphNames[] = {
    {"space", 0x0020},
    {"exclam", 0x0021},
    {"quotedbl", 0x0022},
    {"numbersign", 0x0023},
    {"dollar", 0x0024},
    {"percent", 0x0025},
    {"ampersand", 0x0026},
    {"quotesingle", 0x0027},
    {"parenleft", 0x0028},
    {"parenright", 0x0029},
    {"asterisk", 0x002A},
    {"plus", 0x002B},
    {"comma", 0x002C},
    {"hyphen", 0x002D},
    {"period", 0x002E},
    {"slash", 0x002F},
    {"zero", 0x0030},
    {"one", 0x0031},
    {"two", 0x0032},
    {"three", 0x0033},
    {"four", 0x0034},
    {"five", 0x0035},
    {"six", 0x0036},
    {"seven", 0x0037},
    {"eight", 0x0038},
    {"nine", 0x0039},
    {"colon", 0x003A},
    {"semicolon", 0x003B},
    {"less", 0x003C},
    {"equal", 0x003D},
    {"greater", 0x003E},
    {"question", 0x003F},
    {"at", 0x0040},
    {"bracketleft", 0x005B},
    {"backslash", 0x005C},
    {"bracketright", 0x005D},
    {"asciicircum", 0x005E},
    {"underscore", 0x005F},
    {"grave", 0x0060},
    {"braceleft", 0x007B},
    {"bar", 0x007C},
    {"braceright", 0x007D},
    {"asciitilde", 0x007E},
    {"exclamdown", 0x00A1},
    {"cent", 0x00A2},
    {"sterling", 0x00A3},
    {"currency", 0x00A4},
    {"yen", 0x00A5},
    {"brokenbar", 0x00A6},
    {"section", 0x00A7},
    {"dieresis", 0x00A8},
    {"copyright", 0x00A9},
    {"ordfeminine", 0x00AA},
    {"guillemotleft", 0x00AB},
    {"logicalnot", 0x00AC},
    {"registered", 0x00AE},
    {"macron", 0x00AF},
    {"degree", 0x00B0},
    {"plusminus", 0x00B1},
    {"twosuperior", 0x00B2},
    {"threesuperior", 0x00B3},
    {"acute", 0x00B4},
    {"mu", 0x00B5},
    {"paragraph", 0x00B6},
    {"periodcentered", 0x00B7},
    {"cedilla", 0x00B8},
    {"onesuperior", 0x00B9},
    {"ordmasculine", 0x00BA},
    {"guillemotright", 0x00BB},
    {"onequarter", 0x00BC},
    {"onehalf", 0x00BD},
    {"threequarters", 0x00BE},
    {"questiondown", 0x00BF},
    {"Agrave", 0x00C0},
    {"Aacute", 0x00C1},
    {"Acircumflex", 0x00C2},
    {"Atilde", 0x00C3},
    {"Adieresis", 0x00C4},
    {"Aring", 0x00C5},
    {"AE", 0x00C6},
    {"Ccedilla", 0x00C7},
    {"Egrave", 0x00C8},
    {"Eacute", 0x00C9},
    {"Ecircumflex", 0x00CA},
    {"Edieresis", 0x00CB},
    {"Igrave", 0x00CC},
    {"Iacute", 0x00CD},
    {"Icircumflex", 0x00CE},
    {"Idieresis", 0x00CF},
    {"Eth", 0x00D0},
    {"Ntilde", 0x00D1},
    {"Ograve", 0x00D2},
    {"Oacute", 0x00D3},
    {"Ocircumflex", 0x00D4},
    {"Otilde", 0x00D5},
    {"Odieresis", 0x00D6},
    {"multiply", 0x00D7},
    {"Oslash", 0x00D8},
    {"Ugrave", 0x00D9},
    {"Uacute", 0x00DA},
    {"Ucircumflex", 0x00DB},
    {"Udieresis", 0x00DC},
    {"Yacute", 0x00DD},
    {"Thorn", 0x00DE},
    {"germandbls", 0x00DF},
    {"agrave", 0x00E0},
    {"aacute", 0x00E1},
    {"acircumflex", 0x00E2},
    {"atilde", 0x00E3},
    {"adieresis", 0x00E4},
    {"aring", 0x00E5},
    {"ae", 0x00E6},
    {"ccedilla", 0x00E7},
    {"egrave", 0x00E8},
    {"eacute", 0x00E9},
    {"ecircumflex", 0x00EA},
    {"edieresis", 0x00EB},
    {"igrave", 0x00EC},
    {"iacute", 0x00ED},
    {"icircumflex", 0x00EE},
    {"idieresis", 0x00EF},
    {"eth", 0x00F0},
    {"ntilde", 0x00F1},
    {"ograve", 0x00F2},
    {"oacute", 0x00F3},
    {"ocircumflex", 0x00F4},
    {"otilde", 0x00F5},
    {"odieresis", 0x00F6},
    {"divide", 0x00F7},
    {"oslash", 0x00F8},
    {"ugrave", 0x00F9},
    {"uacute", 0x00FA},
    {"ucircumflex", 0x00FB},
    {"udieresis", 0x00FC},
    {"yacute", 0x00FD},
    {"thorn", 0x00FE},
    {"ydieresis", 0x00FF},
    {"dotlessi", 0x0131},
    {"Lslash", 0x0141},
    {"lslash", 0x0142},
    {"OE", 0x0152},
    {"oe", 0x0153},
    {"Scaron", 0x0160},
    {"scaron", 0x0161},
    {"Ydieresis", 0x0178},
    {"Zcaron", 0x017D},
    {"zcaron", 0x017E},
    {"florin", 0x0192},
    {"circumflex", 0x02C6},
    {"caron", 0x02C7},
    {"breve", 0x02D8},
    {"dotaccent", 0x02D9},
    {"ring", 0x02DA},
    {"ogonek", 0x02DB},
    {"tilde", 0x02DC},
    {"hungarumlaut", 0x02DD},
    {"Delta", 0x2206},
    {"Omega", 0x2126},
    {"pi", 0x03C0},
    {"endash", 0x2013},
    {"emdash", 0x2014},
    {"quoteleft", 0x2018},
    {"quoteright", 0x2019},
    {"quotesinglbase", 0x201A},
    {"quotedblleft", 0x201C},
    {"quotedblright", 0x201D},
    {"quotedblbase", 0x201E},
    {"dagger", 0x2020},
    {"daggerdbl", 0x2021},
    {"bullet", 0x2022},
    {"ellipsis", 0x2026},
    {"perthousand", 0x2030},
    {"guilsinglleft", 0x2039},
    {"guilsinglright", 0x203A},
    {"fraction", 0x2044},
    {"Euro", 0x20AC},
    {"trademark", 0x2122},
    {"partialdiff", 0x2202},
    {"product", 0x220F},
    {"summation", 0x2211},
    {"minus", 0x2212},
    {"radical", 0x221A},
    {"infinity", 0x221E},
    {"integral", 0x222B},
    {"approxequal", 0x2248},
    {"notequal", 0x2260},
    {"lessequal", 0x2264},
    {"greaterequal", 0x2265},
    {"lozenge", 0x25CA},
    {"fi", 0xFB01},
    {"fl", 0xFB02},
    {"ff", 0xFB00},
    {"ffi", 0xFB03},
    {"ffl", 0xFB04},
    {"nbspace", 0x00A0},
    {"sfthyphen", 0x00AD},
    {"softhyphen", 0x00AD},
    {"middot", 0x00B7},
};

// kGlyphNames is not in name order, so a copy is sorted once, on first use, for the binary search
// in AppendComponent; both compare names in string_view byte order. A function-local static is
// initialised once even with concurrent callers.
const std::vector<NamedGlyph>& SortedGlyphNames() {
  static const std::vector<NamedGlyph> table = [] {
    std::vector<NamedGlyph> t(std::begin(kGlyphNames), std::end(kGlyphNames));
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return t;
  }();
  return table;
}

// True only when every character is a hex digit and the value fits in 32 bits; an empty string, a
// sign, a "0x" prefix or an out-of-range value give false. Lower-case digits are accepted here.
bool ParseHex(std::string_view digits, uint32_t& value) {
  if (digits.empty()) return false;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// Only upper-case hex digits pass, as the uni and u forms require; an empty string passes, so
// callers check the length first.
bool IsHexDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Writes the scalar as one unit or a surrogate pair, appending as many units as EncodeCodePoint
// reports.
void AppendScalar(char32_t c, std::u16string& out) {
  char16_t units[2];
  out.append(units, EncodeCodePoint(c, units));
}

// One component of a glyph name (no "_" or "." in it).
bool AppendComponent(std::string_view name, std::u16string& out) {
  // Single letters are their own text; the name table leaves them out.
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    out.push_back(char16_t(name[0]));
    return true;
  }
  uint32_t value = 0;
  // "uni" with groups of four upper-case hex digits, each a BMP character.
  if (name.starts_with("uni") && name.size() >= 7 && (name.size() - 3) % 4 == 0 && IsHexDigits(name.substr(3))) {
    std::u16string units;
    for (size_t i = 3; i < name.size(); i += 4) {
      // Cannot fail here: the length and IsHexDigits already checked every group.
      ParseHex(name.substr(i, 4), value);
      if (value >= 0xD800 && value <= 0xDFFF) return false;
      units.push_back(char16_t(value));
    }
    out += units;
    return true;
  }
  // u followed by four to six upper-case hex digits names one scalar up to 0x10FFFF outside the
  // surrogates; above 0xFFFF it takes two units, as "u1F600" does. Names failing this, such as
  // "udieresis", go on to the table.
  if (name.starts_with("u") && name.size() >= 5 && name.size() <= 7 && IsHexDigits(name.substr(1)) &&
      ParseHex(name.substr(1), value) && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
    AppendScalar(value, out);
    return true;
  }
  const auto& table = SortedGlyphNames();
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const NamedGlyph& g, std::string_view n) { return g.name < n; });
  // Only an exact match counts; lower_bound gives the first name not less than the key.
  if (it == table.end() || it->name != name) return false;
  out.push_back(it->unit);
  return true;
}

}  // namespace

char16_t BaseEncodingChar(BaseEncoding encoding, uint8_t code) {
  // Codes below 0x20 have no text in any encoding; 0 is returned wherever a code has no character.
  if (code < 0x20) return 0;
  switch (encoding) {
    case BaseEncoding::Standard:
      // 0x27 and 0x60 give the units the name table lists for quoteright and quoteleft; other
      // codes up to 0x7E are ASCII, 0x7F to 0x9F have none, and the table starts at 0xA0.
      if (code == 0x27) return 0x2019;
      if (code == 0x60) return 0x2018;
      if (code < 0x7F) return code;
      return code >= 0xA0 ? kStandardHigh[code - 0xA0] : 0;
    case BaseEncoding::WinAnsi:
      if (code < 0x7F) return code;
      // Only 0x7F reaches the 0x2022 fallback, since lower codes returned above; gaps in the table
      // give 0.
      return code >= 0x80 ? kWinAnsiHigh[code - 0x80] : 0x2022;
    case BaseEncoding::MacRoman:
      if (code < 0x7F) return code;
      return code >= 0x80 ? kMacRomanHigh[code - 0x80] : 0;
  }
  // Reached only for a value outside the enumerators.
  return 0;
}

bool AppendGlyphNameText(std::string_view name, std::u16string& out) {
  // Everything from the first '.' is ignored, so a name starting with '.' such as ".notdef" gives
  // false.
  name = name.substr(0, name.find('.'));
  if (name.empty()) return false;
  // Components are appended in turn; a failing one truncates out back to mark, so a name adds all
  // of its text or nothing. Example: "f_i.alt" gives 'f' then 'i'.
  size_t mark = out.size();
  // The loop runs while start <= size so the part after the last '_' is handled; a leading,
  // trailing or doubled '_' gives an empty component, which no form matches, so the whole name
  // fails.
  for (size_t start = 0; start <= name.size();) {
    size_t end = std::min(name.find('_', start), name.size());
    if (!AppendComponent(name.substr(start, end - start), out)) {
      out.resize(mark);
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace Corvan::Search
