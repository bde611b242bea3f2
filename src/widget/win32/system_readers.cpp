/*
 * Answers the toolkit's appearance and platform-service questions with Windows calls: registry
 * DWORDs under the current user, system colours and the high-contrast flag, clipboard text, input
 * timing settings and monitors. Monitor answers go through InfoOf, which adds the monitor's DPI
 * when shcore provides it. Both clipboard methods open the clipboard through a short retry loop
 * and always close it after a successful open.
 */
#include "widget/win32/system_readers.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "widget/win32/win32_util.h"

namespace Corvan::Widget {

namespace {

// Indexed by int(SystemColor), so the entries must follow the order of that enum.
constexpr int kSystemColorIndex[] = {
    COLOR_WINDOW,    COLOR_WINDOWTEXT, COLOR_GRAYTEXT, COLOR_HIGHLIGHTTEXT,
    COLOR_HIGHLIGHT, COLOR_HOTLIGHT,   COLOR_BTNFACE,  COLOR_BTNTEXT,
};

// Converts edge coordinates to origin plus width and height: left 10, right 110 gives width 100.
Rect ToRect(const RECT& r) { return {float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)}; }

std::optional<MonitorInfo> InfoOf(HMONITOR monitor) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  // Effective DPI of the monitor (shcore, Windows 8.1 on); 96 where unknown.
  using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // The function is looked up once, on the first call. Where it is missing, or where the call
  // fails or reports 0, 96 is used. Only the horizontal DPI goes into the result.
  static auto getDpi = Detail::LoadFunction<GetDpi>(L"shcore.dll", "GetDpiForMonitor");
  UINT dpiX = 96;
  UINT dpiY = 96;
  if (!getDpi || FAILED(getDpi(monitor, 0, &dpiX, &dpiY)) || dpiX == 0) dpiX = 96;
  return MonitorInfo{ToRect(info.rcMonitor), ToRect(info.rcWork), float(dpiX)};
}

// The clipboard can be held briefly by another program; a few short retries.
bool OpenClipboardPatiently() {
  // Makes at most five attempts, sleeping 10 ms after each failure, so it gives up after about 50
  // ms.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

std::optional<uint32_t> Win32AppearanceReader::ReadUserDword(std::u16string_view key, std::u16string_view value) {
  // Owned copies are made because string views need not be null-terminated.
  std::u16string k(key);
  std::u16string v(value);
  DWORD data = 0;
  DWORD size = sizeof data;
  LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, Detail::Wide(k), Detail::Wide(v), RRF_RT_REG_DWORD, nullptr, &data, &size);
  // A missing value and a value of another type both give nullopt.
  if (status != ERROR_SUCCESS) return std::nullopt;
  return uint32_t(data);
}

bool Win32AppearanceReader::HighContrastOn() {
  HIGHCONTRASTW contrast = {};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

uint32_t Win32AppearanceReader::SystemColorValue(SystemColor color) {
  // Masks the result to its low 24 bits, the 0x00BBGGRR colour.
  return uint32_t(GetSysColor(kSystemColorIndex[int(color)])) & 0xFFFFFF;
}

uint16_t ReadUserUiLanguage() { return GetUserDefaultUILanguage(); }

std::optional<std::u16string> Win32PlatformServices::ClipboardText() {
  if (!OpenClipboardPatiently()) return std::nullopt;
  std::optional<std::u16string> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      // The scan stops at the first null or at the end of the memory block, whichever comes first,
      // so data without a terminator cannot be read past its end.
      size_t limit = GlobalSize(data) / sizeof(char16_t);
      size_t length = 0;
      while (length < limit && chars[length]) ++length;
      text = std::u16string(chars, length);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool Win32PlatformServices::SetClipboardText(std::u16string_view text) {
  // One extra unit is allocated for the terminating null.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  if (!memory) return false;
  auto* chars = static_cast<char16_t*>(GlobalLock(memory));
  std::memcpy(chars, text.data(), text.size() * sizeof(char16_t));
  chars[text.size()] = 0;
  GlobalUnlock(memory);
  bool ok = OpenClipboardPatiently();
  if (ok) {
    ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
  }
  // After a successful set the clipboard owns the memory and it must not be freed here.
  if (!ok) GlobalFree(memory);  // the clipboard owns it only after a successful set
  return ok;
}

double Win32PlatformServices::CaretBlinkSeconds() {
  UINT ms = GetCaretBlinkTime();
  // Both INFINITE and 0 come back as 0 seconds.
  return ms == INFINITE || ms == 0 ? 0 : ms / 1000.0;
}

double Win32PlatformServices::DoubleClickSeconds() { return GetDoubleClickTime() / 1000.0; }

Size Win32PlatformServices::DoubleClickDistance() {
  return {float(GetSystemMetrics(SM_CXDOUBLECLK)), float(GetSystemMetrics(SM_CYDOUBLECLK))};
}

bool Win32PlatformServices::CapsLockOn() { return GetKeyState(VK_CAPITAL) & 1; }

std::optional<MonitorInfo> Win32PlatformServices::MonitorAt(Point screen) {
  // A point outside every monitor resolves to the nearest monitor, so this returns nullopt only if
  // the monitor information cannot be read.
  return InfoOf(MonitorFromPoint({LONG(screen.x), LONG(screen.y)}, MONITOR_DEFAULTTONEAREST));
}

std::optional<MonitorInfo> Win32PlatformServices::PrimaryMonitor() {
  // The point (0, 0) with the primary fallback always resolves to the primary monitor.
  return InfoOf(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

}  // namespace Corvan::Widget
