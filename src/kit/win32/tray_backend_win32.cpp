/*
 * Shows a TrayIcon in the Windows notification area. EnsureWindow creates one hidden, zero-size
 * tool window per backend and stores the backend in the window's GWLP_USERDATA. The static
 * Procedure reads the backend back and forwards the shell's callback message, the click timer, the
 * shell's restart broadcast and DPI and display changes to the bound TrayIcon. Shell builds a full
 * NOTIFYICONDATAW from each record, so every call carries the same window and icon id. The icon
 * resource id is a process-wide atomic, read on each DefaultIcon call.
 */
#include "kit/win32/tray_backend_win32.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <atomic>
#include <cwchar>

#include "kit/win32/window_class.h"

namespace Corvan::Widget::Kit {

namespace {

// The shell posts this message to the window for icon events; the tests also send it directly.
constexpr UINT kCallbackMessage = 0x8001;
// Every Shell call uses this id, so add, modify and delete all address the one icon of this
// window.
constexpr UINT kIconId = 1;
// Procedure checks this id, so only the click timer reaches OnClickTimer.
constexpr UINT_PTR kClickTimer = 1;
constexpr UINT kDpiChanged = 0x2E0;

// Here 0 means no resource is tried; any other value is loaded from the executable first.
std::atomic<int> iconResource{0};

// The primary monitor's DPI, 96 when the system cannot tell it.
UINT PrimaryDpi() {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // shcore.dll and GetDpiForMonitor are looked up at run time; if either is missing the result is
  // 96. The library is freed only after the DPI has been copied into x.
  HMODULE shcore = LoadLibraryW(L"shcore.dll");
  if (!shcore) return 96;
  auto getDpi =
      reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")));
  UINT x = 96, y = 96;
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  // Only the horizontal DPI is used. A failed call or a zero value also falls back to 96.
  if (!getDpi || FAILED(getDpi(primary, 0, &x, &y)) || x == 0) x = 96;
  FreeLibrary(shcore);
  return x;
}

// Uses the per-DPI metric where user32 exports it. Otherwise it scales the system metric from 96
// DPI: 16 pixels at 144 DPI gives MulDiv(16, 144, 96) = 24.
int SmallIconSize(UINT dpi) {
  using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
  auto forDpi = reinterpret_cast<GetSystemMetricsForDpiFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
  if (forDpi) return forDpi(SM_CXSMICON, dpi);
  return MulDiv(GetSystemMetrics(SM_CXSMICON), int(dpi), 96);
}

// Copies at most capacity - 1 units and always ends with a NUL, so a 200-unit tooltip in the
// 128-unit szTip keeps its first 127. The char16_t units are copied as wchar_t, which is also 16
// bits on Windows.
void CopyCut(wchar_t* field, size_t capacity, const std::u16string& text) {
  size_t n = std::min(text.size(), capacity - 1);
  std::wmemcpy(field, reinterpret_cast<const wchar_t*>(text.data()), n);
  field[n] = L'\0';
}

class SystemTrayBackend final : public ITrayBackend {
 public:
  ~SystemTrayBackend() override {
    if (window_) DestroyWindow(window_);
  }

  // icon_ is rebound on every call, even when the window exists, so messages go to the icon that
  // called last. The userdata is set only after CreateWindowExW returns; messages sent during
  // creation find no backend and go to DefWindowProcW.
  bool EnsureWindow(TrayIcon& icon) override {
    icon_ = &icon;
    if (window_) return true;
    std::wstring className = KitClassName(L".Tray");
    if (!RegisterKitClass(className, Procedure)) return false;
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, className.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
  }

  // All fields are filled from the record whatever its flags; the shell reads only those named in
  // uFlags. dwStateMask is always NIS_HIDDEN, so with NIF_STATE the hidden bit is set or cleared
  // from record.hidden.
  bool Shell(TrayShellCall call, const TrayShellRecord& record) override {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    data.uCallbackMessage = kCallbackMessage;
    data.uFlags = record.flags;
    data.hIcon = static_cast<HICON>(record.icon);
    CopyCut(data.szTip, std::size(data.szTip), record.tooltip);
    data.dwState = record.hidden ? NIS_HIDDEN : 0;
    data.dwStateMask = NIS_HIDDEN;
    CopyCut(data.szInfoTitle, std::size(data.szInfoTitle), record.balloonTitle);
    CopyCut(data.szInfo, std::size(data.szInfo), record.balloonText);
    data.dwInfoFlags = record.balloonIcon;
    DWORD message = NIM_MODIFY;
    switch (call) {
      case TrayShellCall::Add: message = NIM_ADD; break;
      case TrayShellCall::Modify: message = NIM_MODIFY; break;
      case TrayShellCall::Delete: message = NIM_DELETE; break;
      // Version 4 makes the shell put the event code in LOWORD(lParam) and the cursor point in
      // wParam, the layout Procedure decodes.
      case TrayShellCall::SetVersion:
        message = NIM_SETVERSION;
        data.uVersion = NOTIFYICON_VERSION_4;
        break;
    }
    return Shell_NotifyIconW(message, &data) != FALSE;
  }

  // Icons load with LR_SHARED, so the system keeps the handle and the caller must not destroy it.
  // A failed resource load, or resource 0, falls back to the system's application icon at the same
  // size.
  void* DefaultIcon() override {
    int size = SmallIconSize(PrimaryDpi());
    if (int resource = iconResource.load()) {
      if (HANDLE icon =
              LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, LR_SHARED)) {
        return icon;
      }
    }
    return LoadImageW(nullptr, MAKEINTRESOURCEW(32512 /* IDI_APPLICATION */), IMAGE_ICON, size, size, LR_SHARED);
  }

  uint32_t DoubleClickTimeMs() override { return GetDoubleClickTime(); }
  uint64_t TickMs() override { return GetTickCount64(); }
  // A timer set again with the same id on the same window replaces the running one, so a new click
  // restarts the wait.
  void StartClickTimer(uint32_t ms) override { SetTimer(window_, kClickTimer, ms, nullptr); }
  void StopClickTimer() override { KillTimer(window_, kClickTimer); }

 private:
  // The restart message id is registered once, on the first message. The taskbarCreated != 0 test
  // keeps a failed registration from matching message 0.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    auto* self = WindowObject<SystemTrayBackend>(window);
    if (!self || !self->icon_) return DefWindowProcW(window, message, wParam, lParam);
    TrayIcon& icon = *self->icon_;
    if (message == kCallbackMessage) {
      // The casts to int16_t keep coordinates on monitors left of or above the primary negative:
      // 0xFFFB becomes -5.
      ScreenPoint point{int16_t(LOWORD(wParam)), int16_t(HIWORD(wParam))};
      icon.OnShellEvent(LOWORD(lParam), point);
      return 0;
    }
    if (message == WM_TIMER && wParam == kClickTimer) {
      icon.OnClickTimer();
      return 0;
    }
    if (message == taskbarCreated && taskbarCreated != 0) {
      icon.OnShellRestarted();
      return 0;
    }
    // There is no return here, so these messages still reach DefWindowProcW.
    if (message == kDpiChanged || message == WM_DISPLAYCHANGE) icon.OnDisplayChanged();
    return DefWindowProcW(window, message, wParam, lParam);
  }

  // window_ is owned and destroyed with the backend. icon_ is not owned and is set by
  // EnsureWindow.
  HWND window_ = nullptr;
  TrayIcon* icon_ = nullptr;
};

}  // namespace

std::unique_ptr<ITrayBackend> NewSystemTrayBackend() { return std::make_unique<SystemTrayBackend>(); }

// Takes effect on the next DefaultIcon call of any backend.
void SetApplicationIconResource(int resourceId) { iconResource = resourceId; }

}  // namespace Corvan::Widget::Kit
