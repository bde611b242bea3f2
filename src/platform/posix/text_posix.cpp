// Text services on POSIX systems: ICU for case tables and code pages; the ANSI code
// page follows the locale.
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/text_internal.h"

namespace Corvan::Platform {
namespace {

// Maps every UTF-16 unit through an ICU case function into a 65536-entry table. Surrogate units,
// and mappings that land outside the BMP, keep the unit itself, so each entry is exactly one unit.
std::unique_ptr<char16_t[]> BuildTable(UChar32 (*map)(UChar32)) {
  auto table = std::make_unique<char16_t[]>(65536);
  for (uint32_t u = 0; u < 65536; ++u) {
    UChar32 m = (u >= 0xD800 && u <= 0xDFFF) ? UChar32(u) : map(UChar32(u));
    table[u] = m <= 0xFFFF ? char16_t(m) : char16_t(u);
  }
  return table;
}

}  // namespace

const char16_t* UpperCaseTable() {
  // Function-local static: built on first call, initialised once even under concurrent callers by
  // C++ rules, and kept for the process lifetime.
  static const auto table = BuildTable(u_toupper);
  return table.get();
}

const char16_t* LowerCaseTable() {
  static const auto table = BuildTable(u_tolower);
  return table.get();
}

// Compares unit by unit after upper-casing each unit through the table; with an equal prefix the
// shorter string is first, e.g. "abc" against "ABCD" gives -1.
int CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) {
  const char16_t* upper = UpperCaseTable();
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = upper[a[i]], y = upper[b[i]];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

uint32_t AnsiCodePage() {
  // The first non-empty variable among LC_ALL, LC_CTYPE and LANG decides the code page. It is read
  // once and cached, so later changes to the environment have no effect.
  static const uint32_t cp = [] {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) return AnsiCodePageForLocale(v);
    }
    return kCodePageWindows1252;
  }();
  return cp;
}

// UTF-8 and 1252 go through the shared converters; any other page tries ICU's "windows-N"
// converter name first, then "cpN".
bool MultiByteToUtf16(uint32_t codePage, Bytes in, std::u16string& out) {
  if (Detail::ConvertSimpleCodePage(codePage, in, out)) return true;
  UErrorCode status = U_ZERO_ERROR;
  std::string name = "windows-" + std::to_string(codePage);
  UConverter* conv = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    name = "cp" + std::to_string(codePage);
    conv = ucnv_open(name.c_str(), &status);
  }
  if (U_FAILURE(status)) return false;
  std::unique_ptr<UConverter, void (*)(UConverter*)> guard(conv, ucnv_close);
  // Empty input succeeds only after a converter has opened, so an unavailable page still reports
  // false.
  if (in.empty()) return true;
  size_t start = out.size();
  // Reserves two units per input byte plus 16; on failure the appended area is trimmed back,
  // leaving out as it was.
  out.resize(start + in.size() * 2 + 16);
  int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data() + start), int32_t(out.size() - start),
                            reinterpret_cast<const char*>(in.data()), int32_t(in.size()), &status);
  if (U_FAILURE(status) || n <= 0) {
    out.resize(start);
    return false;
  }
  out.resize(start + size_t(n));
  return true;
}

}  // namespace Corvan::Platform
