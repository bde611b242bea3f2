// Theme: the colours and metrics a Host hands to its widgets, built from the
// system's appearance (light or dark mode, accent colour, high contrast).
//
// The system is read through an IAppearanceReader; the platform layer installs the
// real one, tests install fakes. Without one the system reports nothing (light
// mode, accent #0078D4, no high contrast). Theme functions run on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "widget/types.h"

namespace Corvan::Widget {

enum class ThemeMode : int32_t { Light = 0, Dark = 1, HighContrast = 2 };

struct Theme {
  static constexpr int kColorCount = 28;

  ThemeMode mode = ThemeMode::Light;

  Color windowBackground;
  Color layerFill;
  Color surfaceBackground;
  Color textPrimary;
  Color textSecondary;
  Color textDisabled;
  Color textOnAccent;
  Color accent;
  Color accentHover;
  Color accentPressed;
  Color accentDisabled;
  Color textOnAccentDisabled;
  Color controlFill;
  Color controlFillHover;
  Color controlFillPressed;
  Color controlFillDisabled;
  Color controlStroke;
  Color controlStrongStroke;
  Color controlSubtleStroke;
  Color subtleFillHover;
  Color subtleFillPressed;
  Color dividerStroke;
  Color focusOuter;
  Color focusInner;
  Color scrim;
  Color success;
  Color caution;
  Color critical;

  float controlHeight = 32;
  float cornerRadius = 4;
  float popupCornerRadius = 8;
  float spacing = 8;
  float buttonPadding = 11;
  float bodyFontSize = 14;
  float captionFontSize = 12;
  float subtitleFontSize = 20;
  float iconSize = 16;
  float checkBoxSize = 20;
  // Kept in their places in the record; no control reads them yet.
  std::array<float, 4> spareMetrics = {40, 20, 3, 2};

  double animationDuration = 0.15;
  bool highContrast = false;

  // The colours in their fixed order, 0 (windowBackground) to 27 (critical).
  Color& ColorAt(int index);
  const Color& ColorAt(int index) const;
};

// The system colours the high-contrast theme is made of.
enum class SystemColor : int32_t {
  Window,
  WindowText,
  GrayText,
  HighlightText,
  Highlight,
  HotLight,
  ButtonFace,
  ButtonText,
};

// What the theme reads from the operating system.
class IAppearanceReader {
 public:
  virtual ~IAppearanceReader() = default;
  // A DWORD value under the current user's registry key, nullopt when missing.
  virtual std::optional<uint32_t> ReadUserDword(std::u16string_view key, std::u16string_view value) = 0;
  virtual bool HighContrastOn() = 0;
  // A system colour as 0x00BBGGRR (red in the lowest byte).
  virtual uint32_t SystemColorValue(SystemColor color) = 0;
};

// Installs the reader (not owned; it must outlive its use). Null restores the
// reader that reports nothing.
void SetAppearanceReader(IAppearanceReader* reader);
IAppearanceReader* CurrentAppearanceReader();

// Installs a reader for its lifetime and restores the previous one afterwards.
class ScopedAppearanceReader {
 public:
  explicit ScopedAppearanceReader(IAppearanceReader* reader);
  ~ScopedAppearanceReader();
  ScopedAppearanceReader(const ScopedAppearanceReader&) = delete;
  ScopedAppearanceReader& operator=(const ScopedAppearanceReader&) = delete;

 private:
  IAppearanceReader* previous_;
};

Theme DarkTheme(Color accent);
Theme LightTheme(Color accent);
Theme HighContrastTheme();
// Light unless the system's "apps use light theme" value reads 0; accent from
// ReadAccentColor.
Theme SystemTheme();
// The user's accent colour, #0078D4 when the system has none.
Color ReadAccentColor();

// The light theme with accent #0078D4, used by widgets without a host.
const Theme& DefaultTheme();

// The process-wide choice between following the system and a fixed mode.
enum class ThemeChoice : int32_t { System = 0, Light = 1, Dark = 2 };
void SetThemeChoice(ThemeChoice choice);
ThemeChoice CurrentThemeChoice();

// Sets the choice for its lifetime and restores the previous one afterwards.
class ScopedThemeChoice {
 public:
  explicit ScopedThemeChoice(ThemeChoice choice);
  ~ScopedThemeChoice();
  ScopedThemeChoice(const ScopedThemeChoice&) = delete;
  ScopedThemeChoice& operator=(const ScopedThemeChoice&) = delete;

 private:
  ThemeChoice previous_;
};

// The theme a window should show now: high contrast when the system has it on,
// otherwise as the theme choice says.
Theme ChooseTheme();

// A provider for a window: ChooseTheme, then `adjust` (may be empty) edits the
// result. The window calls it at creation and on every appearance change.
std::function<Theme()> ThemeProvider(std::function<void(Theme&)> adjust);

}  // namespace Corvan::Widget
