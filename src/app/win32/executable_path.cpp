#include "app/win32/executable_path.h"

#include <windows.h>

namespace Corvan::Search::App {

std::u16string ExecutablePath() {
  wchar_t buffer[1040];
  DWORD n = GetModuleFileNameW(nullptr, buffer, 1040);
  // A path cut at the buffer's end would register a program that does not exist.
  if (n == 0 || n >= 1040) return {};
  return std::u16string(buffer, buffer + n);
}

}  // namespace Corvan::Search::App
