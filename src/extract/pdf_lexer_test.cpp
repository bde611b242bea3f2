// The content-stream lexer on the token forms of PDF syntax, including the unusual
// ones: escapes, nested parentheses, odd hex digits, name escapes, comments and
// inline image data that must not be read as operators.
#include "extract/pdf_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvan::Search {
namespace {

// Each token as "type:text" (type letters: n s / [ ] < > w ! for number, string,
// name, brackets, word and bad).
std::vector<std::string> Tokens(std::string_view data) {
  using Type = PdfLexer::Type;
  std::vector<std::string> out;
  PdfLexer lexer(data);
  for (Type t; (t = lexer.Next()) != Type::End;) {
    const char* tag = "";
    switch (t) {
      case Type::Number: tag = "n:"; break;
      case Type::String: tag = "s:"; break;
      case Type::Name: tag = "/"; break;
      case Type::ArrayOpen: tag = "["; break;
      case Type::ArrayClose: tag = "]"; break;
      case Type::DictOpen: tag = "<<"; break;
      case Type::DictClose: tag = ">>"; break;
      case Type::Word: tag = "w:"; break;
      case Type::Bad: tag = "!"; break;
      case Type::End: break;
    }
    bool text = t == Type::Number || t == Type::String || t == Type::Name || t == Type::Word;
    out.push_back(tag + (text ? std::string(lexer.Text()) : std::string()));
    if (t == Type::Word && lexer.Text() == "ID") lexer.SkipInlineImage();
  }
  return out;
}

using V = std::vector<std::string>;

TEST(PdfLexer, TokenForms) {
  struct Case {
    std::string in;
    V out;
  } cases[] = {
      {"BT /F1 12 Tf -3.5 +.5 Td ET", {"w:BT", "/F1", "n:12", "w:Tf", "n:-3.5", "n:+.5", "w:Td", "w:ET"}},
      {"(a\\(b\\)c (nested) \\\\ \\101\\7x\\q)",
       {"s:a(b)c (nested) \\ A\ax"
        "q"}},
      {"(line\\\r\njoined\r\nend)", {"s:linejoined\nend"}},
      {"<48 65 6c6C 6>", {"s:Hel\x6c\x60"}},
      {"/A#42C /#zz /", {"/ABC", "/#zz", "/"}},
      {"[(a) -120 (b)] TJ % a comment (not a string)\nT*", {"[", "s:a", "n:-120", "s:b", "]", "w:TJ", "w:T*"}},
      {"<< /MCID 3 >> BDC", {"<<", "/MCID", "n:3", ">>", "w:BDC"}},
      {"BI /W 2 ID \x01 EI\xFF EIx EI\nQ", {"w:BI", "/W", "n:2", "w:ID", "w:Q"}},
      {") > { (open", {"!", "!", "!", "s:open"}},
      {"<41", {"s:A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace Corvan::Search
