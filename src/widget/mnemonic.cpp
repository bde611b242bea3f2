/*
 * Removes access-key markers from control texts and records the marked key in upper-case form so
 * it can be matched against typed keys. ParseMnemonic copies the text one unit at a time and
 * passes the first marked unit through UpperCaseKey. IsWhiteSpace keeps blank units from becoming
 * keys.
 */
#include "widget/mnemonic.h"

#include "base/utf.h"

namespace Corvan::Widget {

namespace {

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

char16_t UpperCaseKey(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 letters
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capital/small as even/odd, shifted in 0x139-0x148 and 0x179-0x17E.
    bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // In the shifted blocks the capital is odd, so an even small unit drops by one. Elsewhere the
    // small unit is odd, so 0x101 gives 0x100.
    if (oddPairs) return (c & 1) ? c : c - 1;
    return (c & 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;  // full-width Latin
  return c;
}

Mnemonic ParseMnemonic(std::u16string_view text) {
  Mnemonic m;
  m.text.reserve(text.size());
  bool keyTaken = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c != u'&') {
      m.text.push_back(c);
      continue;
    }
    if (++i == text.size()) break;  // a trailing marker marks nothing
    c = text[i];
    // keyTaken is set even when the marked unit is blank or a surrogate, so later markers never
    // claim the key. For "Save && &Exit &Now" the text becomes "Save & Exit Now", with key 'E' at
    // index 7.
    if (c != u'&' && !keyTaken) {
      keyTaken = true;
      if (!IsWhiteSpace(c) && !IsSurrogate(c)) {
        m.key = UpperCaseKey(c);
        m.index = int32_t(m.text.size());
      }
    }
    m.text.push_back(c);
  }
  return m;
}

}  // namespace Corvan::Widget
