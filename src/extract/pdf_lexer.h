// The tokens of a PDF content stream, read in place: numbers, strings (literal and
// hex, decoded), names (with #xx escapes decoded), array and dictionary brackets,
// and words (operators, true, false, null). Inline image data after "ID" is skipped
// up to its "EI". qpdf's own tokenizer copies every token three times over; this one
// copies only decoded strings and names, which is what keeps page text fast.
//
// A view over the caller's bytes, which must outlive it; one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Corvan::Search {

class PdfLexer {
 public:
  enum class Type : uint8_t { End, Number, String, Name, ArrayOpen, ArrayClose, DictOpen, DictClose, Word, Bad };

  explicit PdfLexer(std::string_view data) : data_(data) {}

  // The next token; End at the end of the data. Text() is valid until the next call.
  Type Next();
  // Numbers and words: the token's bytes; strings and names: their decoded bytes.
  std::string_view Text() const { return text_; }
  // Skips inline image data: call right after the word ID.
  void SkipInlineImage();

 private:
  Type LiteralString();
  Type HexString();
  Type Name();
  Type Regular(Type type);

  std::string_view data_;
  size_t pos_ = 0;
  std::string_view text_;
  std::string decoded_;
};

}  // namespace Corvan::Search
