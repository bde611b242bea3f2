// The application's message table: every text it shows, in Korean, English and
// Japanese, addressed by Str. The table is data (messages.tsv beside this file);
// the build turns it into the enumeration and the rows, and the compiler checks
// that every row carries the same placeholders in all three languages.
//
// The language is chosen once per process, on the first call that needs it, and
// kept; the functions may be called from any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Corvan::Search::App {

#include "app/message_ids.inc"

// Doubles as the table's column.
enum class Language : uint8_t { Korean = 0, English = 1, Japanese = 2 };

// The process's language: CORVAN_SEARCH_LANG ("ko", "ja", anything else English),
// else the user's UI language.
Language CurrentLanguage();

// The NUL-terminated text of `id`, in static storage.
const char16_t* Text(Str id);
const char16_t* Text(Str id, Language language);

// The text of `id` with each "%s" replaced, left to right, by the next argument; a
// "%s" left without argument stays as it is. Arguments are never interpreted.
std::u16string Format(Str id, std::initializer_list<std::u16string_view> args);
std::u16string FormatText(std::u16string_view text, std::span<const std::u16string_view> args);

// Decimal digits with "," between groups of three, in every language: 1,234,567.
std::u16string GroupDigits(uint64_t number);

// How the language is chosen. `variable` is CORVAN_SEARCH_LANG as read (nullopt
// when unset; a value too long for its 8-character buffer reads as empty);
// `userUiLanguage` is the user's UI language as a Windows LANGID.
Language ChooseLanguage(const std::optional<std::u16string>& variable, uint16_t userUiLanguage);

// The system's inputs to that choice (Windows or POSIX implementation).
std::optional<std::u16string> ReadLanguageVariable();
uint16_t UserUiLanguageId();

}  // namespace Corvan::Search::App
