/*
 * Implements the text-boundary interface with two ICU break iterators, one for characters and one
 * for words. Create opens both and hands them to the private constructor, which owns them until
 * the destructor closes them. Each public query forwards to Following or Preceding with the
 * matching iterator. DefaultTextBoundary falls back to SimpleTextBoundary when ICU cannot be
 * opened.
 */
#include "widget/models/icu_text_boundary.h"

#include <unicode/ubrk.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>

#include "widget/models/simple_text_boundary.h"

namespace Corvan::Widget::Models {

std::unique_ptr<IcuTextBoundary> IcuTextBoundary::Create() {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* characters = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
  if (U_FAILURE(status)) return nullptr;
  UBreakIterator* words = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
  // The character iterator is already open at this point, so it is closed before returning null.
  if (U_FAILURE(status)) {
    ubrk_close(characters);
    return nullptr;
  }
  return std::unique_ptr<IcuTextBoundary>(new IcuTextBoundary(characters, words));
}

IcuTextBoundary::IcuTextBoundary(UBreakIterator* characters, UBreakIterator* words)
    : characters_(characters), words_(words) {}

IcuTextBoundary::~IcuTextBoundary() {
  ubrk_close(words_);
  ubrk_close(characters_);
}

size_t IcuTextBoundary::Following(UBreakIterator* it, std::u16string_view text, size_t index) {
  // ICU takes int32_t lengths and offsets, so a longer text answers its end instead of being
  // truncated.
  if (index >= text.size() || text.size() > size_t(INT32_MAX)) return text.size();
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(it, text.data(), int32_t(text.size()), &status);
  if (U_FAILURE(status)) return text.size();
  int32_t next = ubrk_following(it, int32_t(index));
  return next == UBRK_DONE ? text.size() : size_t(next);
}

size_t IcuTextBoundary::Preceding(UBreakIterator* it, std::u16string_view text, size_t index) {
  // Index 0 has nothing before it, and an index past the end is clamped below.
  if (index == 0 || text.size() > size_t(INT32_MAX)) return 0;
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(it, text.data(), int32_t(text.size()), &status);
  if (U_FAILURE(status)) return 0;
  // Example: one unit followed by a pair at 1..2, with index 2. Here at becomes 3 and ICU answers
  // 1, the pair's start.
  size_t at = std::min(index, text.size());
  // ICU moves an index inside a surrogate pair back to the pair's start before
  // looking; from the pair's end the answer is the boundary before the pair.
  if (at < text.size() && U16_IS_TRAIL(text[at]) && U16_IS_LEAD(text[at - 1])) ++at;
  int32_t previous = ubrk_preceding(it, int32_t(at));
  return previous == UBRK_DONE ? 0 : size_t(previous);
}

size_t IcuTextBoundary::NextCharacter(std::u16string_view text, size_t index) {
  return Following(characters_, text, index);
}

size_t IcuTextBoundary::PreviousCharacter(std::u16string_view text, size_t index) {
  return Preceding(characters_, text, index);
}

size_t IcuTextBoundary::NextWord(std::u16string_view text, size_t index) { return Following(words_, text, index); }

size_t IcuTextBoundary::PreviousWord(std::u16string_view text, size_t index) { return Preceding(words_, text, index); }

std::unique_ptr<ITextBoundary> DefaultTextBoundary() {
  if (auto icu = IcuTextBoundary::Create()) return icu;
  return std::make_unique<SimpleTextBoundary>();
}

}  // namespace Corvan::Widget::Models
