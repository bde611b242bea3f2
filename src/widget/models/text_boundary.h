// ITextBoundary: where user-perceived characters (grapheme clusters) and words
// begin and end in UTF-16 text. Positions are code-unit indexes.
//
// NextCharacter and NextWord answer the first boundary after `index` (the text's
// length at or past the end); PreviousCharacter and PreviousWord the last one
// before it (0 at the start). No answer ever splits a surrogate pair or a
// grapheme cluster. An instance keeps per-query state and belongs to one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Corvan::Widget::Models {

class ITextBoundary {
 public:
  virtual ~ITextBoundary() = default;
  virtual size_t NextCharacter(std::u16string_view text, size_t index) = 0;
  virtual size_t PreviousCharacter(std::u16string_view text, size_t index) = 0;
  virtual size_t NextWord(std::u16string_view text, size_t index) = 0;
  virtual size_t PreviousWord(std::u16string_view text, size_t index) = 0;
  virtual std::u16string Name() const = 0;
};

// The ICU service, or the simple one when ICU's break iterators cannot be opened.
std::unique_ptr<ITextBoundary> DefaultTextBoundary();

}  // namespace Corvan::Widget::Models
