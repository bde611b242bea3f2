// The text services that are the same on every system: ICU's normalisation and
// character properties, and the code pages simple enough to convert here.
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cctype>

#include "base/utf.h"
#include "platform/text.h"
#include "platform/text_internal.h"

namespace Corvan::Platform {

// Normalises with ICU's NFC instance into a buffer of input length plus 16. On
// U_BUFFER_OVERFLOW_ERROR, ICU returns the length it needs; the buffer is resized to that and a
// second pass runs. out is assigned only on success.
bool NormalizeNfc(std::u16string_view in, std::u16string& out) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return false;
  // ICU takes int32_t lengths, so the input is cut to 0x3FFFFFFF units before the casts below.
  if (in.size() > 0x3FFFFFFF) in = in.substr(0, 0x3FFFFFFF);
  std::u16string result(in.size() + 16, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    int32_t n = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(in.data()), int32_t(in.size()),
                                 reinterpret_cast<UChar*>(result.data()), int32_t(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      result.resize(size_t(n));
      continue;
    }
    if (U_FAILURE(status)) return false;
    result.resize(size_t(n));
    out = std::move(result);
    return true;
  }
  return false;
}

bool IsAlphaNumeric(char16_t unit) {
  // Surrogate halves are rejected before ICU would treat them as code points.
  if (unit >= 0xD800 && unit <= 0xDFFF) return false;
  return u_isUAlphabetic(unit) || u_isdigit(unit);
}

char16_t SimpleLowerCase(char16_t unit) {
  // Surrogates and mappings outside the BMP keep the unit, so the result is always one unit.
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  UChar32 lower = u_tolower(unit);
  return lower <= 0xFFFF ? char16_t(lower) : unit;
}

// Matches a language prefix without regard to case, and the prefix must end at a non-letter:
// "ko_KR.UTF-8" and "ko" give 949, but "kok_IN" gives 1252 because a letter follows "ko".
uint32_t AnsiCodePageForLocale(std::string_view localeName) {
  auto starts = [&](std::string_view prefix) {
    if (localeName.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(localeName[i])) != prefix[i]) return false;
    }
    return localeName.size() == prefix.size() || !std::isalpha(static_cast<unsigned char>(localeName[prefix.size()]));
  };
  if (starts("ko")) return kCodePageKorean;
  if (starts("ja")) return kCodePageJapanese;
  return kCodePageWindows1252;
}

namespace Detail {

// Windows-1252 as the system converts it: 0x80-0x9F hold typographic characters,
// and the five undefined bytes there map to the C1 controls of the same value.
void Windows1252ToUtf16(Bytes in, std::u16string& out) {
  // Indexed by byte minus 0x80 for bytes 0x80-0x9F; every other byte maps to the unit of the same
  // value.
  static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  out.reserve(out.size() + in.size());
  for (uint8_t b : in) out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
}

// Handles the two pages converted identically on every system; false tells the caller to fall back
// to the host's converter.
bool ConvertSimpleCodePage(uint32_t codePage, Bytes in, std::u16string& out) {
  if (codePage == kCodePageUtf8) {
    AppendUtf16(std::string_view(reinterpret_cast<const char*>(in.data()), in.size()), out);
    return true;
  }
  if (codePage == kCodePageWindows1252) {
    Windows1252ToUtf16(in, out);
    return true;
  }
  return false;
}

}  // namespace Detail
}  // namespace Corvan::Platform
