#include "extract/pdf_objects.h"

#include <algorithm>

#include <qpdf/Pipeline.hh>

namespace Corvan::Search {
namespace {

// Collects decoded bytes up to a limit; past it, it drops the data and stops the
// decoding (qpdf catches the exception and reports the stream as failed).
class LimitedSink : public Pipeline {
 public:
  LimitedSink(std::string& out, uint64_t limit) : Pipeline("corvan", nullptr), out_(out), limit_(limit) {}

  void write(unsigned char const* data, size_t length) override {
    if (exceeded_) return;
    if (length > limit_ - out_.size()) {
      exceeded_ = true;
      std::string().swap(out_);
      throw std::length_error("stream exceeds its limit");
    }
    out_.append(reinterpret_cast<const char*>(data), length);
  }
  void finish() override {}
  bool Exceeded() const { return exceeded_; }

 private:
  std::string& out_;
  uint64_t limit_;
  bool exceeded_ = false;
};

}  // namespace

std::optional<double> NumberOf(QPDFObjectHandle object) {
  if (object.isInteger()) return double(object.getIntValue());
  if (object.isReal()) return object.getNumericValue();
  return std::nullopt;
}

std::string NameOf(QPDFObjectHandle object) {
  if (!object.isName()) return {};
  std::string name = object.getName();
  return name.empty() ? name : name.substr(1);
}

QPDFObjectHandle Member(QPDFObjectHandle dict, const char* key) {
  return dict.isDictionary() ? dict.getKey(key) : QPDFObjectHandle::newNull();
}

bool PdfStreamReader::Read(QPDFObjectHandle stream, std::string& out) {
  out.clear();
  if (!stream.isStream() || budgetSpent_) return false;
  uint64_t limit = std::min(partLimit_, budgetLeft_);
  LimitedSink sink(out, limit);
  bool ok = stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_specialized, true);
  if (sink.Exceeded()) {
    if (limit == partLimit_) partTooLarge_ = true;
    else budgetSpent_ = true;
    budgetLeft_ = 0;
    return false;
  }
  budgetLeft_ -= out.size();
  return ok || !out.empty();  // a stream cut short still gives the text before the cut
}

}  // namespace Corvan::Search
