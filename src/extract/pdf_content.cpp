/*
 * Turns a page's content streams into text for the sink. RunPage joins the page's streams and
 * hands them to Run, which lexes tokens, gathers operands and calls Operator for each operator
 * word. Operator keeps the graphics and text state (CTM, text and line matrices, spacing, font)
 * and sends the string-showing operators to ShowString. ShowString places each glyph in device
 * space and passes it to PdfTextLayout::Glyph, which decides spaces and line ends. Do runs a form
 * XObject through DrawForm, which sets the caller's state aside around a nested Run; the operator
 * and form budgets and the font cache span the whole document.
 */
#include "extract/pdf_content.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "extract/pdf_lexer.h"

namespace Corvan::Search {
namespace {

// A glyph that starts more than this share of the font size past the previous
// one's end is a new word: word gaps are a quarter of the size or more, kerning
// far less.
constexpr double kSpaceGap = 0.15;
// A move across the writing direction of more than this share is a new line
// (a superscript's rise stays below it).
constexpr double kLineMove = 0.5;
// Moving back along the line by more than this many sizes starts a new line too.
constexpr double kBackMove = 1.0;

// A number token's value (PDF numbers have no exponent); 0 when it does not parse.
double ParseNumber(std::string_view token) {
  // from_chars does not accept a leading '+', so it is skipped. On a parse failure value keeps its
  // 0, and a token such as "1.5.2" yields the prefix that parses (1.5).
  double value = 0;
  const char* begin = token.data();
  if (!token.empty() && token[0] == '+') ++begin;
  std::from_chars(begin, token.data() + token.size(), value);
  return value;
}

}  // namespace

// Row-vector product this × n, so a point p maps to (p·this)·n. Example: a translation by (10,0)
// then a scale by 2 gives a = 2 and e = 10·2 = 20, so (0,0) lands at (20,0).
PdfMatrix PdfMatrix::Then(const PdfMatrix& n) const {
  return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
          c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
}

void PdfTextLayout::Glyph(std::u16string_view text, const Placement& at) {
  if (have_) {
    // along is the gap's projection on the previous unit direction and across is its perpendicular
    // part, both in device units; the directions must be unit length for these to compare with the
    // sizes.
    double vx = at.startX - last_.endX, vy = at.startY - last_.endY;
    double along = vx * last_.dirX + vy * last_.dirY;
    double across = vy * last_.dirX - vx * last_.dirY;
    double size = std::max(last_.size, at.size);
    // Directions more than about 26 degrees apart (cosine under 0.9), reversed ones included,
    // count as a turn.
    bool turned = at.dirX * last_.dirX + at.dirY * last_.dirY < 0.9;
    // A line end also sets afterSpace_, so the new line never opens with a space. The space test
    // uses the previous glyph's size: with size 10, previous end x=100 and this start x=103, along
    // is 3 > 1.5, so a space goes before the text.
    if (turned || std::fabs(across) > kLineMove * size || along < -kBackMove * size) {
      sink_.EndLine();
      afterSpace_ = true;
    } else if (along > kSpaceGap * last_.size && !afterSpace_ && !text.empty() && text.front() != u' ') {
      sink_.AppendUnit(u' ');
      afterSpace_ = true;
    }
  }
  // Empty text writes nothing and leaves afterSpace_ as it was, but its placement still becomes
  // last_, so the next gap is measured from its end.
  if (!text.empty()) {
    sink_.AppendText(text);
    afterSpace_ = text.back() == u' ' || text.back() == u'\t' || text.back() == 0x3000;
  }
  last_ = at;
  have_ = true;
}

// Clearing have_ makes the next glyph skip the gap tests, so no space or second line end follows
// this one.
void PdfTextLayout::EndLine() {
  sink_.EndLine();
  have_ = false;
  afterSpace_ = true;
}

// What one run of a content stream uses: its resources and the fonts named there.
struct PdfContentRunner::Frame {
  QPDFObjectHandle resources;
  int depth;
  // Names resolved in this run, failed lookups stored as nullptr, so each name is looked up once
  // per run; a nested form gets its own frame because its resources may differ.
  std::map<std::string, PdfFont*> fonts;
};

// Only the per-page state is reset; operatorsRun_, formsDrawn_ and the loaded fonts carry over, so
// the document-wide limits and the font cache span all pages.
void PdfContentRunner::RunPage(QPDFObjectHandle contents, QPDFObjectHandle resources) {
  state_ = {};
  pageForms_ = 0;
  saved_.clear();
  unsavedPushes_ = 0;
  std::string data, part;
  // An array of streams is one content stream cut in pieces; a separator keeps
  // a token from running across the cut.
  if (contents.isArray()) {
    int n = contents.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      // A piece that fails to read is left out and the rest still run.
      if (streams_.Read(contents.getArrayItem(i), part)) {
        data += part;
        data += '\n';
      }
    }
  } else {
    streams_.Read(contents, data);
  }
  Run(data, resources, 0);
}

void PdfContentRunner::Run(std::string_view data, QPDFObjectHandle resources, int depth) {
  using Type = PdfLexer::Type;
  Frame frame{resources, depth, {}};
  PdfLexer lexer(data);
  operands_.clear();
  int arrayDepth = 0, dictDepth = 0;
  // The budget is checked before each token, so once spent it also stops the caller's loop after a
  // nested form returns.
  while (!Exhausted()) {
    Type type = lexer.Next();
    if (type == Type::End) break;
    // Everything inside a dictionary operand is skipped, counting nested << >> so the matching
    // close ends it; the dictionary leaves no operand behind.
    if (dictDepth > 0) {  // dictionary operands (marked content properties) are not used
      dictDepth += type == Type::DictOpen ? 1 : type == Type::DictClose ? -1 : 0;
      continue;
    }
    switch (type) {
      case Type::Number:
      case Type::String: {
        Operand o{type == Type::String ? OperandKind::String : OperandKind::Number, 0, {}};
        if (o.kind == OperandKind::String) o.text = lexer.Text();
        else o.number = ParseNumber(lexer.Text());
        // Only numbers and strings directly inside the outermost array are kept, up to
        // maxArrayItems; deeper items and names in arrays are dropped.
        if (arrayDepth == 1 && array_.size() < limits_.maxArrayItems) array_.push_back(std::move(o));
        else if (arrayDepth == 0) operands_.push_back(std::move(o));
        break;
      }
      case Type::Name:
        if (arrayDepth == 0) operands_.push_back({OperandKind::Name, 0, std::string(lexer.Text())});
        break;
      case Type::ArrayOpen:
        // Opening a top-level array discards the previous one's items, so array_ holds only the
        // latest array; its Array operand carries no data itself.
        if (arrayDepth++ == 0) array_.clear();
        break;
      case Type::ArrayClose:
        if (arrayDepth > 0 && --arrayDepth == 0) operands_.push_back({OperandKind::Array, 0, {}});
        break;
      case Type::DictOpen: dictDepth = 1; break;
      case Type::Word:
        if (lexer.Text() == "true" || lexer.Text() == "false" || lexer.Text() == "null") {
          if (arrayDepth == 0) operands_.push_back({OperandKind::Other, 0, {}});
          break;
        }
        // Any other word is an operator, and it also ends an array left open.
        arrayDepth = 0;
        ++operatorsRun_;
        // The inline image's raw bytes follow ID and would otherwise be lexed as tokens.
        if (lexer.Text() == "ID") {
          lexer.SkipInlineImage();
        } else {
          Operator(lexer.Text(), frame);
        }
        operands_.clear();
        break;
      // An unreadable token drops the pending operands and any open array, so the next operator
      // sees none of them.
      case Type::Bad:
        operands_.clear();
        arrayDepth = 0;
        break;
      default:
        if (arrayDepth == 0) operands_.push_back({OperandKind::Other, 0, {}});
        break;
    }
    // At most 64 operands are kept on a run of operands with no operator; the oldest goes first,
    // so the last ones an operator reads stay in place.
    if (operands_.size() > 64) operands_.erase(operands_.begin());  // no operator takes more
  }
}

// The number `fromEnd` places before the operator (1 = last), or 0.
double PdfContentRunner::Number(size_t fromEnd) const {
  // Too few operands, a non-number or a non-finite value all read as 0.
  if (fromEnd > operands_.size()) return 0;
  const Operand& o = operands_[operands_.size() - fromEnd];
  return o.kind == OperandKind::Number && std::isfinite(o.number) ? o.number : 0;
}

void PdfContentRunner::Operator(std::string_view op, Frame& frame) {
  auto last = [&](OperandKind kind) -> const Operand* {
    return !operands_.empty() && operands_.back().kind == kind ? &operands_.back() : nullptr;
  };
  // One- and two-character operators become the switch key: the single character, or the first
  // character in the high byte and the second in the low one, as the case labels write it. Longer
  // names fall to default and are ignored.
  switch (op.size() == 1 ? op[0] : op.size() == 2 ? (op[0] << 8 | op[1]) : 0) {
    case 'q':
      // Past maxStateDepth nothing is copied; unsavedPushes_ counts those q operators so their Q
      // operators pop nothing and saved states stay paired with their own q.
      if (saved_.size() < limits_.maxStateDepth) saved_.push_back(state_);
      else ++unsavedPushes_;
      return;
    case 'Q':
      if (unsavedPushes_ > 0) {
        --unsavedPushes_;
      } else if (!saved_.empty()) {
        state_ = saved_.back();
        saved_.pop_back();
      }
      return;
    case ('c' << 8 | 'm'):
      // The operand matrix goes before the current CTM; with fewer than six operands the CTM stays
      // unchanged.
      if (operands_.size() >= 6)
        state_.ctm = PdfMatrix{Number(6), Number(5), Number(4), Number(3), Number(2), Number(1)}.Then(state_.ctm);
      return;
    case ('B' << 8 | 'T'): textMatrix_ = lineMatrix_ = {}; return;
    case ('T' << 8 | 'c'): state_.charSpacing = Number(1); return;
    case ('T' << 8 | 'w'): state_.wordSpacing = Number(1); return;
    // Tz is a percentage: 100 gives a factor of 1.
    case ('T' << 8 | 'z'): state_.scale = Number(1) / 100; return;
    case ('T' << 8 | 'L'): state_.leading = Number(1); return;
    case ('T' << 8 | 's'): state_.rise = Number(1); return;
    case ('T' << 8 | 'f'):
      // Tf needs a name followed by the size; without that the font and size stay as they were.
      if (operands_.size() >= 2 && operands_[operands_.size() - 2].kind == OperandKind::Name) {
        state_.font = FontNamed(operands_[operands_.size() - 2].text, frame);
        state_.size = Number(1);
      }
      return;
    case ('T' << 8 | 'd'): MoveText(Number(2), Number(1)); return;
    case ('T' << 8 | 'D'):
      // The leading becomes the negated y offset, so a later T* repeats the same step.
      state_.leading = -Number(1);
      MoveText(Number(2), Number(1));
      return;
    case ('T' << 8 | 'm'):
      if (operands_.size() >= 6) {
        textMatrix_ = lineMatrix_ = {Number(6), Number(5), Number(4), Number(3), Number(2), Number(1)};
      }
      return;
    case ('T' << 8 | '*'): MoveText(0, -state_.leading); return;
    case ('T' << 8 | 'j'):
      if (auto s = last(OperandKind::String)) ShowString(s->text);
      return;
    case '\'':
      MoveText(0, -state_.leading);
      if (auto s = last(OperandKind::String)) ShowString(s->text);
      return;
    case '"':
      // " takes word spacing, character spacing and the string, in that order; spacing is set only
      // when all three are present.
      if (operands_.size() >= 3) {
        state_.wordSpacing = Number(3);
        state_.charSpacing = Number(2);
      }
      MoveText(0, -state_.leading);
      if (auto s = last(OperandKind::String)) ShowString(s->text);
      return;
    case ('T' << 8 | 'J'):
      // The strings and numbers come from array_, the items of the array just closed.
      if (last(OperandKind::Array)) ShowArray();
      return;
    case ('D' << 8 | 'o'):
      if (auto name = last(OperandKind::Name)) DrawForm(name->text, frame);
      return;
    default: return;
  }
}

// The translation goes before the line matrix, so it is in text space; both matrices then point at
// the new line's start. Example: line matrix at (72,700) and Td 0 -14 give (72,686).
void PdfContentRunner::MoveText(double x, double y) {
  lineMatrix_ = PdfMatrix{1, 0, 0, 1, x, y}.Then(lineMatrix_);
  textMatrix_ = lineMatrix_;
}

// Moves the text position by a TJ number (thousandths of the font size, against
// the writing direction).
void PdfContentRunner::Adjust(double thousandths) {
  // A positive number moves back: 250 at size 12 shifts by -3 text units. Horizontal shifts are
  // scaled by Tz; vertical fonts shift along y unscaled.
  double shift = -thousandths / 1000 * state_.size;
  if (state_.font && state_.font->Vertical()) {
    textMatrix_ = PdfMatrix{1, 0, 0, 1, 0, shift}.Then(textMatrix_);
  } else {
    textMatrix_ = PdfMatrix{1, 0, 0, 1, shift * state_.scale, 0}.Then(textMatrix_);
  }
}

void PdfContentRunner::ShowString(std::string_view bytes) {
  PdfFont* font = state_.font;
  // Without a font or bytes nothing is shown and the text position does not move.
  if (!font || bytes.empty()) return;
  bool vertical = font->Vertical();
  // Within one string only the text position moves, along the first (horizontal) or
  // second (vertical) row of the text-to-device matrix: no product per glyph.
  PdfMatrix m = textMatrix_.Then(state_.ctm);
  double stepX = vertical ? m.c : m.a, stepY = vertical ? m.d : m.b;
  PdfTextLayout::Placement at;
  // Vertical writing runs down, so its direction is the negated text y axis.
  at.dirX = vertical ? -m.c : m.a, at.dirY = vertical ? -m.d : m.b;
  // A degenerate or non-finite matrix falls back to left-to-right so the layout still gets a unit
  // vector.
  double length = std::hypot(at.dirX, at.dirY);
  if (length > 0 && std::isfinite(length)) {
    at.dirX /= length, at.dirY /= length;
  } else {
    at.dirX = 1, at.dirY = 0;
  }
  at.size = std::fabs(state_.size) * std::hypot(m.c, m.d);
  // The rise shifts the start along the text y axis; it changes only the reported positions, never
  // the text matrix.
  double x = state_.rise * m.c + m.e, y = state_.rise * m.d + m.f, moved = 0;
  PdfGlyph glyph;
  for (size_t pos = 0; pos < bytes.size();) {
    pos = font->Next(bytes, pos, glyph);
    double spacing = state_.charSpacing + (glyph.wordSpace ? state_.wordSpacing : 0);
    // Horizontal: (advance × size + Tc + Tw) × Tz, with Tw only for a word-space code; vertical:
    // −advance × size + spacing. Example: advance 0.5, size 12, no spacing, Tz 100 gives 6.
    double step =
        vertical ? -glyph.advance * state_.size + spacing : (glyph.advance * state_.size + spacing) * state_.scale;
    at.startX = x, at.startY = y;
    x += step * stepX, y += step * stepY;
    at.endX = x, at.endY = y;
    moved += step;
    layout_.Glyph(glyph.text, at);
  }
  // The summed step moves the text matrix once for the whole string, in line with the device
  // positions given per glyph.
  textMatrix_ = PdfMatrix{1, 0, 0, 1, vertical ? 0 : moved, vertical ? moved : 0}.Then(textMatrix_);
}

void PdfContentRunner::ShowArray() {
  // The items move into a local for the loop and are handed back after it, so array_ ends as it
  // began.
  std::vector<Operand> items;
  items.swap(array_);
  for (const Operand& item : items) {
    if (item.kind == OperandKind::String) ShowString(item.text);
    else if (item.kind == OperandKind::Number && std::isfinite(item.number)) Adjust(item.number);
  }
  items.swap(array_);
}

PdfFont* PdfContentRunner::FontNamed(const std::string& name, Frame& frame) {
  if (auto it = frame.fonts.find(name); it != frame.fonts.end()) return it->second;
  QPDFObjectHandle dict = Member(Member(frame.resources, "/Font"), ("/" + name).c_str());
  PdfFont* font = nullptr;
  if (dict.isDictionary()) {
    QPDFObjGen id = dict.getObjGen();
    // Indirect font dictionaries are loaded once per document, keyed by object id and shared by
    // every page and form; direct ones have no id and are loaded per frame, owned by directFonts_.
    if (id.isIndirect()) {
      auto& slot = fonts_[id];
      if (!slot) slot = PdfFont::Load(dict, streams_);
      font = slot.get();
    } else {
      directFonts_.push_back(PdfFont::Load(dict, streams_));
      font = directFonts_.back().get();
    }
  }
  frame.fonts[name] = font;
  return font;
}

void PdfContentRunner::DrawForm(const std::string& name, Frame& frame) {
  QPDFObjectHandle form = Member(Member(frame.resources, "/XObject"), ("/" + name).c_str());
  // A form is skipped past the nesting depth or the page and document counts, when it is not a
  // Form, or when it is already being drawn further up, which would otherwise recurse without end.
  if (!form.isStream() || frame.depth + 1 > limits_.maxFormDepth) return;
  if (pageForms_ >= limits_.maxPageForms || formsDrawn_ >= limits_.maxForms) return;
  QPDFObjectHandle dict = form.getDict();
  if (NameOf(dict.getKey("/Subtype")) != "Form") return;  // images carry no text
  QPDFObjGen id = form.getObjGen();
  if (std::find(forms_.begin(), forms_.end(), id) != forms_.end()) return;
  // The counts rise before the stream is read, so an unreadable form still uses up its share.
  ++pageForms_, ++formsDrawn_;
  std::string data;
  if (!streams_.Read(form, data)) return;

  // The caller's text state, matrices and operands are set aside because the nested Run resets and
  // reuses them.
  TextState outer = state_;
  PdfMatrix textMatrix = textMatrix_, lineMatrix = lineMatrix_;
  std::vector<Operand> operands;
  operands.swap(operands_);
  QPDFObjectHandle matrix = dict.getKey("/Matrix");
  if (matrix.isArray() && matrix.getArrayNItems() == 6) {
    double v[6];
    // A missing or non-numeric entry takes the identity matrix's value there (1 for a and d, 0
    // otherwise); the form matrix goes before the CTM.
    for (int i = 0; i < 6; ++i) v[i] = NumberOf(matrix.getArrayItem(i)).value_or(i == 0 || i == 3 ? 1 : 0);
    state_.ctm = PdfMatrix{v[0], v[1], v[2], v[3], v[4], v[5]}.Then(state_.ctm);
  }
  QPDFObjectHandle resources = dict.getKey("/Resources");
  size_t savedDepth = saved_.size(), pushes = unsavedPushes_;
  forms_.push_back(id);
  Run(data, resources.isDictionary() ? resources : frame.resources, frame.depth + 1);
  forms_.pop_back();
  // States the form pushed without popping are dropped and the unsaved-push count is restored, so
  // an unbalanced form leaves no q entries for the page's Q to pop.
  saved_.resize(std::min(saved_.size(), savedDepth));
  unsavedPushes_ = pushes;
  state_ = outer;
  textMatrix_ = textMatrix, lineMatrix_ = lineMatrix;
  operands.swap(operands_);
}

}  // namespace Corvan::Search
