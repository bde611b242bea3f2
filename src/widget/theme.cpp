/*
 * Builds Theme records for light, dark and high-contrast appearance and picks one from what the
 * installed IAppearanceReader reports and the process-wide ThemeChoice. The reader and the choice
 * live in file-scope state shared by every function here; SetAppearanceReader and
 * ScopedAppearanceReader swap the reader, falling back to SilentReader, which reports nothing.
 * ChooseTheme checks high contrast first, then the choice, then SystemTheme. The dark and light
 * builders derive the accent states from one accent colour through SetAccentColors. Theme::ColorAt
 * reaches the 28 colour members through a table of member pointers, so the high-contrast theme can
 * fill them in a loop.
 */
#include "widget/theme.h"

namespace Corvan::Widget {

namespace {

constexpr Color kDefaultAccent = Color::Rgb(0x0078D4);
constexpr std::u16string_view kDwmKey = u"Software\\Microsoft\\Windows\\DWM";
constexpr std::u16string_view kPersonalizeKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The fallback reader reports no registry values and high contrast off, so ChooseTheme yields the
// light theme with the default accent; only SystemColorValue returns data.
class SilentReader : public IAppearanceReader {
 public:
  std::optional<uint32_t> ReadUserDword(std::u16string_view, std::u16string_view) override { return std::nullopt; }
  bool HighContrastOn() override { return false; }
  // The classic system colours, so a high-contrast theme stays legible.
  uint32_t SystemColorValue(SystemColor color) override {
    // The values are in the red-lowest order of SystemColorValue, so HighContrastTheme converts
    // them with FromRedLowFirst like a real reader's.
    switch (color) {
      case SystemColor::Window: return 0xFFFFFF;
      case SystemColor::WindowText: return 0x000000;
      case SystemColor::GrayText: return 0x6D6D6D;
      case SystemColor::HighlightText: return 0xFFFFFF;
      case SystemColor::Highlight: return 0xD77800;
      case SystemColor::HotLight: return 0xCC6600;
      case SystemColor::ButtonFace: return 0xF0F0F0;
      case SystemColor::ButtonText: return 0x000000;
    }
    // Reached only for a value outside the eight enumerators, and 0 becomes black.
    return 0;
  }
};

SilentReader silentReader;
// Never null, because SetAppearanceReader maps null back to silentReader, so the theme functions
// call through it without checks.
IAppearanceReader* reader = &silentReader;
ThemeChoice themeChoice = ThemeChoice::System;

// Moves each channel the fraction `amount` of the way to 1 and keeps alpha; channels are floats in
// 0..1. With 0x0078D4 and 0.35, green 120 becomes 120 + 135 × 0.35 ≈ 167 (0xA7), giving 0x59A7E3.
Color Lighten(Color c, float amount) {
  return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}
// Scales each channel toward 0 and keeps alpha; 0x0078D4 at 0.85 gives 0x0066B4, since blue 212 ×
// 0.85 ≈ 180 = 0xB4.
Color Darken(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

// The two byte orders the system stores colours in.
Color FromRedLowFirst(uint32_t v) { return Color::Rgb(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF)); }
// Reads the value as 0xRRGGBB; the mask drops the top byte, so 0xC4123456 gives 0x123456.
Color FromBlueLowFirst(uint32_t v) { return Color::Rgb(v & 0xFFFFFF); }

// Entry i is the member ColorAt(i) refers to. Its order must match kSource in HighContrastTheme
// and the 0-to-27 numbering in the header, and it holds exactly kColorCount entries.
constexpr Color Theme::*kColorMembers[Theme::kColorCount] = {
    &Theme::windowBackground,
    &Theme::layerFill,
    &Theme::surfaceBackground,
    &Theme::textPrimary,
    &Theme::textSecondary,
    &Theme::textDisabled,
    &Theme::textOnAccent,
    &Theme::accent,
    &Theme::accentHover,
    &Theme::accentPressed,
    &Theme::accentDisabled,
    &Theme::textOnAccentDisabled,
    &Theme::controlFill,
    &Theme::controlFillHover,
    &Theme::controlFillPressed,
    &Theme::controlFillDisabled,
    &Theme::controlStroke,
    &Theme::controlStrongStroke,
    &Theme::controlSubtleStroke,
    &Theme::subtleFillHover,
    &Theme::subtleFillPressed,
    &Theme::dividerStroke,
    &Theme::focusOuter,
    &Theme::focusInner,
    &Theme::scrim,
    &Theme::success,
    &Theme::caution,
    &Theme::critical,
};

// The hover and pressed states are the same colour at alpha 0.9 and 0.8.
void SetAccentColors(Theme& t, Color accent) {
  t.accent = accent;
  t.accentHover = accent.WithAlpha(0.9f);
  t.accentPressed = accent.WithAlpha(0.8f);
}

}  // namespace

// index must be in 0..kColorCount-1; it goes straight into the member-pointer table.
Color& Theme::ColorAt(int index) { return this->*kColorMembers[index]; }
const Color& Theme::ColorAt(int index) const { return this->*kColorMembers[index]; }

// Null restores the silent reader rather than storing null.
void SetAppearanceReader(IAppearanceReader* r) { reader = r ? r : &silentReader; }
// Hides the silent reader behind nullptr, so a saved value handed back to SetAppearanceReader
// restores the same state.
IAppearanceReader* CurrentAppearanceReader() { return reader == &silentReader ? nullptr : reader; }

// Saves what CurrentAppearanceReader returns, so the destructor puts back either the earlier
// reader or the silent one.
ScopedAppearanceReader::ScopedAppearanceReader(IAppearanceReader* r) : previous_(CurrentAppearanceReader()) {
  SetAppearanceReader(r);
}
ScopedAppearanceReader::~ScopedAppearanceReader() { SetAppearanceReader(previous_); }

Theme DarkTheme(Color accent) {
  Theme t;
  t.mode = ThemeMode::Dark;
  t.windowBackground = Color::Rgb(0x202020);
  t.layerFill = Color::White(0.0538f);
  t.surfaceBackground = Color::Rgb(0x2C2C2C);
  t.textPrimary = Color::White();
  t.textSecondary = Color::White(0.786f);
  t.textDisabled = Color::White(0.363f);
  t.textOnAccent = Color::Black();
  // Dark backgrounds take a lightened accent; with the default accent this is 0x59A7E3.
  SetAccentColors(t, Lighten(accent, 0.35f));
  t.accentDisabled = Color::White(0.158f);
  t.textOnAccentDisabled = Color::White(0.53f);
  t.controlFill = Color::White(0.0605f);
  t.controlFillHover = Color::White(0.0837f);
  t.controlFillPressed = Color::White(0.0326f);
  t.controlFillDisabled = Color::White(0.0419f);
  t.controlStroke = Color::White(0.0698f);
  t.controlStrongStroke = Color::White(0.544f);
  t.controlSubtleStroke = Color::White(0.0698f);
  t.subtleFillHover = Color::White(0.0605f);
  t.subtleFillPressed = Color::White(0.0326f);
  t.dividerStroke = Color::White(0.0837f);
  t.focusOuter = Color::White();
  t.focusInner = Color::Black(0.7f);
  t.scrim = Color::White(0.2f);
  t.success = Color::Rgb(0x6CCB5F);
  t.caution = Color::Rgb(0xFCE100);
  t.critical = Color::Rgb(0xFF99A4);
  return t;
}

Theme LightTheme(Color accent) {
  Theme t;
  t.mode = ThemeMode::Light;
  t.windowBackground = Color::Rgb(0xF3F3F3);
  t.layerFill = Color::White(0.7f);
  t.surfaceBackground = Color::Rgb(0xFCFCFC);
  t.textPrimary = Color::Black(0.896f);
  t.textSecondary = Color::Black(0.606f);
  t.textDisabled = Color::Black(0.361f);
  t.textOnAccent = Color::White();
  // Light backgrounds take a darkened accent, 0x0066B4 for the default.
  SetAccentColors(t, Darken(accent, 0.85f));
  t.accentDisabled = Color::Black(0.22f);
  t.textOnAccentDisabled = Color::White();
  t.controlFill = Color::White(0.7f);
  t.controlFillHover = Color::Rgb(0xE9E9E9, 0.85f);
  t.controlFillPressed = Color::Rgb(0xDADADA, 0.85f);
  t.controlFillDisabled = Color::Rgb(0xF9F9F9, 0.3f);
  t.controlStroke = Color::Black(0.16f);
  t.controlStrongStroke = Color::Black(0.447f);
  t.controlSubtleStroke = Color::Black(0.0578f);
  t.subtleFillHover = Color::Black(0.075f);
  t.subtleFillPressed = Color::Black(0.05f);
  t.dividerStroke = Color::Black(0.0578f);
  t.focusOuter = Color::Black(0.896f);
  t.focusInner = Color::White();
  t.scrim = Color::Black(0.2f);
  t.success = Color::Rgb(0x0F7B0F);
  t.caution = Color::Rgb(0x9D5D00);
  t.critical = Color::Rgb(0xC42B1C);
  return t;
}

Theme HighContrastTheme() {
  // Which system colour each of the 28 theme colours takes, in theme order.
  static constexpr SystemColor kSource[Theme::kColorCount] = {
      SystemColor::Window,     SystemColor::Window,     SystemColor::Window,        SystemColor::WindowText,
      SystemColor::WindowText, SystemColor::GrayText,   SystemColor::HighlightText, SystemColor::Highlight,
      SystemColor::HotLight,   SystemColor::HotLight,   SystemColor::ButtonFace,    SystemColor::GrayText,
      SystemColor::ButtonFace, SystemColor::ButtonFace, SystemColor::ButtonFace,    SystemColor::ButtonFace,
      SystemColor::ButtonText, SystemColor::ButtonText, SystemColor::GrayText,      SystemColor::ButtonFace,
      SystemColor::ButtonFace, SystemColor::WindowText, SystemColor::HotLight,      SystemColor::Window,
      SystemColor::GrayText,   SystemColor::HotLight,   SystemColor::HotLight,      SystemColor::HotLight,
  };
  // Starts from the dark theme only for the non-colour fields; the loop below overwrites all 28
  // colours.
  Theme t = DarkTheme(kDefaultAccent);
  t.mode = ThemeMode::HighContrast;
  t.highContrast = true;
  // Each colour comes through FromRedLowFirst and is opaque, so any alpha the dark theme set is
  // dropped.
  for (int i = 0; i < Theme::kColorCount; ++i) t.ColorAt(i) = FromRedLowFirst(reader->SystemColorValue(kSource[i]));
  return t;
}

Color ReadAccentColor() {
  // AccentColor is checked first and wins when both values exist; ColorizationColor is read only
  // when it is missing.
  if (auto v = reader->ReadUserDword(kDwmKey, u"AccentColor")) return FromRedLowFirst(*v);
  if (auto v = reader->ReadUserDword(kDwmKey, u"ColorizationColor")) return FromBlueLowFirst(*v);
  return kDefaultAccent;
}

Theme SystemTheme() {
  auto light = reader->ReadUserDword(kPersonalizeKey, u"AppsUseLightTheme");
  Color accent = ReadAccentColor();
  // A missing value or any nonzero value gives light; only a stored 0 gives dark.
  return light && *light == 0 ? DarkTheme(accent) : LightTheme(accent);
}

const Theme& DefaultTheme() {
  // Built once on the first call from constants, so it ignores the installed reader and the theme
  // choice.
  static const Theme theme = LightTheme(kDefaultAccent);
  return theme;
}

void SetThemeChoice(ThemeChoice choice) { themeChoice = choice; }
ThemeChoice CurrentThemeChoice() { return themeChoice; }

// Saves the raw choice, so nested scopes restore in reverse order.
ScopedThemeChoice::ScopedThemeChoice(ThemeChoice choice) : previous_(themeChoice) { themeChoice = choice; }
ScopedThemeChoice::~ScopedThemeChoice() { themeChoice = previous_; }

Theme ChooseTheme() {
  // High contrast overrides the theme choice, even a fixed Light or Dark.
  if (reader->HighContrastOn()) return HighContrastTheme();
  switch (themeChoice) {
    // A fixed mode still takes the user's accent colour.
    case ThemeChoice::Light: return LightTheme(ReadAccentColor());
    case ThemeChoice::Dark: return DarkTheme(ReadAccentColor());
    case ThemeChoice::System: break;
  }
  return SystemTheme();
}

std::function<Theme()> ThemeProvider(std::function<void(Theme&)> adjust) {
  // The adjust function is moved into the closure. Every call goes through ChooseTheme again, so
  // the provider follows appearance changes.
  return [adjust = std::move(adjust)] {
    Theme t = ChooseTheme();
    // An empty std::function is skipped rather than called.
    if (adjust) adjust(t);
    return t;
  };
}

}  // namespace Corvan::Widget
