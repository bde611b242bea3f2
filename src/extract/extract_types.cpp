#include "extract/extract_types.h"

namespace Corvan::Search {

void TextSink::AppendUnit(char16_t unit) {
  afterCr_ = false;
  Put(unit);
}

void TextSink::Put(char16_t unit) {
  if (full_) return;
  if (text_.size() >= limit_) {
    full_ = true;
    return;
  }
  text_.push_back(unit);
}

void TextSink::AppendText(std::u16string_view run) {
  for (char16_t u : run) {
    if (full_) return;
    bool wasCr = afterCr_;
    afterCr_ = false;
    if (u == u'\r') {
      Put(u'\n');
      afterCr_ = true;
    } else if (u == u'\n') {
      if (!wasCr) Put(u'\n');
    } else if (u == u'\t' || u >= 32) {
      Put(u);
    }
  }
}

void TextSink::AppendCodePoint(char32_t c) {
  afterCr_ = false;
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    AppendUnit(0xFFFD);
  } else if (c < 0x10000) {
    AppendUnit(char16_t(c));
  } else {
    c -= 0x10000;
    Put(char16_t(0xD800 + (c >> 10)));
    Put(char16_t(0xDC00 + (c & 0x3FF)));
  }
}

void TextSink::EndLine() {
  afterCr_ = false;
  if (full_ || text_.empty() || text_.back() == u'\n') return;
  if (text_.back() == u'\t') {
    text_.back() = u'\n';
    return;
  }
  Put(u'\n');
}

}  // namespace Corvan::Search
