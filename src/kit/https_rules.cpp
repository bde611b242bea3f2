/*
 * Validates ASCII host names and bare https origins, and appends to a string without exceeding a
 * byte cap.
 */
#include "kit/https_rules.h"

#include <algorithm>

namespace Corvan::Widget::Kit {

namespace {

bool IsLabelChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}

}  // namespace

bool IsHostName(std::u16string_view host) {
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  // Labels are split at dots. Using <= lets an empty label after a trailing dot be seen and
  // rejected, so "a." fails, as does "a..b".
  while (start <= host.size()) {
    size_t end = host.find(u'.', start);
    if (end == std::u16string_view::npos) end = host.size();
    std::u16string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') return false;
    for (char16_t c : label) {
      if (!IsLabelChar(c)) return false;
    }
    start = end + 1;
  }
  return true;
}

std::optional<std::u16string> HttpsHost(std::u16string_view origin) {
  constexpr std::u16string_view kScheme = u"https://";
  if (!origin.starts_with(kScheme)) return std::nullopt;
  std::u16string_view host = origin.substr(kScheme.size());
  // One trailing slash is dropped. A port, path or user part leaves characters that are not label
  // characters, so the origin fails.
  if (host.ends_with(u'/')) host.remove_suffix(1);
  if (!IsHostName(host)) return std::nullopt;
  return std::u16string(host);
}

bool AppendCapped(std::string& body, std::string_view piece, size_t cap) {
  // The room is cap minus the body size, or zero once the body has reached cap. With cap 10, a
  // body of 8 and a piece of 3, the append fails and leaves the body unchanged.
  if (piece.size() > cap - std::min(cap, body.size())) return false;
  body.append(piece);
  return true;
}

}  // namespace Corvan::Widget::Kit
