// Text normalisation and tokenisation: the one fold, the character classes, the
// terms a document contributes to the index and the tokens a query word looks up,
// and the loose substring search that verifies phrases in stored text.
//
// Everything here is a pure function of its input and may run on any thread. All
// positions and lengths count UTF-16 units; surrogates are separators.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvan::Search {

constexpr size_t kMaxTermUnits = 32;

bool IsCjk(char16_t unit);
bool IsWordChar(char16_t unit);
inline bool IsAsciiDigit(char16_t u) { return u >= u'0' && u <= u'9'; }
inline bool IsBridgeSpace(char16_t u) { return u == 0x09 || u == 0x0A || u == 0x0D || u == 0x20; }
inline bool IsNumberSeparator(char16_t u) { return u >= 0x2C && u <= 0x2E; }

// Maps every unit by the fold table (ASCII and Latin-1 capitals, Greek and Cyrillic
// lower-cased; no-break and ideographic spaces to a space; full-width ASCII to ASCII).
// The length never changes.
void FoldText(std::u16string& text);
void FoldText(char16_t* units, size_t count);
// The fold of a single unit.
char16_t FoldUnit(char16_t unit);

// Composes the string to NFC if it holds a conjoining Hangul Jamo (U+1100-U+11FF);
// otherwise, or if normalisation fails, leaves it untouched.
void ComposeHangul(std::u16string& text);

// ComposeHangul, then FoldText: how names and query strings are compared.
inline void ComposeAndFold(std::u16string& text) {
  ComposeHangul(text);
  FoldText(text);
}

// A set of distinct terms collected for one document. Inserting an existing term
// neither changes the set nor allocates.
class TermSet {
 public:
  TermSet();
  // True when the term was new.
  bool Insert(std::u16string_view term);
  bool Contains(std::u16string_view term) const;
  size_t size() const { return count_; }
  void Clear();  // keeps the memory for the next document

  // In the order the terms were first inserted.
  template <typename F>
  void ForEach(F&& f) const {
    for (uint32_t i : used_) f(std::u16string_view(arena_.data() + slots_[i].offset, slots_[i].length));
  }
  std::vector<std::u16string> Sorted() const;  // for tests and diagnostics

 private:
  struct Slot {
    uint64_t hash;
    uint32_t offset;
    uint32_t length;  // 0 marks an empty slot
  };
  size_t Find(std::u16string_view term, uint64_t hash) const;
  void Grow();

  std::vector<char16_t> arena_;
  std::vector<uint32_t> used_;  // the filled slots, in insertion order
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// Adds the terms of one text (document side): CJK bigrams with the last unit of each
// run and bridging bigrams across up to four spaces, other words of up to 32 units,
// joined numbers, and identifier parts.
void CollectTerms(std::u16string_view text, TermSet& set);

// Receives the terms of a text one by one, a term as often as the text yields it.
class TermSink {
 public:
  virtual void Term(std::u16string_view term) = 0;

 protected:
  ~TermSink() = default;
};
// The same terms as CollectTerms, handed to `sink` without removing repeats: for a
// caller that removes them itself more cheaply than a TermSet can.
void CollectTerms(std::u16string_view text, TermSink& sink);

// The terms of the identifier parts of the text (unfolded input): camelCase and
// snake_case words split into parts of at least 2 units, folded. An underscore that
// joins a word to CJK text also splits (부동산_report gives "report").
void CollectIdentifierParts(std::u16string_view text, TermSet& set);

struct QueryToken {
  std::string text;  // UTF-8
  bool prefix = false;
  bool operator==(const QueryToken&) const = default;
};

// Tokens of a query word that is already folded and squeezed; sorted by bytes (exact
// before prefix), without duplicates.
std::vector<QueryToken> QueryTokens(std::u16string_view word);

// Prefix tokens of the identifier parts of a query word as typed (not folded); empty
// unless the word splits into at least two parts.
std::vector<QueryToken> IdentifierTokens(std::u16string_view word);

// Drops the whitespace between two CJK units and a single number separator between
// two digits; everything else is copied.
std::u16string SqueezeForMatch(std::u16string_view text);

struct LooseMatch {
  size_t position;
  size_t length;  // text units the match covers
};

// Finds `pattern` in `text` from `from`, letting the text hold whitespace between CJK
// units and number separators between digits where the squeezed pattern has none.
std::optional<LooseMatch> FindLoose(std::u16string_view text, std::u16string_view pattern, size_t from = 0);

// FindLoose for a pattern that already went through SqueezeForMatch, for callers
// that look for the same pattern many times.
std::optional<LooseMatch> FindLooseSqueezed(std::u16string_view text, std::u16string_view squeezed, size_t from = 0);

// Plain substring search (vectorised where possible); npos when absent.
size_t FindUnits(std::u16string_view text, std::u16string_view pattern, size_t from = 0);

namespace Scalar {
void FoldText(char16_t* units, size_t count);
size_t FindUnits(std::u16string_view text, std::u16string_view pattern, size_t from);
}  // namespace Scalar

}  // namespace Corvan::Search
