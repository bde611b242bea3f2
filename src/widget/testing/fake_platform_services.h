// FakePlatformServices: platform services for tests, answering from public
// fields. The clipboard is a plain value (a failing clipboard neither reads nor
// writes); monitors are a list whose first entry is the primary one, and a point
// outside every monitor belongs to the nearest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "widget/platform_services.h"

namespace Corvan::Widget::Testing {

class FakePlatformServices : public IPlatformServices {
 public:
  std::optional<std::u16string> clipboard;
  bool clipboardFails = false;
  int clipboardWrites = 0;  // successful writes
  double caretBlink = 0.53;
  double doubleClick = 0.5;
  Size doubleClickDistance = {4, 4};
  bool capsLock = false;
  std::vector<MonitorInfo> monitors;

  std::optional<std::u16string> ClipboardText() override;
  bool SetClipboardText(std::u16string_view text) override;
  double CaretBlinkSeconds() override { return caretBlink; }
  double DoubleClickSeconds() override { return doubleClick; }
  Size DoubleClickDistance() override { return doubleClickDistance; }
  bool CapsLockOn() override { return capsLock; }
  std::optional<MonitorInfo> MonitorAt(Point screen) override;
  std::optional<MonitorInfo> PrimaryMonitor() override;
};

// Installs a fresh FakePlatformServices for its lifetime and restores the
// previous services afterwards.
class ScopedFakePlatformServices {
 public:
  ScopedFakePlatformServices() : installed_(&services_) {}
  FakePlatformServices& services() { return services_; }
  FakePlatformServices* operator->() { return &services_; }

 private:
  FakePlatformServices services_;
  ScopedPlatformServices installed_;
};

}  // namespace Corvan::Widget::Testing
