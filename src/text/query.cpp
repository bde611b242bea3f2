/*
 * Parses a search-box line in two passes. SplitItems cuts the line into trimmed items at unquoted
 * tabs, spaces and ideographic spaces and at every quote mark. ParseQuery then turns the item
 * sequence into OR groups and exclusions. HighlightWords folds the group strings and removes
 * duplicates.
 */
#include "text/query.h"

#include <algorithm>

#include "text/terms.h"

namespace Corvan::Search {
namespace {

struct Item {
  std::u16string text;
  // quoted is true for text between quote marks; negatedPhrase is true when a lone minus came just
  // before the opening quote.
  bool quoted = false;
  bool negatedPhrase = false;
};

bool IsQuote(char16_t u) { return u == 0x22 || u == 0x201C || u == 0x201D; }

std::vector<Item> SplitItems(std::u16string_view line) {
  std::vector<Item> items;
  std::u16string buffer;
  bool inQuotes = false, negate = false;
  // Trims only spaces, since tabs inside quotes have already become spaces, and drops blank items.
  // An item is tagged with the quote state at the moment it is emitted.
  auto emit = [&] {
    size_t b = buffer.find_first_not_of(u' ');
    if (b != std::u16string::npos) {
      size_t e = buffer.find_last_not_of(u' ');
      Item item{buffer.substr(b, e - b + 1), inQuotes, inQuotes && negate};
      ComposeHangul(item.text);
      items.push_back(std::move(item));
    }
    buffer.clear();
  };
  for (char16_t u : line) {
    if (IsQuote(u)) {
      // The minus counts only when it is alone in the buffer, so x-"y z" keeps x- as a word.
      if (!inQuotes && buffer == u"-") {
        buffer.clear();
        negate = true;
      }
      emit();
      // A closing quote ends the negation, so it covers at most one phrase.
      if (inQuotes) negate = false;
      inQuotes = !inQuotes;
    } else if (!inQuotes && (u == 0x09 || u == 0x20 || u == 0x3000)) {
      emit();
    } else {
      buffer.push_back(u == 0x09 ? u' ' : u);
    }
  }
  emit();
  return items;
}

}  // namespace

ParsedQuery ParseQuery(std::u16string_view line) {
  ParsedQuery query;
  std::vector<Item> items = SplitItems(line);
  bool orPending = false;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.negatedPhrase) {
      query.excluded.push_back(item.text);
      orPending = false;
    } else if (!item.quoted && item.text == u"OR" && !query.groups.empty() && i + 1 < items.size()) {
      orPending = true;
    } else if (!item.quoted && item.text.size() >= 2 && item.text[0] == u'-' && !IsAsciiDigit(item.text[1])) {
      query.excluded.push_back(item.text.substr(1));
      orPending = false;
    } else {
      if (orPending) {
        query.groups.back().push_back(item.text);
      } else {
        query.groups.push_back({item.text});
      }
      orPending = false;
    }
  }
  return query;
}

std::vector<std::u16string> HighlightWords(const ParsedQuery& query) {
  std::vector<std::u16string> words;
  for (const auto& group : query.groups) {
    for (std::u16string s : group) {
      FoldText(s);
      // The linear search keeps first-appearance order, which is what the header promises.
      if (std::find(words.begin(), words.end(), s) == words.end()) words.push_back(std::move(s));
    }
  }
  return words;
}

std::vector<std::u16string> HighlightWords(std::u16string_view line) { return HighlightWords(ParseQuery(line)); }

}  // namespace Corvan::Search
