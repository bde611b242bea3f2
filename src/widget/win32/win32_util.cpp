/*
 * Answers questions about the running system: the build number the kernel reports, computed once
 * and cached, whether ntdll carries Wine's version export, and whether an environment variable is
 * present.
 */
#include "widget/win32/win32_util.h"

namespace Corvan::Widget::Detail {

uint32_t OsBuildNumber() {
  using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  static const uint32_t build = [] {
    auto get = LoadFunction<GetVersion>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    // A missing function or a failed call gives build 0.
    return get && get(&info) == 0 ? uint32_t(info.dwBuildNumber) : 0u;
  }();
  return build;
}

bool RunningUnderWine() { return LoadFunction<void (*)()>(L"ntdll.dll", "wine_get_version") != nullptr; }

bool EnvironmentVariableSet(const wchar_t* name) {
  // Cleared first because a variable that exists but is empty also makes the size query return 0;
  // only the error code tells it from an absent one.
  SetLastError(ERROR_SUCCESS);
  return GetEnvironmentVariableW(name, nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

}  // namespace Corvan::Widget::Detail
