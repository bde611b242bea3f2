#include <cstdlib>
#include <cstring>

#include "app/messages.h"
#include "base/utf.h"

namespace Corvan::Search::App {

std::optional<std::u16string> ReadLanguageVariable() {
  const char* value = std::getenv("CORVAN_SEARCH_LANG");
  if (!value) return std::nullopt;
  // The same 8-character limit as on Windows.
  if (std::strlen(value) >= 8) return std::u16string();
  return Utf8ToUtf16(value);
}

// There is no user interface here to follow; English (United States).
uint16_t UserUiLanguageId() { return 0x0409; }

}  // namespace Corvan::Search::App
