// Helpers over qpdf's object handles shared by the PDF reader's parts, and the
// reader of stream data that keeps every document inside its byte budget.
// Not thread-safe: one per document, on the reading thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>

namespace Corvan::Search {

// A number (integer or real) or nothing.
std::optional<double> NumberOf(QPDFObjectHandle object);
// The name's text without its "/", or "" for anything else.
std::string NameOf(QPDFObjectHandle object);
// The value under `key` when `dict` is a dictionary, else null.
QPDFObjectHandle Member(QPDFObjectHandle dict, const char* key);

// Decodes streams with the general filters into memory. A stream larger than the
// part limit, or more decoded bytes in all than the document budget, stop the
// reading: the stream's data is dropped and the reader remembers why.
class PdfStreamReader {
 public:
  PdfStreamReader(uint64_t partLimit, uint64_t budget) : partLimit_(partLimit), budgetLeft_(budget) {}

  // The decoded data of `stream` into `out` (what decodes of a damaged stream); false
  // when it is not a stream, nothing of it decodes, or it exceeds a limit.
  bool Read(QPDFObjectHandle stream, std::string& out);
  // True once a stream was larger than the part limit.
  bool PartTooLarge() const { return partTooLarge_; }
  // True once the document's budget of decoded bytes is spent.
  bool BudgetSpent() const { return budgetSpent_; }

 private:
  uint64_t partLimit_;
  uint64_t budgetLeft_;
  bool partTooLarge_ = false;
  bool budgetSpent_ = false;
};

}  // namespace Corvan::Search
