// A PDF font as far as text extraction needs it: how a shown string splits into
// codes, the text of each code, and each glyph's advance (for spacing and line
// breaks). Simple fonts (Type1, TrueType, Type3) have one-byte codes decoded by
// ToUnicode, Differences or a base encoding; composite fonts (Type0) have codes
// by their CMap, decoded by ToUnicode, by a Unicode CMap, by a code page, or by
// the CID tables of the registered character collections.
//
// Built once per font dictionary and owned by the document's reader; one thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "extract/pdf_cid_unicode.h"
#include "extract/pdf_cmap.h"
#include "extract/pdf_objects.h"

namespace Corvan::Search {

// One glyph of a shown string.
struct PdfGlyph {
  std::u16string_view text;  // may be empty (a code with no known text)
  double advance = 0;        // in text space per unit of font size (horizontal or vertical)
  bool wordSpace = false;    // the single-byte code 32, which word spacing widens
};

class PdfFont {
 public:
  static std::unique_ptr<PdfFont> Load(QPDFObjectHandle dict, PdfStreamReader& streams);

  bool Vertical() const { return vertical_; }
  // Decodes the glyph at `pos` of `bytes` into `glyph` and returns where the next
  // one starts (always after `pos`).
  size_t Next(std::string_view bytes, size_t pos, PdfGlyph& glyph);

 private:
  enum class CodeText : uint8_t { Cid, Unicode, CodePage };
  struct Entry {
    uint32_t offset = 0, length = 0;  // text in pool_
    float advance = 0;
  };
  struct WidthRange {
    uint32_t first, last;
    float width;
  };

  void LoadSimple(QPDFObjectHandle dict);
  void LoadComposite(QPDFObjectHandle dict, PdfStreamReader& streams);
  void LoadEncodingName(const std::string& name);
  void LoadWidths(QPDFObjectHandle descendant);
  Entry Decode(CharCode code);
  float CidAdvance(uint32_t cid) const;

  bool composite_ = false;
  bool vertical_ = false;
  std::optional<PdfCMap> toUnicode_;
  std::u16string pool_;
  // Simple fonts: every code decoded up front.
  std::array<Entry, 256> simple_{};
  // Composite fonts: how codes split and what they mean; decoded codes are cached.
  std::optional<PdfCMap> encoding_;  // an embedded CMap; otherwise the named one below
  uint8_t codeBytes_ = 2;            // for named CMaps: fixed code length, or 0 for code-page lead bytes
  bool identityCids_ = true;         // CID = code (Identity CMaps)
  CodeText codeText_ = CodeText::Cid;
  uint32_t codePage_ = 0;
  CidCollection collection_ = CidCollection::None;
  float defaultWidth_ = 1.0f;
  float verticalAdvance_ = 1.0f;
  std::vector<WidthRange> widths_;
  std::unordered_map<uint64_t, Entry> cache_;
};

}  // namespace Corvan::Search
