/*
 * Sends one HTTPS request with WinHTTP and returns its status and body. SendHttps checks the
 * server with HttpsHost and opens a session with proxy detection. It connects on the HTTPS port
 * and opens a secure request whose redirects may not drop to HTTP. It then sends headers and body
 * in one call and reads the numeric status, and ReadBody reads the body under the size cap. Every
 * failing step returns nullopt, and the Handle objects close everything as the function returns.
 */
#include "kit/win32/https_client.h"

#include <windows.h>
#include <winhttp.h>

#include "kit/https_rules.h"

namespace Corvan::Widget::Kit {

namespace {

constexpr int kTimeoutMs = 5000;
constexpr DWORD kPiece = 4096;

// wchar_t is 16 bits on Windows, so each UTF-16 unit carries over unchanged.
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// Closes a WinHTTP handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HINTERNET h) : h_(h) {}
  ~Handle() {
    if (h_) WinHttpCloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

HINTERNET OpenSession() {
  HINTERNET session =
      WinHttpOpen(L"CorvanSDK", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  // Systems before Windows 8.1 lack automatic proxy detection for a session.
  if (!session) {
    session =
        WinHttpOpen(L"CorvanSDK", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  }
  return session;
}

bool ReadBody(HINTERNET request, const HttpsRequest& how, std::string& body) {
  char piece[kPiece];
  for (;;) {
    DWORD read = 0;
    // Reads pieces of at most 4096 bytes until WinHTTP reports zero bytes, which marks the end of
    // the body.
    if (!WinHttpReadData(request, piece, kPiece, &read)) return false;
    if (read == 0) return true;
    if (!AppendCapped(body, std::string_view(piece, read), how.maxBody)) {
      if (how.failWhenLonger) return false;
      // Keeps maxBody - body.size() bytes of this piece and stops reading; for example, 536 bytes
      // when 65,000 bytes are held under a 65,536 cap.
      body.append(piece, how.maxBody - body.size());
      return true;
    }
  }
}

}  // namespace

std::optional<HttpsResponse> SendHttps(const HttpsRequest& how) {
  auto host = HttpsHost(how.server);
  if (!host) return std::nullopt;
  Handle session(OpenSession());
  if (!session) return std::nullopt;
  // Name resolution, connection, sending and receiving each get 5000 ms.
  WinHttpSetTimeouts(session.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
  // Handles are destroyed in reverse order of declaration, so the request closes before its
  // connection and the connection before the session.
  Handle connection(WinHttpConnect(session.get(), Wide(*host).c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0));
  if (!connection) return std::nullopt;
  Handle request(WinHttpOpenRequest(connection.get(), Wide(how.method).c_str(), Wide(how.path).c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!request) return std::nullopt;
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);

  std::wstring headers = Wide(how.headers);
  // WinHttpSendRequest takes a non-const pointer for its optional data.
  auto* body = const_cast<char*>(how.body.data());
  // A header length of -1 lets WinHTTP measure the null-terminated string; the body size is passed
  // as both this call's length and the total, so the whole body goes in this one call.
  if (!WinHttpSendRequest(request.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          headers.empty() ? 0 : DWORD(-1), how.body.empty() ? WINHTTP_NO_REQUEST_DATA : body,
                          DWORD(how.body.size()), DWORD(how.body.size()), 0) ||
      !WinHttpReceiveResponse(request.get(), nullptr)) {
    return std::nullopt;
  }
  HttpsResponse response;
  DWORD status = 0, size = sizeof status;
  // Any status is returned as it is; deciding whether a non-200 answer counts as failure is left
  // to the caller.
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  response.status = status;
  if (!ReadBody(request.get(), how, response.body)) return std::nullopt;
  return response;
}

}  // namespace Corvan::Widget::Kit
