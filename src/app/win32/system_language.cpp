#include <windows.h>

#include "app/messages.h"

namespace Corvan::Search::App {

std::optional<std::u16string> ReadLanguageVariable() {
  wchar_t buffer[8] = {};
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableW(L"CORVAN_SEARCH_LANG", buffer, 8);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::u16string();
  }
  // A value that does not fit the buffer is present but read as nothing.
  if (n >= 8) return std::u16string();
  return std::u16string(buffer, buffer + n);
}

uint16_t UserUiLanguageId() { return GetUserDefaultUILanguage(); }

}  // namespace Corvan::Search::App
