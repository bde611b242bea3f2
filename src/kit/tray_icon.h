// TrayIcon: the program's icon in the notification area, with its tooltip,
// balloons, click, double-click, context-menu and hover events, and a hidden host
// window for its menu. The shell and the hidden window are behind ITrayBackend
// (win32/tray_backend_win32.h on Windows); the backend's window hands its messages
// back through the On… methods. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Corvan::Widget::Kit {

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct TrayIconDescription {
  void* icon = nullptr;  // an HICON; null for the application's default icon
  std::u16string tooltip;
  bool hidden = false;
  // False: no shell call is made at all and every operation reports success.
  bool shellEnabled = true;
};

struct BalloonDescription {
  std::u16string title;  // up to 63 units reach the shell
  std::u16string text;   // up to 255
  bool error = false;    // error icon instead of the information icon
};

// Shell_NotifyIcon's operations and the fields of its record this icon uses.
enum class TrayShellCall : uint8_t { Add, Modify, Delete, SetVersion };

namespace TrayFlag {
constexpr uint32_t Message = 0x01;
constexpr uint32_t Icon = 0x02;
constexpr uint32_t Tip = 0x04;
constexpr uint32_t State = 0x08;
constexpr uint32_t Info = 0x10;
constexpr uint32_t ShowTip = 0x80;
}  // namespace TrayFlag

struct TrayShellRecord {
  uint32_t flags = 0;
  void* icon = nullptr;
  std::u16string tooltip;  // already cut to what the shell takes
  bool hidden = false;
  std::u16string balloonTitle;
  std::u16string balloonText;
  uint32_t balloonIcon = 0;  // 1 information, 3 error
};

// Events the shell reports through the icon's callback message.
namespace TrayEvent {
constexpr uint32_t MouseMove = 0x200;
constexpr uint32_t DoubleClick = 0x203;
constexpr uint32_t ContextMenu = 0x7B;
constexpr uint32_t Select = 0x400;
constexpr uint32_t KeySelect = 0x401;
constexpr uint32_t BalloonHide = 0x403;
constexpr uint32_t BalloonTimeout = 0x404;
constexpr uint32_t BalloonClick = 0x405;
}  // namespace TrayEvent

class TrayIcon;

class ITrayBackend {
 public:
  virtual ~ITrayBackend() = default;
  // Creates the hidden window on first use; its messages go to `icon`'s On…
  // methods. False when it cannot be created.
  virtual bool EnsureWindow(TrayIcon& icon) = 0;
  virtual bool Shell(TrayShellCall call, const TrayShellRecord& record) = 0;
  // The application's icon at the primary monitor's DPI (never null).
  virtual void* DefaultIcon() = 0;
  virtual uint32_t DoubleClickTimeMs() = 0;
  virtual uint64_t TickMs() = 0;
  virtual void StartClickTimer(uint32_t ms) = 0;
  virtual void StopClickTimer() = 0;
};

// The toolkit's side of the tray menu, which the program supplies: a hidden host
// window that owns the menu, and the menu itself.
class ITrayMenuHost {
 public:
  virtual ~ITrayMenuHost() = default;
  // Takes the DPI of the monitor that holds `point`.
  virtual void MoveToMonitorOf(ScreenPoint point) = 0;
  virtual void ShowInForeground() = 0;
  virtual void Hide() = 0;
};

class ITrayMenu {
 public:
  virtual ~ITrayMenu() = default;
  virtual void SetOnClosed(std::function<void()> closed) = 0;
  virtual void OpenAt(ITrayMenuHost& owner, ScreenPoint point) = 0;
};

class TrayIcon {
 public:
  using PointHandler = std::function<void(ScreenPoint)>;

  explicit TrayIcon(std::unique_ptr<ITrayBackend> backend);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Adds the icon (removing it first when added); false when the window or the
  // shell call fails.
  bool Add(const TrayIconDescription& description);
  void Remove();
  void SetTooltip(std::u16string_view text);
  // False when the icon is not added; `click` runs when the user clicks the balloon.
  bool Balloon(const BalloonDescription& balloon, std::function<void()> click);
  // Opens `menu` at `point`, owned by the menu host (created on first use).
  void ShowMenu(ITrayMenu& menu, ScreenPoint point, std::function<void()> closed);

  void SetOnClick(PointHandler handler) { click_ = std::move(handler); }
  void SetOnDoubleClick(PointHandler handler) { doubleClick_ = std::move(handler); }
  void SetOnContextMenu(PointHandler handler) { contextMenu_ = std::move(handler); }
  void SetOnHover(PointHandler handler) { hover_ = std::move(handler); }
  void SetTrace(std::function<void(std::u16string_view)> trace) { trace_ = std::move(trace); }
  void SetMenuHostFactory(std::function<std::unique_ptr<ITrayMenuHost>()> factory) {
    menuHostFactory_ = std::move(factory);
  }

  bool IsAdded() const { return added_; }

  // From the backend's window.
  void OnShellEvent(uint32_t event, ScreenPoint point);
  void OnClickTimer();
  void OnShellRestarted();
  void OnDisplayChanged();

 private:
  TrayShellRecord Record(uint32_t flags) const;
  bool Shell(TrayShellCall call, const TrayShellRecord& record);
  bool SendAdd();
  void Trace(std::u16string_view text);

  std::unique_ptr<ITrayBackend> backend_;
  void* icon_ = nullptr;
  bool defaultIcon_ = false;
  std::u16string tooltip_;
  bool hidden_ = false;
  bool shellEnabled_ = true;
  bool added_ = false;

  PointHandler click_, doubleClick_, contextMenu_, hover_;
  std::function<void()> balloonClick_;
  std::function<void(std::u16string_view)> trace_;

  bool clickPending_ = false;
  ScreenPoint pendingPoint_;
  uint64_t lastDoubleClick_ = 0;
  bool hadDoubleClick_ = false;

  std::function<std::unique_ptr<ITrayMenuHost>()> menuHostFactory_;
  std::unique_ptr<ITrayMenuHost> menuHost_;
};

// `text` cut to at most `maxUnits` UTF-16 units without splitting a surrogate pair.
std::u16string CutForShell(std::u16string_view text, size_t maxUnits);

}  // namespace Corvan::Widget::Kit
