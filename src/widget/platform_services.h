// IPlatformServices: the operating-system settings and services that controls
// ask for directly — the clipboard's text, caret blink and double-click timing,
// the Caps Lock state, and the monitors with their work areas and DPI.
//
// The window layer installs the real services; tests install a fake
// (widget/testing/fake_platform_services.h). Without either, a quiet default
// answers: no clipboard, the usual timings, Caps Lock off, no monitor
// information. Installation and use belong to the UI thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "widget/types.h"

namespace Corvan::Widget {

// One monitor, in screen pixels.
struct MonitorInfo {
  Rect bounds;
  Rect workArea;  // without the task bar and docked tool bars
  float dpi = 96;
  friend bool operator==(const MonitorInfo&, const MonitorInfo&) = default;
};

class IPlatformServices {
 public:
  virtual ~IPlatformServices() = default;
  // nullopt when the clipboard holds no text or cannot be opened.
  virtual std::optional<std::u16string> ClipboardText() = 0;
  // False when the clipboard could not be written.
  virtual bool SetClipboardText(std::u16string_view text) = 0;
  // How long the caret stays on, and then off; 0 when it does not blink.
  virtual double CaretBlinkSeconds() = 0;
  // The longest time between the presses of a double click.
  virtual double DoubleClickSeconds() = 0;
  // Width and height in pixels of the box the second press must fall into.
  virtual Size DoubleClickDistance() = 0;
  virtual bool CapsLockOn() = 0;
  // The monitor containing `screen` (pixels), or the nearest one; nullopt without
  // monitor information.
  virtual std::optional<MonitorInfo> MonitorAt(Point screen) = 0;
  virtual std::optional<MonitorInfo> PrimaryMonitor() = 0;
};

// The installed services, or the quiet default.
IPlatformServices& PlatformServices();
// Not owned; must outlive its installation. Null restores the quiet default.
void SetPlatformServices(IPlatformServices* services);

// Installs services for its lifetime and restores the previous ones afterwards.
class ScopedPlatformServices {
 public:
  explicit ScopedPlatformServices(IPlatformServices* services);
  ~ScopedPlatformServices();
  ScopedPlatformServices(const ScopedPlatformServices&) = delete;
  ScopedPlatformServices& operator=(const ScopedPlatformServices&) = delete;

 private:
  IPlatformServices* previous_;
};

}  // namespace Corvan::Widget
