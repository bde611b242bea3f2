/*
 * Parses a PDF CMap stream with qpdf's tokenizer into a PdfCMap and answers lookups on it.
 * CMapParser walks the tokens and remembers the last name. On a begin keyword it collects
 * fixed-width entries until the matching end keyword. It stores code spaces, code-to-text chars
 * and ranges, and code-to-CID chars and ranges; all text goes into one UTF-16 pool that spans
 * point into. After Parse, NextCode cuts string bytes into codes, and AppendText and FindCid turn
 * a code into text or a CID.
 */
#include "extract/pdf_cmap.h"

#include <algorithm>
#include <memory>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "extract/pdf_encoding.h"

namespace Corvan::Search {

namespace {

// Most entries one CMap may hold: far above any real font (a full CJK font maps
// some 65,000 codes), low enough to bound a hostile map's memory.
constexpr size_t kMaxEntries = 1u << 18;

// Packs 1 to 4 bytes big-endian and keeps their count. For example, 0x12 0x34 becomes value 0x1234
// with length 2. The range lookups compare length as well as value.
bool ToCode(const std::string& bytes, CharCode& code) {
  if (bytes.empty() || bytes.size() > 4) return false;
  code.length = uint8_t(bytes.size());
  code.value = 0;
  for (unsigned char b : bytes) code.value = (code.value << 8) | b;
  return true;
}

// UTF-16BE bytes as units; an odd last byte is dropped.
std::u16string Utf16Units(const std::string& bytes) {
  std::u16string units;
  // Pairs bytes high-first: 0x00 0x41 becomes u'A'.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(char16_t((uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1])));
  }
  return units;
}

}  // namespace

// Reads the sections of a CMap one token at a time.
class CMapParser {
 public:
  CMapParser(std::string_view data, PdfCMap& map)
      : buffer_(reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())), data.size()),
        input_(std::make_shared<BufferInputSource>("cmap", &buffer_)),
        map_(map) {
    // Makes end of input come back as tt_eof, which Run and Entries use to stop.
    tokenizer_.allowEOF();
  }

  void Run() {
    std::string lastName;
    int64_t lastInteger = -1;
    for (;;) {
      // The true argument lets malformed input come back as tt_bad tokens. Run skips them; Entries
      // stops on them.
      QPDFTokenizer::Token t = tokenizer_.readToken(input_, "", true);
      switch (t.getType()) {
        case QPDFTokenizer::tt_eof: return;
        case QPDFTokenizer::tt_name:
          if (lastName == "/WMode") lastInteger = -1;
          lastName = t.getValue();
          break;
        case QPDFTokenizer::tt_integer:
          lastInteger = std::atoll(t.getValue().c_str());
          // Only WMode 1 sets vertical; any other integer after /WMode sets horizontal.
          if (lastName == "/WMode") map_.vertical_ = lastInteger == 1;
          break;
        case QPDFTokenizer::tt_word:
          // A broken section ends the whole parse; entries stored so far are kept.
          if (!Section(t.getValue(), lastName)) return;
          break;
        default: break;
      }
      // Full is checked after every token, so a long run of sections stops at the cap.
      if (Full()) return;
    }
  }

 private:
  // One cap covers all five kinds together. The pool and lists_ are not counted here; ReadList
  // bounds each array on its own.
  bool Full() const {
    return map_.chars_.size() + map_.textRanges_.size() + map_.cidChars_.size() + map_.cidRanges_.size() +
               map_.codeSpaces_.size() >=
           kMaxEntries;
  }

  // Handles the word `word`; false when the CMap is broken beyond this point.
  bool Section(const std::string& word, const std::string& lastName) {
    if (word == "usecmap") {
      // The operand is the name just before the keyword, stored without its slash: "/Base" gives
      // "Base". Only the name is recorded here.
      if (lastName.size() > 1) map_.usesCMap_ = lastName.substr(1);
      return true;
    }
    // Code space and char entries take two operands, range entries three.
    if (word == "begincodespacerange") return Entries("endcodespacerange", 2, [&](auto& e) { CodeSpace(e); });
    if (word == "beginbfchar") return Entries("endbfchar", 2, [&](auto& e) { TextChar(e); });
    if (word == "beginbfrange") return Entries("endbfrange", 3, [&](auto& e) { TextRange(e); });
    if (word == "begincidchar") return Entries("endcidchar", 2, [&](auto& e) { CidChar(e); });
    if (word == "begincidrange") return Entries("endcidrange", 3, [&](auto& e) { CidRange(e); });
    // Any other word is ignored.
    return true;
  }

  // One operand of an entry: a string, a number, a name, or an array of strings.
  struct Operand {
    QPDFTokenizer::token_type_e type;
    std::string value;
    std::vector<std::string> list;
  };

  // Reads entries of `width` operands up to `end`, handing each to `take`.
  template <typename Take>
  bool Entries(const char* end, size_t width, Take take) {
    std::vector<Operand> entry;
    for (;;) {
      QPDFTokenizer::Token t = tokenizer_.readToken(input_, "", true);
      auto type = t.getType();
      if (type == QPDFTokenizer::tt_eof || type == QPDFTokenizer::tt_bad) return false;
      // Any word ends the section, and it is a success only when it is the expected end keyword. A
      // half-filled entry is dropped.
      if (type == QPDFTokenizer::tt_word) return t.getValue() == end;
      // An array becomes a single operand that holds only its string elements.
      if (type == QPDFTokenizer::tt_array_open) {
        Operand list{type, {}, {}};
        if (!ReadList(list.list)) return false;
        entry.push_back(std::move(list));
      } else {
        entry.push_back({type, t.getValue(), {}});
      }
      // Entries are handed over on operand count alone; each take function checks the operand
      // types itself.
      if (entry.size() == width) {
        take(entry);
        entry.clear();
        if (Full()) return false;
      }
    }
  }

  bool ReadList(std::vector<std::string>& list) {
    for (;;) {
      QPDFTokenizer::Token t = tokenizer_.readToken(input_, "", true);
      auto type = t.getType();
      if (type == QPDFTokenizer::tt_array_close) return true;
      // Caps a single array at kMaxEntries strings.
      if (type == QPDFTokenizer::tt_eof || type == QPDFTokenizer::tt_bad || list.size() >= kMaxEntries) return false;
      if (type == QPDFTokenizer::tt_string) list.push_back(t.getValue());
    }
  }

  void CodeSpace(const std::vector<Operand>& e) {
    const std::string &low = e[0].value, &high = e[1].value;
    if (e[0].type != QPDFTokenizer::tt_string || e[1].type != QPDFTokenizer::tt_string) return;
    // Low and high must be equal in length, 1 to 4 bytes. For example, <00> <80> gives a one-byte
    // space.
    if (low.empty() || low.size() > 4 || low.size() != high.size()) return;
    PdfCMap::CodeSpace space{uint8_t(low.size()), {}, {}};
    for (size_t i = 0; i < low.size(); ++i) {
      space.low[i] = uint8_t(low[i]);
      space.high[i] = uint8_t(high[i]);
    }
    map_.codeSpaces_.push_back(space);
  }

  // A destination: UTF-16BE bytes, or a glyph name in some producers' maps.
  bool Destination(const Operand& o, std::u16string& text) {
    if (o.type == QPDFTokenizer::tt_string) {
      text = Utf16Units(o.value);
      return !text.empty();
    }
    // For a name destination, the slash is removed and the glyph name is turned into text.
    return o.type == QPDFTokenizer::tt_name && o.value.size() > 1 && AppendGlyphNameText(o.value.substr(1), text);
  }

  // Appends to the shared pool and returns where the text landed; equal texts are stored again
  // rather than shared.
  PdfCMap::Span Pool(const std::u16string& text) {
    PdfCMap::Span span{uint32_t(map_.pool_.size()), uint32_t(text.size())};
    map_.pool_ += text;
    return span;
  }

  void TextChar(const std::vector<Operand>& e) {
    CharCode code;
    std::u16string text;
    if (e[0].type != QPDFTokenizer::tt_string || !ToCode(e[0].value, code) || !Destination(e[1], text)) return;
    // A later bfchar for the same code overwrites the earlier one.
    map_.chars_[code.Key()] = Pool(text);
  }

  bool Range(const std::vector<Operand>& e, CharCode& low, uint32_t& high) {
    CharCode h;
    if (e[0].type != QPDFTokenizer::tt_string || e[1].type != QPDFTokenizer::tt_string) return false;
    // A range is rejected when high is below low. Its length is taken from low.
    if (!ToCode(e[0].value, low) || !ToCode(e[1].value, h) || h.value < low.value) return false;
    high = h.value;
    return true;
  }

  void TextRange(const std::vector<Operand>& e) {
    CharCode low;
    uint32_t high;
    if (!Range(e, low, high)) return;
    if (e[2].type == QPDFTokenizer::tt_array_open) {
      // For an array destination, offset indexes lists_ and length counts the items; each item is
      // a span into the pool.
      PdfCMap::TextRange r{low, high, uint32_t(map_.lists_.size()), 0, true};
      for (const std::string& item : e[2].list) map_.lists_.push_back(Pool(Utf16Units(item)));
      r.length = uint32_t(map_.lists_.size()) - r.offset;
      map_.textRanges_.push_back(r);
      return;
    }
    std::u16string first;
    // Only the first code's text is stored; AppendText derives the rest by adding the step.
    if (e[2].type != QPDFTokenizer::tt_string || (first = Utf16Units(e[2].value)).empty()) return;
    PdfCMap::Span span = Pool(first);
    map_.textRanges_.push_back({low, high, span.offset, span.length, false});
  }

  void CidChar(const std::vector<Operand>& e) {
    CharCode code;
    if (e[0].type != QPDFTokenizer::tt_string || e[1].type != QPDFTokenizer::tt_integer) return;
    if (!ToCode(e[0].value, code)) return;
    // A negative CID is clamped to 0.
    map_.cidChars_[code.Key()] = uint32_t(std::max(0ll, std::atoll(e[1].value.c_str())));
  }

  void CidRange(const std::vector<Operand>& e) {
    CharCode low;
    uint32_t high;
    if (e[2].type != QPDFTokenizer::tt_integer || !Range(e, low, high)) return;
    map_.cidRanges_.push_back({low, high, uint32_t(std::max(0ll, std::atoll(e[2].value.c_str())))});
  }

  Buffer buffer_;
  std::shared_ptr<InputSource> input_;
  QPDFTokenizer tokenizer_;
  PdfCMap& map_;
};

PdfCMap PdfCMap::Parse(std::string_view data) {
  PdfCMap map;
  CMapParser(data, map).Run();
  return map;
}

// Tries the code spaces in stored order and takes the first whose length fits in the remaining
// bytes and whose every byte lies within that space's per-byte bounds.
CharCode PdfCMap::NextCode(std::string_view bytes, size_t pos) const {
  size_t left = bytes.size() - pos;
  uint8_t shortest = 4;
  for (const CodeSpace& s : codeSpaces_) {
    shortest = std::min(shortest, s.length);
    if (s.length > left) continue;
    bool inside = true;
    for (size_t i = 0; i < s.length && inside; ++i) {
      uint8_t b = uint8_t(bytes[pos + i]);
      inside = b >= s.low[i] && b <= s.high[i];
    }
    if (inside) {
      CharCode code{0, s.length};
      for (size_t i = 0; i < s.length; ++i) code.value = (code.value << 8) | uint8_t(bytes[pos + i]);
      return code;
    }
  }
  // When no space matches, it takes the shortest space length (capped by the bytes left), or one
  // byte when there are no spaces. With one- and two-byte spaces and no match, one byte is taken.
  uint8_t length = codeSpaces_.empty() ? 1 : uint8_t(std::min<size_t>(shortest, left));
  CharCode code{0, length};
  for (size_t i = 0; i < length; ++i) code.value = (code.value << 8) | uint8_t(bytes[pos + i]);
  return code;
}

bool PdfCMap::AppendText(CharCode code, std::u16string& out) const {
  // Exact chars win; after them the first range covering the code decides, even when it fails.
  if (auto it = chars_.find(code.Key()); it != chars_.end()) {
    out.append(pool_, it->second.offset, it->second.length);
    return true;
  }
  for (const TextRange& r : textRanges_) {
    if (r.low.length != code.length || code.value < r.low.value || code.value > r.high) continue;
    uint32_t step = code.value - r.low.value;
    if (r.listed) {
      // Past the end of the array the result is false, and later ranges are not tried.
      if (step >= r.length) return false;
      const Span& s = lists_[r.offset + step];
      out.append(pool_, s.offset, s.length);
      return true;
    }
    size_t start = out.size();
    out.append(pool_, r.offset, r.length);
    // Only the last unit is stepped. For example, <20>..<7E> mapped to <0041> turns code 0x22
    // (step 2) into 'C'.
    out.back() = char16_t(out.back() + step);
    return out.size() > start;
  }
  return false;
}

bool PdfCMap::FindCid(CharCode code, uint32_t& cid) const {
  if (auto it = cidChars_.find(code.Key()); it != cidChars_.end()) {
    cid = it->second;
    return true;
  }
  for (const CidRange& r : cidRanges_) {
    if (r.low.length == code.length && code.value >= r.low.value && code.value <= r.high) {
      // For example, <0100>..<01FF> mapped to CID 500 turns code 0x0105 into 505.
      cid = r.cid + (code.value - r.low.value);
      return true;
    }
  }
  return false;
}

}  // namespace Corvan::Search
