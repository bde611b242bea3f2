// The Windows answers to the toolkit's questions about the system: the
// appearance (registry values of the current user, high contrast, system
// colours), the user's UI language, and the platform services (clipboard,
// caret blink and double-click settings, Caps Lock, monitors and their DPI).
// Installed by InitToolkit; usable on their own in tests. UI thread only.
#pragma once

#include <cstdint>

#include "widget/platform_services.h"
#include "widget/theme.h"

namespace Corvan::Widget {

class Win32AppearanceReader : public IAppearanceReader {
 public:
  std::optional<uint32_t> ReadUserDword(std::u16string_view key, std::u16string_view value) override;
  bool HighContrastOn() override;
  uint32_t SystemColorValue(SystemColor color) override;
};

// GetUserDefaultUILanguage, in the shape SetUserUiLanguageReader takes.
uint16_t ReadUserUiLanguage();

class Win32PlatformServices : public IPlatformServices {
 public:
  std::optional<std::u16string> ClipboardText() override;
  bool SetClipboardText(std::u16string_view text) override;
  double CaretBlinkSeconds() override;
  double DoubleClickSeconds() override;
  Size DoubleClickDistance() override;
  bool CapsLockOn() override;
  std::optional<MonitorInfo> MonitorAt(Point screen) override;
  std::optional<MonitorInfo> PrimaryMonitor() override;
};

}  // namespace Corvan::Widget
