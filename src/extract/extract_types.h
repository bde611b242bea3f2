// The vocabulary of text extraction, shared by the dispatcher, every format reader
// and the indexer: limits, results, and the bounded text sink all readers write
// through. Document kinds and outcomes live in base/doc_types.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/doc_types.h"
#include "base/utf.h"

namespace Corvan::Search {

struct ExtractLimits {
  uint64_t maxFileBytes = 536870912;  // 512 MiB: larger documents are not read
  uint64_t maxPartBytes = 268435456;  // 256 MiB: largest inflated entry, stream or section
  uint64_t maxTextUnits = 8388608;    // 8 Mi UTF-16 units of text per document
};

struct ExtractResult {
  ExtractOutcome outcome = ExtractOutcome::NotReadable;
  DocKind kind = DocKind::None;
  std::u16string text;  // lines separated by LF; empty unless outcome is Read
};

// The bounded text builder every reader writes through. Once the text holds `limit`
// units, the next append sets `full` and every later append is ignored; a full sink
// is not a failure. Lines end with LF only.
class TextSink {
 public:
  TextSink(std::u16string& text, uint64_t limit) : text_(text), limit_(limit) {}

  bool IsFull() const { return full_; }
  const std::u16string& Text() const { return text_; }
  // Makes room for `units` more units (no more than the limit allows), for callers
  // that know the size of what comes: the text then grows without copying.
  void Reserve(uint64_t units) {
    uint64_t room = limit_ > text_.size() ? limit_ - text_.size() : 0;
    text_.reserve(text_.size() + size_t(std::min(units, room)));
  }

  // One unit, unchanged.
  void AppendUnit(char16_t unit) {
    afterCr_ = false;
    Put(unit);
  }
  // Units unchanged, as AppendUnit of each in turn (for decoders that buffer).
  void AppendUnits(std::u16string_view units) {
    afterCr_ = false;
    PutRun(units);
  }
  // A run of units: CR LF and lone CR become LF (also when the pair is split across
  // two calls), TAB and LF are kept, other units below 32 are dropped.
  void AppendText(std::u16string_view run);
  // A Unicode scalar value; 0, surrogates and values above U+10FFFF give U+FFFD.
  void AppendCodePoint(char32_t codePoint);
  // A TAB that ends a table cell. A line end right after it takes its place, so the
  // last cell of a line leaves no TAB behind; TABs appended otherwise (tab stops) stay.
  void AppendCellSeparator() {
    AppendUnit(u'\t');
    if (!full_) separatorAt_ = text_.size();
  }
  // Ends the line: nothing on empty text or after LF; a cell separator just before
  // becomes the LF.
  void EndLine();

 private:
  void Put(char16_t unit) {
    if (full_) return;
    if (text_.size() >= limit_) {
      full_ = true;
      return;
    }
    text_.push_back(unit);
  }
  // Appends units subject to the limit, setting `full` when they do not all fit.
  void PutRun(std::u16string_view units);

  std::u16string& text_;
  uint64_t limit_;
  bool full_ = false;
  bool afterCr_ = false;    // the last unit of the previous run was a CR, already written as LF
  size_t separatorAt_ = 0;  // the text's length just after the last cell separator
};

// What a format reader receives.
struct ExtractContext {
  const ExtractLimits& limits;
  TextSink& sink;
};

}  // namespace Corvan::Search
