// Access-key mnemonics in control texts ("&Undo", "Select &All").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Corvan::Widget {

struct Mnemonic {
  std::u16string text;  // what is displayed: markers removed, "&&" shown as "&"
  char16_t key = 0;     // upper-cased access key, 0 for none
  int32_t index = -1;   // the key's index in `text`, -1 for none
};

// One '&' marks the next character as the access key and is removed; "&&" gives a
// literal '&'. Only the first marked character counts; a marked whitespace or
// surrogate unit is shown but is not a key.
Mnemonic ParseMnemonic(std::u16string_view text);

// The upper-case form of a UTF-16 unit for matching access keys: Latin,
// Greek, Cyrillic and full-width Latin letters; other units are returned as they are.
char16_t UpperCaseKey(char16_t unit);

}  // namespace Corvan::Widget
