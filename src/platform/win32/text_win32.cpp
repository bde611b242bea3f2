// Text services on Windows: the system's case tables, ordinal comparison and code
// pages.
#include <windows.h>

#include <memory>

#include "platform/text.h"
#include "platform/text_internal.h"

namespace Corvan::Platform {
namespace {

// Maps all 65536 code units through invariant-locale uppercasing in a single call. If the call
// does not return exactly 65536 units, only ASCII a-z are uppercased.
std::unique_ptr<char16_t[]> BuildUpperTable() {
  auto all = std::make_unique<wchar_t[]>(65536);
  auto table = std::make_unique<char16_t[]>(65536);
  for (uint32_t u = 0; u < 65536; ++u) all[u] = wchar_t(u);
  int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, all.get(), 65536,
                        reinterpret_cast<wchar_t*>(table.get()), 65536, nullptr, nullptr, 0);
  if (n != 65536) {
    for (uint32_t u = 0; u < 65536; ++u) table[u] = char16_t(u >= 'a' && u <= 'z' ? u - 32 : u);
  }
  return table;
}

// CharLowerBuffW lowercases the identity table in place, unit by unit.
std::unique_ptr<char16_t[]> BuildLowerTable() {
  auto table = std::make_unique<char16_t[]>(65536);
  for (uint32_t u = 0; u < 65536; ++u) table[u] = char16_t(u);
  CharLowerBuffW(reinterpret_cast<wchar_t*>(table.get()), 65536);
  return table;
}

}  // namespace

const char16_t* UpperCaseTable() {
  // The function-local static is built on the first call, and C++ makes that initialization happen
  // once even across threads.
  static const auto table = BuildUpperTable();
  return table.get();
}

const char16_t* LowerCaseTable() {
  static const auto table = BuildLowerTable();
  return table.get();
}

int CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) {
  int r = CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), int(a.size()),
                               reinterpret_cast<const wchar_t*>(b.data()), int(b.size()), TRUE);
  // Any other return value, including 0 on failure, is reported as equal.
  return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

uint32_t AnsiCodePage() { return GetACP(); }

bool MultiByteToUtf16(uint32_t codePage, Bytes in, std::u16string& out) {
  if (Detail::ConvertSimpleCodePage(codePage, in, out)) return true;
  if (in.empty()) return true;
  // MultiByteToWideChar takes an int length, so larger input is refused.
  if (in.size() > 0x7FFFFFFF) return false;
  const char* src = reinterpret_cast<const char*>(in.data());
  // A first call with a null buffer returns the number of units needed.
  int need = MultiByteToWideChar(codePage, 0, src, int(in.size()), nullptr, 0);
  if (need <= 0) return false;
  // The result is appended after whatever `out` already holds, and on failure `out` is cut back to
  // that length.
  size_t start = out.size();
  out.resize(start + size_t(need));
  int n = MultiByteToWideChar(codePage, 0, src, int(in.size()), reinterpret_cast<wchar_t*>(out.data() + start), need);
  if (n <= 0) {
    out.resize(start);
    return false;
  }
  out.resize(start + size_t(n));
  return true;
}

}  // namespace Corvan::Platform
