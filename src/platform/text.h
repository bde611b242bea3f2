// Text services: the character classes, normalisation, case mapping and code-page
// conversions the engine needs from the operating system.
//
// What decides index terms (NFC and the letter-or-digit test, and the lower-casing
// used by the search fold) comes from ICU on every system, so that an index built on
// one system holds the same terms as one built on another. Case tables for paths and
// code-page conversions follow the host: the Windows calls on Windows, ICU elsewhere.
// Every function is thread-safe; tables are built once on first use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace Corvan::Platform {

// Unicode Normalization Form C. False (and `out` untouched) if normalisation fails.
bool NormalizeNfc(std::u16string_view in, std::u16string& out);

// Letter or decimal digit (Unicode Alphabetic or Nd). Surrogates are neither.
bool IsAlphaNumeric(char16_t unit);

// Simple (one unit to one unit) lower-case mapping by the Unicode character data.
char16_t SimpleLowerCase(char16_t unit);

// 65536-entry tables: the system's upper-case mapping of every unit for the
// invariant locale, and its lower-case mapping. Built once; never freed.
const char16_t* UpperCaseTable();
const char16_t* LowerCaseTable();

// Ordinal comparison of upper-cased units: <0, 0 or >0.
int CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b);

// Code pages by their Windows numbers.
constexpr uint32_t kCodePageUtf8 = 65001;
constexpr uint32_t kCodePageWindows1252 = 1252;
constexpr uint32_t kCodePageKorean = 949;
constexpr uint32_t kCodePageJapanese = 932;

// The ANSI code page: the system's on Windows; elsewhere chosen by the locale
// (Korean 949, Japanese 932, else 1252).
uint32_t AnsiCodePage();
uint32_t AnsiCodePageForLocale(std::string_view localeName);

// Converts bytes in `codePage` and appends the UTF-16 to `out`. Invalid sequences
// become U+FFFD (or the system's replacement); false only when the code page is not
// available or the conversion itself fails.
bool MultiByteToUtf16(uint32_t codePage, Bytes in, std::u16string& out);

}  // namespace Corvan::Platform
