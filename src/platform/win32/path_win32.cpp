/*
 * Makes a path absolute with GetFullPathNameW, growing the buffer to the returned size when it is
 * too small, and falls back to NormalizePath when the call fails.
 */
#include <windows.h>

#include <string>

#include "platform/path.h"

namespace Corvan::Platform {

std::u16string AbsolutePath(std::u16string_view path) {
  std::wstring in(path.begin(), path.end());
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFullPathNameW(in.c_str(), DWORD(out.size()), out.data(), nullptr);
    if (n == 0) return NormalizePath(path, PathStyle::Windows);
    if (n < out.size()) return std::u16string(out.begin(), out.begin() + n);
    out.resize(n);
  }
}

}  // namespace Corvan::Platform
