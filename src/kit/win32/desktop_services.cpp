/*
 * Supplies the Windows implementations behind the update check and the usage report.
 * SystemUpdateServices builds a process-wide UpdateServices on first use, and SetUpdatePresenter
 * replaces it as a whole; both do this under presenterMutex, and callers that hold the old object
 * keep it. The usage report uses one UsageStats that is created on first use and never destroyed,
 * and StartUsageStats and StopUsageStats both forward to it.
 */
#include "kit/win32/desktop_services.h"

#include <windows.h>
// After windows.h, which they build on.
#include <bcrypt.h>
#include <shellapi.h>

#include <mutex>
#include <string>

#include "kit/win32/https_client.h"
#include "kit/win32/system_registry.h"
#include "widget/application.h"

namespace Corvan::Widget::Kit {

namespace {

// Copies each UTF-16 unit into a wchar_t, which is 16 bits on Windows, so the text carries over
// unit for unit.
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

bool HasEnvironmentVariable(std::u16string_view name) {
  // Cleared first so that a stale error cannot decide the result. A zero return counts as present
  // unless the call itself reports the variable missing.
  SetLastError(ERROR_SUCCESS);
  if (GetEnvironmentVariableW(Wide(name).c_str(), nullptr, 0) != 0) return true;
  return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

int64_t NowSeconds() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // FILETIME counts 100-nanosecond ticks from an earlier epoch. Subtracting the constant moves the
  // count to the epoch nowSeconds uses, and dividing by 10,000,000 gives whole seconds.
  return int64_t((ticks - 116444736000000000ull) / 10000000ull);
}

bool OpenUrl(std::u16string_view url) {
  auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; smaller values are error codes.
  return result > 32;
}

std::mutex presenterMutex;
std::shared_ptr<const UpdateServices> updateServices;

std::shared_ptr<UpdateServices> BaseUpdateServices() {
  auto services = std::make_shared<UpdateServices>();
  services->registry = &SystemRegistry();
  services->nowSeconds = NowSeconds;
  services->hasEnvironmentVariable = HasEnvironmentVariable;
  services->fetch = FetchUpdateInfo;
  services->openUrl = OpenUrl;
  services->post = [](std::function<void()> task) { Application::Instance().Post(std::move(task)); };
  services->presenter.windowExists = [](WindowHandle window) { return IsWindow(static_cast<HWND>(window)) != 0; };
  return services;
}

bool Random(uint8_t* bytes, size_t count) {
  return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, ULONG(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

std::string FallbackId() { return std::to_string(GetTickCount64()) + std::to_string(GetCurrentProcessId()); }

std::u16string UiLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  // On failure the name is empty, and BuildUsageBody then leaves out the language.
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) == 0) {
    return {};
  }
  return std::u16string(name, name + wcslen(name));
}

// From ntdll, so that compatibility shims do not change the answer.
std::string OsVersion() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  auto getVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // A missing export or a nonzero status gives an empty string, so the body leaves out
  // operating_system_version.
  if (!getVersion || getVersion(&info) != 0) return {};
  return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
         std::to_string(info.dwBuildNumber);
}

void PostUsage(const UsageCollector& collector, const std::string& body) {
  HttpsRequest request;
  request.server = collector.server;
  request.method = u"POST";
  request.path = collector.path;
  request.headers = u"Content-Type: application/json\r\n";
  request.body = body;
  request.failWhenLonger = false;
  SendHttps(request);
}

UsageStats& ProcessUsageStats() {
  // A function-local static is initialised once, even when the first calls come at the same time.
  static UsageStats* stats = new UsageStats(SystemUsageServices());  // lives as long as its sender may
  return *stats;
}

}  // namespace

void SetUpdatePresenter(UpdatePresenter presenter) {
  auto services = BaseUpdateServices();
  // A presenter without its own windowExists keeps the IsWindow check from the base services.
  if (!presenter.windowExists) presenter.windowExists = services->presenter.windowExists;
  services->presenter = std::move(presenter);
  // Only the swap is locked, and the new services are fully built before they become visible.
  std::lock_guard lock(presenterMutex);
  updateServices = std::move(services);
}

std::shared_ptr<const UpdateServices> SystemUpdateServices() {
  std::lock_guard lock(presenterMutex);
  if (!updateServices) updateServices = BaseUpdateServices();
  return updateServices;
}

std::optional<std::string> FetchUpdateInfo(std::u16string_view server, std::u16string_view path) {
  HttpsRequest request;
  request.server = std::u16string(server);
  request.method = u"GET";
  request.path = std::u16string(path);
  request.maxBody = kMaxUpdateBody;
  auto response = SendHttps(request);
  // A failed request, or any status other than 200, gives nullopt.
  if (!response || response->status != 200) return std::nullopt;
  return std::move(response->body);
}

void StartUpdateCheck(const UpdateCheckSettings& settings, std::u16string appName) {
  StartUpdateCheck(settings, std::move(appName), SystemUpdateServices());
}

void CheckForUpdateByHand(WindowHandle owner, const UpdateCheckSettings& settings, std::u16string appName) {
  CheckForUpdateByHand(owner, settings, std::move(appName), SystemUpdateServices());
}

std::shared_ptr<const UsageServices> SystemUsageServices() {
  auto services = std::make_shared<UsageServices>();
  services->registry = &SystemRegistry();
  services->hasEnvironmentVariable = HasEnvironmentVariable;
  services->nowSeconds = NowSeconds;
  services->random = Random;
  services->fallbackId = FallbackId;
  services->uiLocaleName = UiLocaleName;
  services->osVersion = OsVersion;
  services->post = PostUsage;
  return services;
}

void StartUsageStats(const UsageSettings& settings) { ProcessUsageStats().Start(settings); }

void StopUsageStats(std::chrono::milliseconds timeout) { ProcessUsageStats().Stop(timeout); }

}  // namespace Corvan::Widget::Kit
