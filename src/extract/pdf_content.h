// The text layer of PDF pages: runs a page's content stream (and the form
// XObjects it draws) token by token (pdf_lexer.h), follows the text state and the
// matrices, and writes the shown text in content-stream order into the sink, with
// spaces where glyphs stand apart and line ends where the text moves to another line.
//
// One runner per document, on one thread; it owns the fonts it loads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "extract/extract_types.h"
#include "extract/pdf_font.h"
#include "extract/pdf_objects.h"

namespace Corvan::Search {

// Bounds that keep a hostile document from running long.
struct PdfContentLimits {
  uint64_t maxOperators = 1u << 26;  // operators run in the whole document
  int maxFormDepth = 8;              // form XObjects drawn inside each other
  uint32_t maxPageForms = 1024;      // form XObjects drawn for one page
  uint32_t maxForms = 1u << 18;      // form XObjects drawn in the whole document
  size_t maxStateDepth = 256;        // graphics states saved with q
  size_t maxArrayItems = 1u << 16;   // items kept of one array operand
};

struct PdfMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // This matrix followed by `n` (the point is multiplied by this one first).
  PdfMatrix Then(const PdfMatrix& n) const;
};

// Decides spaces and line ends from where each glyph starts relative to where the
// previous one ended, in the direction of writing.
class PdfTextLayout {
 public:
  explicit PdfTextLayout(TextSink& sink) : sink_(sink) {}

  struct Placement {
    double startX, startY;  // glyph origin, device space
    double endX, endY;      // where the next glyph would start without a gap
    double dirX, dirY;      // unit vector of the writing direction
    double size;            // font size in device space
  };
  void Glyph(std::u16string_view text, const Placement& at);
  // A break the content does not show by position (a page end, an annotation).
  void EndLine();

 private:
  TextSink& sink_;
  bool have_ = false;
  bool afterSpace_ = true;
  Placement last_{};
};

class PdfContentRunner {
 public:
  PdfContentRunner(PdfStreamReader& streams, PdfTextLayout& layout, const PdfContentLimits& limits = {})
      : streams_(streams), layout_(layout), limits_(limits) {}

  // Runs the content streams of a page with its (inherited) resources.
  void RunPage(QPDFObjectHandle contents, QPDFObjectHandle resources);
  // True once the operator budget is spent: nothing more runs.
  bool Exhausted() const { return operatorsRun_ >= limits_.maxOperators; }

 private:
  struct TextState {
    PdfMatrix ctm;
    double charSpacing = 0, wordSpacing = 0, scale = 1, leading = 0, size = 0, rise = 0;
    PdfFont* font = nullptr;
  };
  enum class OperandKind : uint8_t { Number, String, Name, Array, Other };
  struct Operand {
    OperandKind kind;
    double number = 0;
    std::string text;
  };
  struct Frame;

  void Run(std::string_view data, QPDFObjectHandle resources, int depth);
  void Operator(std::string_view op, Frame& frame);
  void ShowString(std::string_view bytes);
  void ShowArray();
  void MoveText(double x, double y);
  void Adjust(double thousandths);
  void DrawForm(const std::string& name, Frame& frame);
  PdfFont* FontNamed(const std::string& name, Frame& frame);
  double Number(size_t fromEnd) const;

  PdfStreamReader& streams_;
  PdfTextLayout& layout_;
  PdfContentLimits limits_;
  uint64_t operatorsRun_ = 0;
  uint32_t pageForms_ = 0, formsDrawn_ = 0;
  TextState state_;
  std::vector<TextState> saved_;
  size_t unsavedPushes_ = 0;  // q operators past the state depth, matched by Q
  PdfMatrix textMatrix_, lineMatrix_;
  std::vector<Operand> operands_;
  std::vector<Operand> array_;     // items of the last array operand
  std::vector<QPDFObjGen> forms_;  // form XObjects being drawn, against cycles
  std::map<QPDFObjGen, std::unique_ptr<PdfFont>> fonts_;
  std::vector<std::unique_ptr<PdfFont>> directFonts_;
};

}  // namespace Corvan::Search
