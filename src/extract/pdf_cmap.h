// A CMap as PDF files embed it: a ToUnicode map (codes to text, from bfchar and
// bfrange sections) or an encoding CMap (codes to CIDs, from cidchar and cidrange),
// with the code space ranges that say how many bytes each code has.
//
// Parsed from the stream's bytes with the PDF tokenizer; a malformed section ends
// the parse and keeps what came before it. A value object; not shared across threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Corvan::Search {

// A code of 1 to 4 bytes: its value and its length, which keep <01> and <0001> apart.
struct CharCode {
  uint32_t value = 0;
  uint8_t length = 1;
  uint64_t Key() const { return (uint64_t(length) << 32) | value; }
};

class PdfCMap {
 public:
  // Parses `data`; never fails (an empty or broken CMap maps nothing).
  static PdfCMap Parse(std::string_view data);

  bool HasCodeSpace() const { return !codeSpaces_.empty(); }
  // The next code of `bytes` starting at `pos` by the code space ranges (one byte
  // when no range matches; the shortest declared length when none is declared).
  CharCode NextCode(std::string_view bytes, size_t pos) const;
  // Appends the text of `code`; false when the map has none for it.
  bool AppendText(CharCode code, std::u16string& out) const;
  // The CID of `code`; false when the map has none for it.
  bool FindCid(CharCode code, uint32_t& cid) const;
  bool Vertical() const { return vertical_; }
  // The predefined CMap this one builds on ("usecmap"), if any.
  const std::string& UsesCMap() const { return usesCMap_; }

 private:
  struct CodeSpace {
    uint8_t length;
    uint8_t low[4], high[4];
  };
  struct TextRange {
    CharCode low;
    uint32_t high;
    uint32_t offset, length;  // first destination in the pool; later codes add to its last unit
    bool listed;              // destinations given one by one, `length` strings from `offset` in lists_
  };
  struct CidRange {
    CharCode low;
    uint32_t high;
    uint32_t cid;
  };
  struct Span {
    uint32_t offset, length;
  };

  std::vector<CodeSpace> codeSpaces_;
  std::u16string pool_;
  std::unordered_map<uint64_t, Span> chars_;
  std::vector<TextRange> textRanges_;
  std::vector<Span> lists_;
  std::unordered_map<uint64_t, uint32_t> cidChars_;
  std::vector<CidRange> cidRanges_;
  std::string usesCMap_;
  bool vertical_ = false;

  friend class CMapParser;
};

}  // namespace Corvan::Search
