// Shared pieces of the per-system text services.
#pragma once

#include <string>

#include "base/bytes.h"

namespace Corvan::Platform::Detail {

// UTF-8 and Windows-1252, converted identically on every system. False when
// `codePage` is neither.
bool ConvertSimpleCodePage(uint32_t codePage, Bytes in, std::u16string& out);

}  // namespace Corvan::Platform::Detail
