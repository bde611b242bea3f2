// Query side: the tokens a query word looks up, and the loose substring search that
// verifies phrases in stored text.
#include "text/terms.h"

#include <algorithm>

#include "base/utf.h"
#include "text/text_tables.h"

namespace Corvan::Search {

using namespace TextTables;

namespace {
// Orders by text, putting the exact token before the prefix token of the same text. unique then
// drops only tokens equal in both fields, so one text can stay once as exact and once as prefix.
void SortTokens(std::vector<QueryToken>& tokens) {
  std::sort(tokens.begin(), tokens.end(), [](const QueryToken& a, const QueryToken& b) {
    return a.text != b.text ? a.text < b.text : (!a.prefix && b.prefix);
  });
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
}
}  // namespace

std::vector<QueryToken> QueryTokens(std::u16string_view word) {
  const Tables& t = T();
  std::vector<QueryToken> tokens;
  size_t n = word.size(), p = 0;
  while (p < n) {
    char16_t u = word[p];
    if (Cjk(t, u)) {
      size_t e = p + 1;
      while (e < n && Cjk(t, word[e])) ++e;
      // A lone CJK unit becomes a prefix token. Longer runs give overlapping exact bigrams: a run
      // of 3 units ABC gives AB and BC.
      if (e - p == 1) {
        tokens.push_back({Utf16ToUtf8(word.substr(p, 1)), true});
      } else {
        for (size_t s = p; s + 2 <= e; ++s) tokens.push_back({Utf16ToUtf8(word.substr(s, 2)), false});
      }
      p = e;
    } else if (Word(t, u)) {
      size_t e = p + 1;
      while (e < n && Word(t, word[e]) && !Cjk(t, word[e])) ++e;
      tokens.push_back({Utf16ToUtf8(word.substr(p, std::min(e - p, kMaxTermUnits))), true});
      p = e;
    } else {
      // Units that are neither CJK nor word characters only separate tokens.
      ++p;
    }
  }
  SortTokens(tokens);
  return tokens;
}

std::vector<QueryToken> IdentifierTokens(std::u16string_view word) {
  std::vector<QueryToken> tokens;
  size_t parts = 0;
  ForEachWordRun(word, [&](size_t b, size_t e) {
    SplitRun(word, b, e, 0, [&](size_t pb, size_t pe) {
      // Parts shorter than 2 units still count here, even though they give no token.
      ++parts;
      if (pe - pb < 2) return;
      std::u16string part(word.substr(pb, std::min(pe - pb, kMaxTermUnits)));
      FoldText(part);
      tokens.push_back({Utf16ToUtf8(part), true});
    });
  });
  // A word that splits into fewer than two parts gives no identifier tokens at all.
  if (parts < 2) tokens.clear();
  SortTokens(tokens);
  return tokens;
}

std::u16string SqueezeForMatch(std::u16string_view text) {
  const Tables& t = T();
  std::u16string out;
  out.reserve(text.size());
  size_t n = text.size(), i = 0;
  while (i < n) {
    char16_t c = text[i];
    // Only a run that follows some output can be dropped, so leading spaces and separators are
    // copied.
    if (!out.empty() && (IsBridgeSpace(c) || IsNumberSeparator(c))) {
      size_t j = i;
      bool allSpace = true;
      for (; j < n && (IsBridgeSpace(text[j]) || IsNumberSeparator(text[j])); ++j) {
        if (!IsBridgeSpace(text[j])) allSpace = false;
      }
      // A run at the very end has no unit after it and is copied.
      if (j < n) {
        char16_t last = out.back(), d = text[j];
        bool cjkGap = allSpace && Cjk(t, last) && Cjk(t, d);
        // A CJK gap may be any number of spaces but only spaces. A number gap must be exactly one
        // separator. So 1,000 becomes 1000, while 1,,0 and 1, 0 stay as they are.
        bool numberGap = IsAsciiDigit(last) && IsAsciiDigit(d) && j - i == 1 && IsNumberSeparator(c);
        if (cjkGap || numberGap) {
          i = j;
          continue;
        }
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

std::optional<LooseMatch> FindLoose(std::u16string_view text, std::u16string_view pattern, size_t from) {
  return FindLooseSqueezed(text, SqueezeForMatch(pattern), from);
}

std::optional<LooseMatch> FindLooseSqueezed(std::u16string_view text, std::u16string_view q, size_t from) {
  const Tables& t = T();
  const size_t m = q.size(), n = text.size();
  if (m == 0) return std::nullopt;
  bool tolerant = false;
  // Gaps can only occur inside adjacent CJK pairs or adjacent digits of the pattern. Without such
  // a pair, a plain search gives the same result.
  for (size_t k = 1; k < m && !tolerant; ++k) {
    tolerant = (Cjk(t, q[k - 1]) && Cjk(t, q[k])) || (IsAsciiDigit(q[k - 1]) && IsAsciiDigit(q[k]));
  }
  if (!tolerant) {
    size_t pos = FindUnits(text, q, from);
    if (pos == std::u16string_view::npos) return std::nullopt;
    return LooseMatch{pos, m};
  }
  // Candidates are found by the first unit alone; each one is then walked unit by unit.
  const char16_t head[1] = {q[0]};
  for (size_t start = from;;) {
    size_t pos = FindUnits(text, std::u16string_view(head, 1), start);
    if (pos == std::u16string_view::npos) return std::nullopt;
    size_t j = pos + 1;
    bool matched = true;
    for (size_t k = 1; k < m && matched; ++k) {
      char16_t expected = q[k], prev = q[k - 1];
      if (j < n && text[j] == expected) {
        ++j;
      } else if (Cjk(t, prev) && Cjk(t, expected)) {
        size_t skip = 0;
        while (skip < 4 && j + skip < n && IsBridgeSpace(text[j + skip])) ++skip;
        matched = skip > 0 && j + skip < n && text[j + skip] == expected;
        j += skip + 1;
      } else if (IsAsciiDigit(prev) && IsAsciiDigit(expected) && j + 1 < n && IsNumberSeparator(text[j]) &&
                 text[j + 1] == expected) {
        j += 2;
      } else {
        matched = false;
      }
    }
    // The length counts the skipped units: pattern 1000 on text 1,000 walks j to 5, so the length
    // is 5.
    if (matched) return LooseMatch{pos, j - pos};
    // On a failed walk, the search moves to the next occurrence of the first unit.
    start = pos + 1;
  }
}

}  // namespace Corvan::Search
