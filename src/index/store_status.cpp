/*
 * Renders a status as "ok", or as its reason followed by the file converted to UTF-8.
 */
#include "index/store_status.h"

#include "base/utf.h"

namespace Corvan::Search {

std::string StoreStatus::ToString() const {
  if (ok()) return "ok";
  return std::string(damaged_ ? "damaged" : Platform::IoStatusName(io_)) + ": " + Utf16ToUtf8(file_);
}

}  // namespace Corvan::Search
