/*
 * Looks up translated texts by message id and language column, picks the process language, fills
 * "%s" placeholders and groups digits. The table comes from an included file. At compile time, its
 * row count and per-row placeholder counts are checked, so a mismatched translation fails the
 * build.
 */
#include "app/messages.h"

#include <algorithm>

namespace Corvan::Search::App {

namespace {

constexpr int kLanguageCount = 3;

constexpr const char16_t* kTable[][kLanguageCount] = {
#include "app/message_texts.inc"
};

// Steps past the 's' after a match, so "%s%s" counts 2. With "%%s" the first '%' fails and the
// second matches, giving 1. FormatText scans the same way, so both agree.
constexpr int CountPlaceholders(const char16_t* text) {
  int count = 0;
  for (; *text; ++text) {
    if (text[0] == u'%' && text[1] == u's') {
      ++count;
      ++text;
    }
  }
  return count;
}

// Only counts are compared, so a row whose languages order their placeholders differently still
// passes.
constexpr bool PlaceholdersAgree() {
  for (const auto& row : kTable) {
    int english = CountPlaceholders(row[int(Language::English)]);
    if (CountPlaceholders(row[int(Language::Korean)]) != english) return false;
    if (CountPlaceholders(row[int(Language::Japanese)]) != english) return false;
  }
  return true;
}

static_assert(std::size(kTable) == size_t(kStrCount), "one row per message id");
static_assert(PlaceholdersAgree(), "a message has different \"%s\" placeholders in its languages");

constexpr uint16_t kPrimaryKorean = 0x12;
constexpr uint16_t kPrimaryJapanese = 0x11;

}  // namespace

Language ChooseLanguage(const std::optional<std::u16string>& variable, uint16_t userUiLanguage) {
  if (variable) {
    if (*variable == u"ko") return Language::Korean;
    if (*variable == u"ja") return Language::Japanese;
    return Language::English;
  }
  // The mask keeps the primary language in the low ten bits, so sublanguage bits are ignored. For
  // example, 0x0412 masks to 0x12 (Korean), and 0x0804 masks to 0x04 (English).
  switch (userUiLanguage & 0x3FF) {
    case kPrimaryKorean: return Language::Korean;
    case kPrimaryJapanese: return Language::Japanese;
    default: return Language::English;
  }
}

Language CurrentLanguage() {
  // A function-local static is initialised once even with concurrent first callers, so the
  // variable and UI language are read once per process.
  static const Language language = ChooseLanguage(ReadLanguageVariable(), UserUiLanguageId());
  return language;
}

const char16_t* Text(Str id, Language language) { return kTable[size_t(id)][size_t(language)]; }

const char16_t* Text(Str id) { return Text(id, CurrentLanguage()); }

std::u16string FormatText(std::u16string_view text, std::span<const std::u16string_view> args) {
  std::u16string out;
  out.reserve(text.size());
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A placeholder with no argument left, a lone trailing '%' and any other "%x" are copied as
    // they stand. Surplus arguments are ignored.
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's' && next < args.size()) {
      out += args[next++];
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::u16string Format(Str id, std::initializer_list<std::u16string_view> args) {
  return FormatText(Text(id), std::span(args.begin(), args.size()));
}

std::u16string GroupDigits(uint64_t number) {
  std::u16string digits;
  int inGroup = 0;
  // Digits are emitted from the least significant end, with a comma before every fourth, and then
  // reversed. For 1234567 the string is built as "765,432,1" and becomes "1,234,567". The do-while
  // gives "0" for zero.
  do {
    if (inGroup == 3) {
      digits.push_back(u',');
      inGroup = 0;
    }
    digits.push_back(char16_t(u'0' + number % 10));
    number /= 10;
    ++inGroup;
  } while (number != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace Corvan::Search::App
