// Rules for the desktop services' HTTPS requests. Addresses of the maker's servers
// come from product configuration, and only "https://" + a host name is accepted:
// no other scheme, port, user or path, so a value in the registry can neither
// switch encryption off nor point a request anywhere but port 443 of a named host.
// Response bodies are read under a cap.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Corvan::Widget::Kit {

// The host of "https://host" (a trailing "/" allowed); nullopt for anything else.
// A host is letters, digits, '-' and '.', in labels that neither start nor end
// with '-' and are not empty.
std::optional<std::u16string> HttpsHost(std::u16string_view origin);

bool IsHostName(std::u16string_view host);

// Appends a piece of a response body unless the body would grow beyond `cap`
// bytes; false then, and the body is left as it was.
bool AppendCapped(std::string& body, std::string_view piece, size_t cap);

}  // namespace Corvan::Widget::Kit
