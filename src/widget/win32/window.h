// Window: a Host that owns a top-level platform window.
//
// Create makes the window from WindowOptions (after the application's
// window-options hook and AdjustOptions had their say), and the window then
// turns its messages into host events, renders frames through Direct2D onto a
// flip-model swap chain (recreating what it needs after a device loss), follows
// DPI, theme and activation changes, enables the IME while the focused widget
// takes text, and reports its placement. Frames are always presented through
// the window's own swap chain (the composition-surface option is not used: Wine
// has no DirectComposition to test it on); the system backdrop and the DWM frame
// attributes are applied where the system has them and are visual only.
//
// Destroying the Window destroys the platform window. UI thread only.
#pragma once

#include <windows.h>
#include <d2d1_1.h>
#include <dxgi1_2.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "widget/host.h"
#include "widget/win32/graphics_device.h"
#include "widget/win32/message_translation.h"
#include "widget/window_options.h"

namespace Corvan::Widget {

// A window's normal-state rectangle in screen pixels and whether it is maximised.
struct WindowPlacement {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool maximized = false;
};

class Window : public Host, private IDeviceClient {
 public:
  Window();
  ~Window() override;

  // False when the class cannot be registered or the window cannot be made. A
  // window that exists already is reused.
  bool Create(const WindowOptions& options);
  // Options for a Create made later by someone else (Dialog::ShowModal); ignored
  // once the window exists.
  void SetOptions(const WindowOptions& options) {
    if (!hwnd_) options_ = options;
  }
  void Show();
  void Hide();
  // Asks the close handler; destroys the window when it agrees.
  void Close();
  void Destroy();
  // Answers whether the window may close; no handler means yes.
  void SetCloseHandler(std::function<bool()> handler) { closeHandler_ = std::move(handler); }
  // DIPs; 0 means none.
  void SetMinimumSize(Size minimum) { minimumSize_ = minimum; }
  std::optional<WindowPlacement> Placement() const;
  // Applies the rectangle only when usable (big enough, on a monitor), then
  // shows the window with `showCommand`, maximised when the placement was.
  void RestorePlacement(const WindowPlacement& placement, int showCommand);
  // Where the theme comes from; applied now and on every appearance change.
  void SetThemeProvider(std::function<Theme()> provider);
  // Re-reads the theme from the provider.
  void ApplyThemeFromProvider();

  HWND handle() const { return hwnd_; }
  bool IsCreated() const { return hwnd_ != nullptr; }
  const WindowOptions& options() const { return options_; }
  uint64_t FrameCount() const { return frames_; }
  // Called after every presented frame with the count of frames so far.
  void SetFrameObserver(std::function<void(uint64_t)> observer) { frameObserver_ = std::move(observer); }

  // Renders a frame now if the window is shown.
  void RenderFrame();

  // ---- Host ----
  void SetTheme(const Theme& theme) override;
  Point ToScreen(Point p) const override;
  void EndComposition(bool commit) override;
  void UpdateTextInput() override;

 protected:
  struct MessageResult {
    bool handled = false;
    LRESULT result = 0;
  };
  // Sees every message first; handled messages go no further.
  virtual MessageResult OnMessage(UINT, WPARAM, LPARAM) { return {}; }
  virtual void AdjustOptions(WindowOptions&) {}
  virtual DWORD ExtraStyle() const { return 0; }
  virtual DWORD ExtraExStyle() const { return 0; }
  virtual bool IsPopup() const { return false; }
  virtual void OnCreated() {}
  virtual void OnClosing() {}
  // A close request that the handler allowed; the default destroys the window.
  virtual void OnCloseAllowed() { Destroy(); }

  void RequestRedraw() override;
  void SetPointerCapture(bool capture) override;
  void ScheduleTimer(double seconds) override;

  // The message table; derived windows call it for what they do not handle.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  float PixelScale() const { return dpi() / 96; }
  // The window rectangle around `client` (pixels) for this window's styles and DPI.
  RECT FrameAroundClient(RECT client) const;
  // Releases the platform's pointer capture held by this window, without taking
  // the capture-changed message that follows for a loss.
  void ReleasePlatformCapture();
  bool ReleasingCapture() const { return releasingCapture_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static bool RegisterClassFor(const std::wstring& name, bool shadow);

  // IDeviceClient
  bool IsShown() const override;
  bool IsPainting() const override { return painting_; }
  void ReleaseDeviceResources() override;

  bool EnsureTarget();
  bool CreateTargetBitmap();
  void ResizeSwapChain();
  void HandleSize(WPARAM wParam, LPARAM lParam);
  void HandleDpiChanged(WPARAM wParam, LPARAM lParam);
  bool HandleKey(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleChar(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleMouse(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleIme(UINT message, WPARAM wParam, LPARAM lParam);
  void HandleSettingChange(WPARAM wParam, LPARAM lParam);
  void PlaceImeWindows();
  void ApplyFrameAttributes();
  uint8_t SampleModifiers() const;
  void FillBackground(HDC dc);

  HWND hwnd_ = nullptr;
  WindowOptions options_;
  Microsoft::WRL::ComPtr<IDXGISwapChain1> swapChain_;
  Microsoft::WRL::ComPtr<ID2D1DeviceContext> context_;
  Microsoft::WRL::ComPtr<ID2D1Bitmap1> target_;
  uint32_t generation_ = 0;
  bool backdropActive_ = false;
  Size minimumSize_;
  std::function<bool()> closeHandler_;
  std::function<Theme()> themeProvider_;
  std::function<void(uint64_t)> frameObserver_;
  uint64_t frames_ = 0;
  bool painting_ = false;
  bool trackingMouse_ = false;
  bool releasingCapture_ = false;
  Size lastPixelSize_;
  Detail::CharacterJoiner characters_;
  bool imeEnabled_ = true;
};

// Installs on `window` a theme provider that follows the system's appearance and
// the process-wide theme choice; `adjust` (may be empty) edits each result.
void FollowThemeChoice(Window& window, std::function<void(Theme&)> adjust);

}  // namespace Corvan::Widget
