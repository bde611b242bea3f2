// One HTTPS request over WinHTTP, for the update check and the usage report. Only
// "https://" + host addresses are accepted (anything else fails before any network
// access); the connection is TLS on port 443 with the system's certificate and
// host-name checks, which nothing here switches off; redirects may not leave
// HTTPS. Name resolution, connection, sending and receiving each time out after
// 5 s. Any thread; every handle is closed before returning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvan::Widget::Kit {

struct HttpsRequest {
  std::u16string server;  // "https://" + host
  std::u16string method;  // "GET", "POST"
  std::u16string path;
  std::u16string headers;  // CR LF terminated lines, or empty
  std::string body;
  size_t maxBody = 65536;
  // True: a longer response body fails the request; false: it is cut at maxBody.
  bool failWhenLonger = true;
};

struct HttpsResponse {
  uint32_t status = 0;
  std::string body;
};

std::optional<HttpsResponse> SendHttps(const HttpsRequest& request);

}  // namespace Corvan::Widget::Kit
