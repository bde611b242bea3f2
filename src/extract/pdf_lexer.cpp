/*
 * Reads content-stream tokens in place. Next skips white space and "%" comments, then dispatches
 * on the first byte to a reader for strings, hex strings, names, brackets or regular tokens. Each
 * reader advances pos_ past its token and sets text_. Plain tokens are views into data_, while
 * escaped strings and names decode into the single decoded_ buffer, which the next such token
 * overwrites. The caller must call SkipInlineImage after ID, since the lexer does not track
 * operators.
 */
#include "extract/pdf_lexer.h"

namespace Corvan::Search {
namespace {

// Character classes of PDF syntax: white space and delimiters end regular tokens.
constexpr uint8_t kSpace = 1, kDelimiter = 2;
// Builds the class table at compile time; class 0 means regular, and NUL counts as white space.
constexpr auto kClasses = [] {
  struct Table {
    uint8_t c[256] = {};
  } t;
  for (unsigned char s : {0, 9, 10, 12, 13, 32}) t.c[s] = kSpace;
  for (unsigned char d : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) t.c[d] = kDelimiter;
  return t;
}();

bool IsSpace(char c) { return kClasses.c[uint8_t(c)] == kSpace; }
bool IsRegular(char c) { return kClasses.c[uint8_t(c)] == 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A comment runs to the end of its line, and the loop then skips the white space that follows it.
PdfLexer::Type PdfLexer::Next() {
  for (;;) {
    while (pos_ < data_.size() && IsSpace(data_[pos_])) ++pos_;
    if (pos_ >= data_.size()) return Type::End;
    if (data_[pos_] != '%') break;
    while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
  }
  char c = data_[pos_];
  switch (c) {
    case '(': return LiteralString();
    case '<':
      if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '<') {
        pos_ += 2;
        return Type::DictOpen;
      }
      return HexString();
    // A lone ">" consumes one byte and is Bad.
    case '>':
      ++pos_;
      if (pos_ < data_.size() && data_[pos_] == '>') {
        ++pos_;
        return Type::DictClose;
      }
      return Type::Bad;
    case '[': ++pos_; return Type::ArrayOpen;
    case ']': ++pos_; return Type::ArrayClose;
    case '/': return Name();
    // Stray closers and braces consume one byte and come back as Bad, so the caller can move on.
    case ')':
    case '{':
    case '}': ++pos_; return Type::Bad;
    default: break;
  }
  // The kind is chosen by the first byte alone, so "1a" reads as a number whose text is "1a".
  bool number = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  return Regular(number ? Type::Number : Type::Word);
}

PdfLexer::Type PdfLexer::Regular(Type type) {
  size_t start = pos_;
  while (pos_ < data_.size() && IsRegular(data_[pos_])) ++pos_;
  text_ = data_.substr(start, pos_ - start);
  return type;
}

PdfLexer::Type PdfLexer::LiteralString() {
  decoded_.clear();
  // Unescaped nested parentheses are counted and kept in the text; an unterminated string runs to
  // the end of the data.
  int depth = 0;
  for (++pos_; pos_ < data_.size(); ++pos_) {
    char c = data_[pos_];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth-- == 0) {
        ++pos_;
        break;
      }
    } else if (c == '\r') {  // an end of line in a string reads as LF
      if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
      c = '\n';
    } else if (c == '\\' && pos_ + 1 < data_.size()) {
      c = data_[++pos_];
      switch (c) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case '\r':  // a backslash before an end of line joins the lines
          if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
          continue;
        case '\n': continue;
        default:
          // Takes up to three octal digits and masks overflow to a byte; for example, \101 gives
          // 'A', and \7x gives 7 followed by 'x'.
          if (c >= '0' && c <= '7') {
            int value = c - '0';
            for (int i = 0; i < 2 && pos_ + 1 < data_.size() && data_[pos_ + 1] >= '0' && data_[pos_ + 1] <= '7'; ++i) {
              value = value * 8 + (data_[++pos_] - '0');
            }
            c = char(value & 0xFF);
          }
          break;  // any other escaped character stands for itself
      }
    }
    decoded_.push_back(c);
  }
  text_ = decoded_;
  return Type::String;
}

PdfLexer::Type PdfLexer::HexString() {
  decoded_.clear();
  int high = -1;
  for (++pos_; pos_ < data_.size(); ++pos_) {
    char c = data_[pos_];
    if (c == '>') {
      ++pos_;
      break;
    }
    int v = HexValue(c);
    if (v < 0) continue;  // white space, and stray characters are passed over
    if (high < 0) {
      high = v;
    } else {
      decoded_.push_back(char(high << 4 | v));
      high = -1;
    }
  }
  // For example, "<6>" gives 0x60. An unterminated hex string reads to the end of the data.
  if (high >= 0) decoded_.push_back(char(high << 4));  // an odd last digit is followed by 0
  text_ = decoded_;
  return Type::String;
}

PdfLexer::Type PdfLexer::Name() {
  size_t start = ++pos_;
  while (pos_ < data_.size() && IsRegular(data_[pos_])) ++pos_;
  std::string_view raw = data_.substr(start, pos_ - start);
  if (raw.find('#') == raw.npos) {
    text_ = raw;
    return Type::Name;
  }
  decoded_.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    int h, l;
    // "#" needs two hex digits after it; otherwise it is kept literally, so "/#zz" stays "#zz".
    if (raw[i] == '#' && i + 2 < raw.size() && (h = HexValue(raw[i + 1])) >= 0 && (l = HexValue(raw[i + 2])) >= 0) {
      decoded_.push_back(char(h << 4 | l));
      i += 2;
    } else {
      decoded_.push_back(raw[i]);
    }
  }
  text_ = decoded_;
  return Type::Name;
}

void PdfLexer::SkipInlineImage() {
  // The data starts after one white-space character and ends at an EI that stands
  // alone between white space (or the end).
  if (pos_ < data_.size() && IsSpace(data_[pos_])) ++pos_;
  // EI must have white space before it and a non-regular byte or the end after it; "EI\xFF" and
  // "EIx" are passed over. With no match, everything left is skipped.
  for (size_t at = data_.find("EI", pos_); at != data_.npos; at = data_.find("EI", at + 1)) {
    bool before = at > 0 && IsSpace(data_[at - 1]);
    bool after = at + 2 >= data_.size() || !IsRegular(data_[at + 2]);
    if (before && after) {
      pos_ = at + 2;
      return;
    }
  }
  pos_ = data_.size();
}

}  // namespace Corvan::Search
