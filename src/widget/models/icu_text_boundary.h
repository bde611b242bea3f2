// IcuTextBoundary ("icu"): ICU's character and word break iterators, opened once
// for the default locale. Each query hands the text to the iterator again, so the
// text may change freely between queries. An ICU error or an exhausted iterator
// answers the text's edge.
#pragma once

#include <memory>

#include "widget/models/text_boundary.h"

struct UBreakIterator;

namespace Corvan::Widget::Models {

class IcuTextBoundary : public ITextBoundary {
 public:
  // Null when either iterator cannot be opened (ICU or its break data missing).
  static std::unique_ptr<IcuTextBoundary> Create();
  ~IcuTextBoundary() override;

  size_t NextCharacter(std::u16string_view text, size_t index) override;
  size_t PreviousCharacter(std::u16string_view text, size_t index) override;
  size_t NextWord(std::u16string_view text, size_t index) override;
  size_t PreviousWord(std::u16string_view text, size_t index) override;
  std::u16string Name() const override { return u"icu"; }

 private:
  IcuTextBoundary(UBreakIterator* characters, UBreakIterator* words);
  static size_t Following(UBreakIterator* it, std::u16string_view text, size_t index);
  static size_t Preceding(UBreakIterator* it, std::u16string_view text, size_t index);

  UBreakIterator* characters_;
  UBreakIterator* words_;
};

}  // namespace Corvan::Widget::Models
