/*
 * Appends text to a caller's string up to a unit limit: AppendText turns CR and CR LF into LF and
 * drops other controls below 32 except TAB, and every path ends in PutRun or Put, which set full_
 * once the limit stops a unit.
 */
#include "extract/extract_types.h"

namespace Corvan::Search {

void TextSink::AppendText(std::u16string_view run) {
  size_t i = 0;
  while (i < run.size() && !full_) {
    // Most text is long stretches of printable units: copy those in one piece.
    size_t plain = i;
    while (plain < run.size() && run[plain] >= 32) ++plain;
    if (plain > i) {
      afterCr_ = false;
      PutRun(run.substr(i, plain - i));
      i = plain;
      continue;
    }
    char16_t u = run[i++];
    // A LF right after a CR is dropped, even when the CR ended the previous run, because the CR
    // was already written as LF: "a\r" then "\nb" gives "a\nb".
    bool wasCr = afterCr_;
    afterCr_ = false;
    if (u == u'\r') {
      Put(u'\n');
      afterCr_ = true;
    } else if (u == u'\n') {
      if (!wasCr) Put(u'\n');
    } else if (u == u'\t') {
      Put(u);
    }
  }
}

void TextSink::PutRun(std::u16string_view units) {
  if (full_) return;
  uint64_t room = limit_ > text_.size() ? limit_ - text_.size() : 0;
  if (units.size() > room) {
    text_.append(units.substr(0, size_t(room)));
    full_ = true;
    return;
  }
  text_.append(units);
}

void TextSink::AppendCodePoint(char32_t c) {
  char16_t units[2];
  AppendUnits({units, EncodeCodePoint(c, units)});
}

void TextSink::EndLine() {
  afterCr_ = false;
  if (full_ || text_.empty() || text_.back() == u'\n') return;
  // These are equal only when nothing followed the last cell separator, so its TAB is overwritten
  // by the LF instead of staying behind.
  if (separatorAt_ == text_.size()) {
    text_.back() = u'\n';
    return;
  }
  Put(u'\n');
}

}  // namespace Corvan::Search
