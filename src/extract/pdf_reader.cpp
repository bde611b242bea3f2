#include "extract/pdf_reader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>

#include "base/utf.h"
#include "extract/pdf_content.h"
#include "extract/pdf_objects.h"

namespace Corvan::Search {
namespace {

constexpr size_t kSignatureWindow = 1024;
constexpr std::string_view kSignature = "%PDF-";
// Bounds of the page tree and of what each page carries beside its content.
constexpr size_t kMaxPages = 1u << 17;
constexpr int kMaxTreeDepth = 64;
constexpr int kMaxAnnotations = 4096;
constexpr int kMaxFieldDepth = 32;
// Decoded stream bytes one document may use in all, as a multiple of the part limit:
// enough for every page of a large file, bounded against decompression bombs.
constexpr uint64_t kBudgetParts = 4;

// A page with the resources it inherits from the page tree.
struct PageNode {
  QPDFObjectHandle node;
  QPDFObjectHandle resources;
  int depth;
};

class PdfDocumentReader {
 public:
  PdfDocumentReader(QPDF& pdf, ExtractContext& context)
      : pdf_(pdf),
        context_(context),
        streams_(context.limits.maxPartBytes, context.limits.maxPartBytes * kBudgetParts),
        layout_(context.sink),
        runner_(streams_, layout_) {}

  ExtractOutcome Run() {
    QPDFObjectHandle pages = Member(pdf_.getRoot(), "/Pages");
    if (!pages.isDictionary()) return ExtractOutcome::Damaged;
    std::vector<PageNode> stack{{pages, QPDFObjectHandle::newNull(), 0}};
    std::set<QPDFObjGen> seen;
    size_t pageCount = 0;
    while (!stack.empty() && pageCount < kMaxPages && !Stopped()) {
      PageNode at = stack.back();
      stack.pop_back();
      if (at.node.isIndirect() && !seen.insert(at.node.getObjGen()).second) continue;  // a loop or a repeat
      QPDFObjectHandle resources = at.node.getKey("/Resources");
      if (!resources.isDictionary()) resources = at.resources;
      QPDFObjectHandle kids = at.node.getKey("/Kids");
      if (kids.isArray()) {
        if (at.depth >= kMaxTreeDepth) continue;
        for (int i = kids.getArrayNItems() - 1; i >= 0; --i) {
          QPDFObjectHandle kid = kids.getArrayItem(i);
          if (kid.isDictionary()) stack.push_back({kid, resources, at.depth + 1});
        }
        continue;
      }
      ++pageCount;
      ReadPage(at.node, resources);
    }
    return streams_.PartTooLarge() ? ExtractOutcome::TooLarge : ExtractOutcome::Read;
  }

 private:
  bool Stopped() const {
    return context_.sink.IsFull() || runner_.Exhausted() || streams_.PartTooLarge() || streams_.BudgetSpent();
  }

  // A page whose objects are damaged loses its own text, not the document's.
  void ReadPage(QPDFObjectHandle page, QPDFObjectHandle resources) {
    try {
      runner_.RunPage(page.getKey("/Contents"), resources);
      layout_.EndLine();
      ReadAnnotations(page);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      layout_.EndLine();
    }
    pdf_.getWarnings();  // qpdf keeps its warnings until asked: let them go
  }

  void ReadAnnotations(QPDFObjectHandle page) {
    QPDFObjectHandle annotations = page.getKey("/Annots");
    int n = annotations.isArray() ? std::min(annotations.getArrayNItems(), kMaxAnnotations) : 0;
    for (int i = 0; i < n && !context_.sink.IsFull(); ++i) {
      QPDFObjectHandle a = annotations.getArrayItem(i);
      if (!a.isDictionary()) continue;
      std::string subtype = NameOf(a.getKey("/Subtype"));
      if (subtype == "Popup" || subtype == "Link") continue;  // a popup repeats its parent's text
      AppendTextString(a.getKey("/Contents"));
      if (subtype == "Widget") AppendFieldValue(a);
    }
  }

  // A form field's value sits on the widget or on a parent field; a field shown by
  // several widgets is read once.
  void AppendFieldValue(QPDFObjectHandle widget) {
    QPDFObjectHandle node = widget;
    for (int depth = 0; depth < kMaxFieldDepth && node.isDictionary(); ++depth) {
      QPDFObjectHandle value = node.getKey("/V");
      if (!value.isNull()) {
        if (node.isIndirect() && !fields_.insert(node.getObjGen()).second) return;
        if (value.isArray()) {
          int n = std::min(value.getArrayNItems(), kMaxAnnotations);
          for (int i = 0; i < n; ++i) AppendTextString(value.getArrayItem(i));
        } else {
          AppendTextString(value);
        }
        return;
      }
      node = node.getKey("/Parent");
    }
  }

  void AppendTextString(QPDFObjectHandle value) {
    if (!value.isString()) return;
    std::u16string text;
    AppendUtf16(value.getUTF8Value(), text);
    if (text.empty()) return;
    layout_.EndLine();
    context_.sink.AppendText(text);
    layout_.EndLine();
  }

  QPDF& pdf_;
  ExtractContext& context_;
  PdfStreamReader streams_;
  PdfTextLayout layout_;
  PdfContentRunner runner_;
  std::set<QPDFObjGen> fields_;
};

bool NeedsPassword(const QPDFExc& e) {
  return e.getErrorCode() == qpdf_e_password ||
         (e.getErrorCode() == qpdf_e_unsupported && e.getObject() == "encryption dictionary");
}

}  // namespace

bool HasPdfSignature(Bytes bytes) {
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kSignatureWindow));
  return head.find(kSignature) != head.npos;
}

ExtractOutcome ReadPdf(Bytes bytes, ExtractContext& context) {
  if (!HasPdfSignature(bytes)) return ExtractOutcome::NotReadable;
  QPDF pdf;
  auto logger = QPDFLogger::create();
  auto discard = std::make_shared<Pl_Discard>();
  logger->setInfo(discard);
  logger->setWarn(discard);
  logger->setError(discard);
  pdf.setLogger(logger);
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("document", reinterpret_cast<const char*>(bytes.data()), bytes.size(), "");
    return PdfDocumentReader(pdf, context).Run();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const QPDFExc& e) {
    return NeedsPassword(e) ? ExtractOutcome::Encrypted : ExtractOutcome::Damaged;
  } catch (const std::exception&) {
    return ExtractOutcome::Damaged;
  }
}

}  // namespace Corvan::Search
