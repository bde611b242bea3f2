/*
 * Ties a toolkit host to a Win32 window. Create merges the options with the application hook,
 * picks a window class and styles, sizes the frame at the owner's or system DPI and creates the
 * window with this object as its create parameter, so WindowProc can link handle and object at
 * WM_NCCREATE and unlink them at WM_NCDESTROY. Each message goes first to OnMessage, then to
 * HandleMessage, which turns it into host calls for keys, characters, pointer, wheel, IME, timers,
 * size, DPI and closing. Frames are drawn with Direct2D into a flip-model swap chain on the shared
 * GraphicsDevice; device loss or a device generation change drops the window's resources and the
 * next frame rebuilds them. Theme changes reapply the DWM frame attributes and repaint.
 */
#include "widget/win32/window.h"

#include <dwmapi.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "widget/application.h"
#include "widget/win32/d2d_canvas.h"
#include "widget/win32/win32_util.h"

namespace Corvan::Widget {

namespace {

using Microsoft::WRL::ComPtr;

// The single host timer id: ScheduleTimer re-arms or kills it, and its WM_TIMER runs the host's
// due timers.
constexpr UINT_PTR kHostTimer = 1;
// DWM window attributes newer than these headers.
constexpr DWORD kDwmDarkMode = 20;
constexpr DWORD kDwmCornerPreference = 33;
constexpr DWORD kDwmBackdropType = 38;
constexpr DWORD kCornerSquare = 1;
constexpr DWORD kCornerRound = 2;
constexpr DWORD kBackdropMainWindow = 2;

// The function pointer is looked up once per process; a missing function, a null window or a 0
// result all give 96.
UINT DpiOfWindow(HWND hwnd) {
  using GetDpi = UINT(WINAPI*)(HWND);
  static auto get = Detail::LoadFunction<GetDpi>(L"user32.dll", "GetDpiForWindow");
  UINT dpi = get && hwnd ? get(hwnd) : 0;
  return dpi ? dpi : 96;
}

UINT SystemDpi() {
  using GetDpi = UINT(WINAPI*)();
  static auto get = Detail::LoadFunction<GetDpi>(L"user32.dll", "GetDpiForSystem");
  UINT dpi = get ? get() : 0;
  return dpi ? dpi : 96;
}

// The window rectangle around a client rectangle at `dpi`.
RECT FrameAround(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
  using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  // Falls back to AdjustWindowRectEx, which takes no DPI, when the per-DPI function is missing or
  // fails.
  static auto adjust = Detail::LoadFunction<Adjust>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (!adjust || !adjust(&client, style, FALSE, exStyle, dpi)) AdjustWindowRectEx(&client, style, FALSE, exStyle);
  return client;
}

COLORREF ToColorRef(Color c) {
  // Each channel from 0..1 is scaled to 0..255 and rounded, so 0.5 gives 127.5 and then 128; alpha
  // is dropped.
  return RGB(BYTE(std::lround(c.r * 255)), BYTE(std::lround(c.g * 255)), BYTE(std::lround(c.b * 255)));
}

bool KeyboardCuesAlways() {
  BOOL cues = FALSE;
  // True only when the query succeeds and the setting is on.
  return SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0) && cues;
}

std::u16string CompositionString(HIMC imc, DWORD kind) {
  // The size query returns bytes, not characters, so 8 bytes make 4 UTF-16 units; 0 or a negative
  // error code gives an empty string.
  LONG bytes = ImmGetCompositionStringW(imc, kind, nullptr, 0);
  if (bytes <= 0) return {};
  std::u16string text(size_t(bytes) / sizeof(char16_t), u'\0');
  ImmGetCompositionStringW(imc, kind, text.data(), DWORD(bytes));
  return text;
}

}  // namespace

// Registers with the graphics device for the window's whole life; the destructor removes it.
Window::Window() : themeProvider_(ThemeProvider(nullptr)) { GraphicsDevice::Instance().AddClient(this); }

Window::~Window() {
  if (hwnd_) {
    // Messages sent while the window goes away must not reach a half-destroyed object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // With the user data cleared, WM_DESTROY and WM_NCDESTROY go to DefWindowProcW, so hwnd_ is
    // nulled here by hand.
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  // WM_DESTROY no longer reaches this object, so the swap chain and context are released
  // explicitly.
  ReleaseDeviceResources();
  GraphicsDevice::Instance().RemoveClient(this);
}

// Each class name is registered once per process and remembered in the static set. The class
// style, including the drop shadow, is fixed per class, which is why shadowed and plain windows
// use different names. A class that already exists counts as success.
bool Window::RegisterClassFor(const std::wstring& name, bool shadow) {
  static std::set<std::wstring> registered;
  if (registered.contains(name)) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | (shadow ? CS_DROPSHADOW : 0);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name.c_str();
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered.insert(name);
  return true;
}

bool Window::Create(const WindowOptions& options) {
  if (hwnd_) return true;
  options_ = options;
  // The application hook sees and may rewrite the options before AdjustOptions applies its own
  // changes.
  if (const auto& hook = Application::Instance().hooks().windowOptions) hook(options_);
  AdjustOptions(options_);

  bool popup = IsPopup();
  bool ownFrame = options_.frame == FrameKind::Own;
  bool shadowClass = !popup && ownFrame && options_.dropShadow;
  // The drop shadow comes from CS_DROPSHADOW on the class, so only popups and own-frame windows
  // that ask for it get the shadowed classes.
  std::u16string suffix = popup ? u".Popup" : shadowClass ? u".ShadowWindow" : u".Window";
  std::wstring className = Detail::WideString(Application::Instance().classPrefix() + suffix);
  if (!RegisterClassFor(className, popup || shadowClass)) return false;

  DWORD style = ExtraStyle();
  DWORD exStyle = ExtraExStyle();
  if (popup) {
    style |= WS_POPUP;
    // Popups stay on top, stay out of the taskbar and never take activation.
    exStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  } else {
    if (ownFrame) {
      // An own-frame window has no system caption or border; its client area is the whole window.
      style |= WS_POPUP;
    } else {
      style |= WS_CAPTION | WS_SYSMENU;
      if (options_.resizable) style |= WS_THICKFRAME;
      if (options_.minimizeBox) style |= WS_MINIMIZEBOX;
      // A maximize box is offered only on a resizable window.
      if (options_.resizable && options_.maximizeBox) style |= WS_MAXIMIZEBOX;
    }
    if (options_.topMost) exStyle |= WS_EX_TOPMOST;
    if (options_.toolWindow) exStyle |= WS_EX_TOOLWINDOW;
    if (!options_.activatable) exStyle |= WS_EX_NOACTIVATE;
  }

  HWND owner = reinterpret_cast<HWND>(options_.owner);
  // The window's own DPI is unknown before it exists, so sizes are scaled at the owner's DPI or
  // the system's: 400 DIPs at 144 dpi is 400 * 1.5 = 600 pixels.
  UINT dpi = owner ? DpiOfWindow(owner) : SystemDpi();
  float scale = float(dpi) / 96;
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  RECT client = {0, 0, LONG(std::lround(options_.clientSize.width * scale)),
                 LONG(std::lround(options_.clientSize.height * scale))};
  // A client rectangle in DIPs gives both size and place; the frame grown around it supplies the
  // window's position.
  if (options_.hasClientRect) {
    Rect r = options_.clientRect;
    client = {LONG(std::lround(r.x * scale)), LONG(std::lround(r.y * scale)), LONG(std::lround(r.Right() * scale)),
              LONG(std::lround(r.Bottom() * scale))};
  }
  RECT frame = FrameAround(client, style, exStyle, dpi);
  if (options_.hasClientRect) {
    x = frame.left;
    y = frame.top;
  } else if (options_.hasPosition) {
    x = int(std::lround(options_.position.x));
    y = int(std::lround(options_.position.y));
  }
  // Passing this lets WindowProc set hwnd_ during WM_NCCREATE; the returned handle is not needed,
  // and hwnd_ stays or becomes null when creation fails.
  CreateWindowExW(exStyle, className.c_str(), Detail::Wide(options_.title), style, x, y, frame.right - frame.left,
                  frame.bottom - frame.top, owner, nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;

  ApplyThemeFromProvider();
  SetKeyboardCuesAlways(KeyboardCuesAlways());
  ApplyFrameAttributes();
  RECT rc;
  GetClientRect(hwnd_, &rc);
  // The client size in pixels is kept for the swap chain; a zero size leaves the DIP client size
  // unchanged.
  lastPixelSize_ = {float(rc.right), float(rc.bottom)};
  if (rc.right > 0 && rc.bottom > 0) {
    Point dips = Detail::PixelsToDips({float(rc.right), float(rc.bottom)}, this->dpi());
    SetClientSize({dips.x, dips.y});
  }
  // IME state follows the focused widget from the start, before OnCreated runs.
  UpdateTextInput();
  OnCreated();
  return true;
}

void Window::Show() {
  // Activation only when the options both ask for it and allow it.
  if (hwnd_) ShowWindow(hwnd_, options_.showActivated && options_.activatable ? SW_SHOW : SW_SHOWNOACTIVATE);
}

void Window::Hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void Window::Close() {
  // Goes through WM_CLOSE, so OnClosing and the close handler can still veto; Destroy does not.
  if (hwnd_) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void Window::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Window::IsShown() const { return hwnd_ && IsWindowVisible(hwnd_); }

// Reports the restored rectangle even while the window is maximized, with the maximized flag set
// from the show command or the current zoom.
std::optional<WindowPlacement> Window::Placement() const {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (!hwnd_ || !GetWindowPlacement(hwnd_, &wp)) return std::nullopt;
  const RECT& r = wp.rcNormalPosition;
  return WindowPlacement{r.left, r.top, r.right - r.left, r.bottom - r.top,
                         wp.showCmd == SW_SHOWMAXIMIZED || IsZoomed(hwnd_)};
}

// A maximized placement overrides the show command. A placement whose rectangle PlacementUsable
// rejects only applies the show command and keeps the current position.
void Window::RestorePlacement(const WindowPlacement& placement, int showCommand) {
  if (!hwnd_) return;
  RECT r = {placement.x, placement.y, placement.x + placement.width, placement.y + placement.height};
  Rect rect = {float(r.left), float(r.top), float(placement.width), float(placement.height)};
  int show = placement.maximized ? SW_SHOWMAXIMIZED : showCommand;
  // MONITOR_DEFAULTTONULL yields null when the rectangle touches no monitor, such as one saved on
  // a display that is gone.
  if (Detail::PlacementUsable(rect, MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr)) {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    wp.showCmd = UINT(show);
    wp.rcNormalPosition = r;
    SetWindowPlacement(hwnd_, &wp);
  } else {
    ShowWindow(hwnd_, show);
  }
}

// Before Create the provider is only stored; Create applies it once the window exists.
void Window::SetThemeProvider(std::function<Theme()> provider) {
  themeProvider_ = std::move(provider);
  if (hwnd_) ApplyThemeFromProvider();
}

void Window::ApplyThemeFromProvider() {
  if (themeProvider_) SetTheme(themeProvider_());
}

void FollowThemeChoice(Window& window, std::function<void(Theme&)> adjust) {
  window.SetThemeProvider(ThemeProvider(std::move(adjust)));
}

// Frame attributes follow the theme, and the whole client area is invalidated with erase so the
// new background shows at once.
void Window::SetTheme(const Theme& theme) {
  Host::SetTheme(theme);
  if (!hwnd_) return;
  ApplyFrameAttributes();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Visual only, and silently without effect where DWM lacks the attribute.
void Window::ApplyFrameAttributes() {
  // A dark frame only when the theme is not Light and its background is dark, red below 0.5: red
  // 0.12 in dark mode gives TRUE.
  BOOL dark = theme().mode != ThemeMode::Light && theme().windowBackground.r < 0.5f;
  DwmSetWindowAttribute(hwnd_, kDwmDarkMode, &dark, sizeof dark);
  uint32_t build = Detail::OsBuildNumber();
  if (build > 21999) {
    DWORD corners = options_.roundedCorners ? kCornerRound : kCornerSquare;
    DwmSetWindowAttribute(hwnd_, kDwmCornerPreference, &corners, sizeof corners);
  }
  // BackdropApplies decides from the options, popup and own-frame state, the build and an opt-out
  // environment variable; the result also makes WM_ERASEBKGND skip the GDI fill.
  backdropActive_ = Detail::BackdropApplies(options_.systemBackdrop, IsPopup(), options_.frame == FrameKind::Own, build,
                                            Detail::EnvironmentVariableSet(L"CORVAN_WIDGET_NO_MICA"));
  if (backdropActive_) {
    DWORD backdrop = kBackdropMainWindow;
    DwmSetWindowAttribute(hwnd_, kDwmBackdropType, &backdrop, sizeof backdrop);
  }
}

// Reads the window's current styles and DPI, so the minimum tracking size matches the real frame.
RECT Window::FrameAroundClient(RECT client) const {
  return FrameAround(client, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)),
                     UINT(dpi()));
}

Point Window::ToScreen(Point p) const {
  // DIPs are scaled to client pixels and then moved to screen pixels; the result is in pixels, and
  // without a window only the scaling applies.
  POINT pt = {LONG(std::lround(p.x * PixelScale())), LONG(std::lround(p.y * PixelScale()))};
  if (hwnd_) ClientToScreen(hwnd_, &pt);
  return {float(pt.x), float(pt.y)};
}

// ---- Host operations reaching the platform ----

void Window::RequestRedraw() {
  // FALSE: no erase, since each frame covers the whole client area.
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Window::SetPointerCapture(bool capture) {
  if (!hwnd_) return;
  if (capture) {
    SetCapture(hwnd_);
  } else {
    ReleasePlatformCapture();
  }
}

void Window::ReleasePlatformCapture() {
  if (!hwnd_ || GetCapture() != hwnd_) return;
  // ReleaseCapture sends WM_CAPTURECHANGED before it returns; the flag tells the handler this
  // release is the window's own and not a lost capture.
  releasingCapture_ = true;
  ReleaseCapture();
  releasingCapture_ = false;
}

void Window::ScheduleTimer(double seconds) {
  if (!hwnd_) return;
  // A negative delay means no host timer is due, so the timer is killed.
  if (seconds < 0) {
    ::KillTimer(hwnd_, kHostTimer);
  } else {
    ::SetTimer(hwnd_, kHostTimer, Detail::TimerMilliseconds(seconds), nullptr);
  }
}

void Window::UpdateTextInput() {
  if (!hwnd_) return;
  bool enable = FocusedAcceptsTextInput();
  // The IME context is switched only on a change: 0 detaches it so keys reach non-text widgets
  // without the IME, IACE_DEFAULT restores it.
  if (enable != imeEnabled_) {
    ImmAssociateContextEx(hwnd_, nullptr, enable ? IACE_DEFAULT : 0);
    imeEnabled_ = enable;
  }
  // While text input is on, the IME windows follow the caret on every update.
  if (enable) PlaceImeWindows();
}

void Window::EndComposition(bool commit) {
  if (!hwnd_) return;
  if (HIMC imc = ImmGetContext(hwnd_)) {
    // Commit keeps the composed text, cancel throws it away.
    ImmNotifyIME(imc, NI_COMPOSITIONSTR, commit ? CPS_COMPLETE : CPS_CANCEL, 0);
    ImmReleaseContext(hwnd_, imc);
  }
}

void Window::PlaceImeWindows() {
  HIMC imc = ImmGetContext(hwnd_);
  if (!imc) return;
  // ImePlacementFor turns the focused caret rectangle in DIPs into pixel points for the IME.
  Detail::ImePlacement place = Detail::ImePlacementFor(FocusedCaretRect(), dpi());
  COMPOSITIONFORM composition = {};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = {LONG(place.composition.x), LONG(place.composition.y)};
  ImmSetCompositionWindow(imc, &composition);
  CANDIDATEFORM candidate = {};
  candidate.dwIndex = 0;
  // CFS_EXCLUDE keeps the candidate list out of the exclude rectangle so it does not cover the
  // caret line.
  candidate.dwStyle = CFS_EXCLUDE;
  candidate.ptCurrentPos = {LONG(place.candidate.x), LONG(place.candidate.y)};
  candidate.rcArea = {LONG(place.exclude.x), LONG(place.exclude.y), LONG(place.exclude.Right()),
                      LONG(place.exclude.Bottom())};
  ImmSetCandidateWindow(imc, &candidate);
  ImmReleaseContext(hwnd_, imc);
}

// ---- Rendering ----

bool Window::EnsureTarget() {
  GraphicsDevice& device = GraphicsDevice::Instance();
  if (!device.EnsureDevice()) return false;
  // A generation change means the device was recreated after this swap chain was made, so the old
  // chain belongs to a dead device and is dropped.
  if (swapChain_ && generation_ != device.DeviceGeneration()) ReleaseDeviceResources();
  if (!swapChain_) {
    ComPtr<ID3D11Device> d3d = device.D3DDevice();
    ComPtr<IDXGIFactory2> factory = device.DxgiFactory();
    ComPtr<ID2D1Device> d2d = device.D2DDevice();
    if (!d3d || !factory || !d2d) return false;
    DXGI_SWAP_CHAIN_DESC1 desc = {};
    // At least one pixel each way, so a zero client size, as when minimized, still gives a buffer.
    desc.Width = UINT(std::max(1.0f, lastPixelSize_.width));
    desc.Height = UINT(std::max(1.0f, lastPixelSize_.height));
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // Two buffers with the flip-sequential model; Present(1, 0) then waits for one vertical blank.
    desc.BufferCount = 2;
    desc.Scaling = DXGI_SCALING_STRETCH;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
    desc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
    if (FAILED(factory->CreateSwapChainForHwnd(d3d.Get(), hwnd_, &desc, nullptr, nullptr, &swapChain_)) ||
        FAILED(d2d->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context_))) {
      // A half-made pair is dropped so the next call starts over.
      ReleaseDeviceResources();
      return false;
    }
    generation_ = device.DeviceGeneration();
  }
  // After a resize the chain stays but the bitmap is gone, so only the bitmap is made again.
  return target_ || CreateTargetBitmap();
}

bool Window::CreateTargetBitmap() {
  ComPtr<IDXGISurface> surface;
  if (FAILED(swapChain_->GetBuffer(0, IID_PPV_ARGS(&surface)))) return false;
  D2D1_BITMAP_PROPERTIES1 props = {};
  props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE};
  props.dpiX = props.dpiY = 96;  // the canvas does its own scaling
  // The bitmap serves only as a render target and is never drawn from.
  props.bitmapOptions = D2D1_BITMAP_OPTIONS_TARGET | D2D1_BITMAP_OPTIONS_CANNOT_DRAW;
  return SUCCEEDED(context_->CreateBitmapFromDxgiSurface(surface.Get(), &props, &target_));
}

void Window::ReleaseDeviceResources() {
  // The target is detached first so the context holds no reference to the back buffer.
  if (context_) context_->SetTarget(nullptr);
  target_.Reset();
  context_.Reset();
  swapChain_.Reset();
  // Generation 0 marks that no resources exist.
  generation_ = 0;
}

void Window::ResizeSwapChain() {
  if (!swapChain_) return;
  // DXGI refuses ResizeBuffers while any back-buffer reference is held, so the target is detached
  // and the bitmap dropped first.
  context_->SetTarget(nullptr);
  target_.Reset();
  UINT width = UINT(std::max(1.0f, lastPixelSize_.width));
  UINT height = UINT(std::max(1.0f, lastPixelSize_.height));
  // Buffer count 0 and DXGI_FORMAT_UNKNOWN keep the existing count and format; on failure
  // everything is dropped and the next frame builds afresh.
  if (FAILED(swapChain_->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, 0)) || !CreateTargetBitmap()) {
    ReleaseDeviceResources();  // the next frame makes everything anew
  }
}

void Window::RenderFrame() {
  // A nested call during a frame returns at once instead of drawing into a context that is already
  // drawing.
  if (painting_ || !hwnd_) return;
  painting_ = true;
  if (!EnsureTarget()) {
    painting_ = false;
    return;
  }
  Layout();
  context_->SetTarget(target_.Get());
  // At 96 DPI one Direct2D unit is one pixel; the canvas applies the window's own scale.
  context_->SetDpi(96, 96);
  context_->BeginDraw();
  {
    D2DCanvas canvas(context_.Get(), PixelScale());
    canvas.Clear(theme().windowBackground);
    Paint(canvas);
  }
  HRESULT hr = context_->EndDraw();
  bool lost = hr == HRESULT(D2DERR_RECREATE_TARGET);
  if (SUCCEEDED(hr)) {
    hr = swapChain_->Present(1, 0);
    // The Present result replaces hr; a failure other than removal or reset is neither a loss nor
    // a counted frame.
    lost = hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET;
  }
  painting_ = false;
  if (lost) {
    // Taken first because ReleaseDeviceResources resets generation_ to 0.
    uint32_t generation = generation_;
    ReleaseDeviceResources();
    GraphicsDevice::Instance().RecreateDevice(generation);
    // The redraw runs the next frame, which rebuilds everything on the new device.
    RequestRedraw();
    return;
  }
  if (SUCCEEDED(hr)) {
    // Counts only frames that were presented; the observer gets the running count.
    ++frames_;
    if (frameObserver_) frameObserver_(frames_);
  }
}

// GDI fill for WM_ERASEBKGND, so the client shows the theme background before Direct2D draws into
// it.
void Window::FillBackground(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  HBRUSH brush = CreateSolidBrush(ToColorRef(theme().windowBackground));
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

// ---- Messages ----

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE brings the create parameter, so from here on messages reach the object; earlier
  // ones go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  // WM_NCDESTROY is the last message; unlinking both ways stops any later call from reaching the
  // object.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    window->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // A derived window sees each message first through OnMessage; a handled result skips the
  // built-in handling.
  MessageResult own = window->OnMessage(message, wParam, lParam);
  if (own.handled) return own.result;
  return window->HandleMessage(message, wParam, lParam);
}

uint8_t Window::SampleModifiers() const {
  // GetKeyState's negative value means the key was down when the current message was posted, not
  // at this instant.
  auto down = [](int key) { return GetKeyState(key) < 0; };
  return Detail::ModifiersFrom(down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU), down(VK_LWIN) || down(VK_RWIN));
}

// Handlers may destroy this window; nothing touches the object after a host
// event unless the host link shows it still exists.
LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The window's DPI is read once it exists, on its monitor.
    case WM_CREATE: SetDpi(float(DpiOfWindow(hwnd_))); return 0;
    case WM_SIZE: HandleSize(wParam, lParam); return 0;
    case WM_ACTIVATE: SetActive(LOWORD(wParam) != WA_INACTIVE); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Begin and EndPaint validate the dirty region, otherwise WM_PAINT keeps coming; the whole
      // frame is then drawn through Direct2D.
      BeginPaint(hwnd_, &ps);
      EndPaint(hwnd_, &ps);
      RenderFrame();
      return 0;
    }
    case WM_CLOSE: {
      // Taken before OnClosing; a null host afterwards shows that the handler destroyed the
      // window.
      auto link = Link();
      OnClosing();
      if (!link->host) return 0;
      // Without a close handler the close is allowed; a handler returning false vetoes it.
      if (!closeHandler_ || closeHandler_()) {
        if (link->host) OnCloseAllowed();
      }
      return 0;
    }
    // The swap chain goes while the window handle still exists.
    case WM_DESTROY: ReleaseDeviceResources(); return 0;
    case WM_ERASEBKGND:
      if (!backdropActive_) FillBackground(reinterpret_cast<HDC>(wParam));
      // Returning 1 reports the background erased even when the backdrop skipped the fill, so the
      // system paints nothing there.
      return 1;
    case WM_SETTINGCHANGE: HandleSettingChange(wParam, lParam); return 0;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
    case WM_DWMCOLORIZATIONCOLORCHANGED: ApplyThemeFromProvider(); return 0;
    case WM_SETCURSOR:
      // Only the client area takes the host's cursor; frame areas go to DefWindowProcW and keep
      // system cursors.
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(Detail::SystemCursorId(Cursor()))));
        return TRUE;
      }
      break;
    case WM_MOUSEACTIVATE:
      // Clicks do not activate popups or non-activatable windows.
      if (IsPopup() || !options_.activatable) return MA_NOACTIVATE;
      break;
    case WM_GETMINMAXINFO:
      // A minimum in DIPs becomes a frame size in pixels: 200 by 100 DIPs at scale 1.5 is a 300 by
      // 150 client plus the frame; with no minimum the system default stays.
      if (minimumSize_.width > 0 || minimumSize_.height > 0) {
        RECT frame = FrameAroundClient({0, 0, LONG(std::lround(minimumSize_.width * PixelScale())),
                                        LONG(std::lround(minimumSize_.height * PixelScale()))});
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
        return 0;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (HandleKey(message, wParam, lParam)) return 0;
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (HandleChar(message, wParam, lParam)) return 0;
      break;
    case WM_IME_SETCONTEXT:
      // The text box draws the composition itself; the IME keeps its candidate list.
      if (FocusedAcceptsTextInput()) lParam &= ~LPARAM(ISC_SHOWUICOMPOSITIONWINDOW);
      // The changed lParam goes on to DefWindowProcW.
      break;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
      if (HandleIme(message, wParam, lParam)) return 0;
      break;
    case WM_SYSCOMMAND:
      // Commands IsBareKeyMenu accepts are swallowed, so DefWindowProcW never acts on them.
      if (Detail::IsBareKeyMenu(wParam, lParam)) return 0;
      break;
    case WM_TIMER:
      if (wParam == kHostTimer) {
        RunDueTimers();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Capture counts as lost only when another window took it; the window's own release and
      // capture moving to itself are ignored.
      if (!releasingCapture_ && reinterpret_cast<HWND>(lParam) != hwnd_) CaptureLost();
      return 0;
    case WM_MOUSELEAVE:
      // Tracking ends with WM_MOUSELEAVE, so the next move arms it again.
      trackingMouse_ = false;
      PointerLeave();
      return 0;
    case WM_DPICHANGED: HandleDpiChanged(wParam, lParam); return 0;
    default:
      // Any other message is tried as a mouse button; what is not one goes to DefWindowProcW.
      if (HandleMouse(message, wParam, lParam)) return 0;
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Window::HandleSize(WPARAM wParam, LPARAM lParam) {
  // When ClientSizeFrom gives nothing, the last size and swap chain stay as they are.
  std::optional<Size> size = Detail::ClientSizeFrom(wParam, lParam, dpi());
  if (!size) return;
  // lParam carries the new client width and height in pixels.
  lastPixelSize_ = {float(LOWORD(lParam)), float(HIWORD(lParam))};
  SetClientSize(*size);
  ResizeSwapChain();
  // Drawing inside the resize keeps the content in step while the user drags, and only for a
  // visible window.
  if (IsWindowVisible(hwnd_)) RenderFrame();
}

void Window::HandleDpiChanged(WPARAM wParam, LPARAM lParam) {
  // The new DPI is in the low word of wParam.
  SetDpi(float(LOWORD(wParam)));
  const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
  // The suggested rectangle keeps the window at a fitting size on the new monitor; the client size
  // is then read back from the window itself.
  SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT rc;
  GetClientRect(hwnd_, &rc);
  if (rc.right > 0 && rc.bottom > 0) {
    Point dips = Detail::PixelsToDips({float(rc.right), float(rc.bottom)}, dpi());
    SetClientSize({dips.x, dips.y});
  }
}

void Window::HandleSettingChange(WPARAM wParam, LPARAM lParam) {
  const auto* area = reinterpret_cast<const wchar_t*>(lParam);
  // A colour-set change, the area named in the light and dark switch, or a high contrast change
  // reapplies the theme.
  if ((area && std::wcscmp(area, L"ImmersiveColorSet") == 0) || wParam == SPI_SETHIGHCONTRAST) {
    ApplyThemeFromProvider();
  }
  if (wParam == SPI_SETKEYBOARDCUES) SetKeyboardCuesAlways(KeyboardCuesAlways());
}

bool Window::HandleKey(UINT message, WPARAM wParam, LPARAM lParam) {
  bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  KeyEvent e = Detail::KeyEventFrom(wParam, lParam, SampleModifiers(), system);
  bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  return down ? KeyDown(e) : KeyUp(e);
}

bool Window::HandleChar(UINT message, WPARAM wParam, LPARAM) {
  bool system = message == WM_SYSCHAR;
  std::optional<CharEvent> e = characters_.Feed(uint32_t(wParam), SampleModifiers(), system);
  if (!e) return true;  // half a pair, or a character widgets never see
  // Non-system characters count as handled even when no widget takes them; an unhandled WM_SYSCHAR
  // goes on to DefWindowProcW.
  return Char(*e) || !system;
}

bool Window::HandleMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so the point is
    // first moved to the client area.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd_, &pt);
    Point at = Detail::PixelsToDips({float(pt.x), float(pt.y)}, dpi());
    Wheel(Detail::WheelEventFrom(wParam, at, message == WM_MOUSEHWHEEL, SampleModifiers()));
    return true;
  }
  PointerEvent e;
  e.position = Detail::ClientPointFrom(lParam, dpi());
  e.modifiers = SampleModifiers();
  // The extra info of a mouse message tells whether pen or touch produced it.
  e.kind = Detail::PointerKindFromExtraInfo(uintptr_t(GetMessageExtraInfo()));
  if (message == WM_MOUSEMOVE) {
    if (!trackingMouse_) {
      TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd_, 0};
      // Armed once per entry into the window, so WM_MOUSELEAVE comes when the pointer leaves.
      trackingMouse_ = TrackMouseEvent(&track);
    }
    PointerMove(e);
    return true;
  }
  std::optional<Detail::ButtonMessage> button = Detail::ButtonMessageFrom(message);
  if (!button) return false;
  e.button = button->button;
  // ButtonMessageFrom supplies the click count, so double-click messages reach the host as second
  // clicks.
  e.clickCount = button->clickCount;
  if (button->down) {
    PointerDown(e);
  } else {
    PointerUp(e);
  }
  return true;
}

bool Window::HandleIme(UINT message, WPARAM, LPARAM lParam) {
  // Without a focused text widget the IME messages go to DefWindowProcW.
  if (!FocusedAcceptsTextInput()) return false;
  if (message == WM_IME_STARTCOMPOSITION) {
    Ime({ImeKind::Started});
    return true;
  }
  if (message == WM_IME_ENDCOMPOSITION) {
    Ime({ImeKind::Ended});
    return true;
  }
  HIMC imc = ImmGetContext(hwnd_);
  if (!imc) return false;
  ImeEvent result;
  ImeEvent update;
  // One WM_IME_COMPOSITION can carry both a finished result and a new composition; the result is
  // delivered first.
  bool hasResult = lParam & GCS_RESULTSTR;
  bool hasComposition = lParam & GCS_COMPSTR;
  if (hasResult) result = {ImeKind::Committed, CompositionString(imc, GCS_RESULTSTR)};
  if (hasComposition) {
    update.kind = ImeKind::Updated;
    update.text = CompositionString(imc, GCS_COMPSTR);
    // The cursor position is a character index; a negative error code becomes 0.
    update.caret = std::max<LONG>(0, ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0));
    LONG attributes = ImmGetCompositionStringW(imc, GCS_COMPATTR, nullptr, 0);
    if (attributes > 0) {
      // One attribute byte per composition character.
      update.attributes.resize(size_t(attributes));
      ImmGetCompositionStringW(imc, GCS_COMPATTR, update.attributes.data(), DWORD(attributes));
    }
  }
  // The context is released before any handler runs, since a handler may destroy the window.
  ImmReleaseContext(hwnd_, imc);
  auto link = Link();
  if (hasResult) Ime(result);
  // The committed text may have destroyed the window, so the update waits on the host link, and
  // the IME windows are moved only if the update left it alive.
  if (hasComposition && link->host) {
    Ime(update);
    if (link->host) PlaceImeWindows();
  }
  return true;
}

}  // namespace Corvan::Widget
