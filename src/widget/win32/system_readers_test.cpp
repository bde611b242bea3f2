/*
 * Checks the Windows readers against the live system. ScopedUserDword temporarily changes the
 * current user's registry values, and the appearance tests install the reader so the toolkit
 * functions read through it. The remaining tests compare the readers' answers with direct Windows
 * calls or with plausible ranges.
 */
#include "widget/win32/system_readers.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <optional>

#include "widget/toolkit_text.h"

namespace Corvan::Widget {
namespace {

constexpr const wchar_t* kDwm = L"Software\\Microsoft\\Windows\\DWM";
constexpr const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets a DWORD under the current user for the test's duration and puts back
// what was there before (or removes it).
class ScopedUserDword {
 public:
  // The previous value is kept only if a DWORD was readable. If not, previous_ stays empty and the
  // destructor deletes the value.
  ScopedUserDword(const wchar_t* key, const wchar_t* value, std::optional<DWORD> data) : key_(key), value_(value) {
    DWORD old = 0;
    DWORD size = sizeof old;
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_DWORD, nullptr, &old, &size) == ERROR_SUCCESS) {
      previous_ = old;
    }
    Write(data);
  }
  ~ScopedUserDword() { Write(previous_); }

 private:
  void Write(std::optional<DWORD> data) {
    HKEY key;
    // If the key cannot be opened or created, the write is silently skipped.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != 0) return;
    if (data) {
      RegSetValueExW(key, value_, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*data), sizeof(DWORD));
    } else {
      RegDeleteValueW(key, value_);
    }
    RegCloseKey(key);
  }

  const wchar_t* key_;
  const wchar_t* value_;
  std::optional<DWORD> previous_;
};

// AccentColor stores its colour bytes with red lowest, so 0x00D47800 reads as RGB 0x0078D4. The
// dark theme's accent is expected to come out differently from the raw accent.
TEST(AppearanceReader, AccentAndModeFromTheUsersRegistry) {
  Win32AppearanceReader reader;
  ScopedAppearanceReader installed(&reader);
  {
    ScopedUserDword accent(kDwm, L"AccentColor", 0x00D47800);
    ScopedUserDword mode(kPersonalize, L"AppsUseLightTheme", 0);
    EXPECT_EQ(ReadAccentColor().ToRgb(), 0x0078D4u);
    Theme theme = SystemTheme();
    EXPECT_EQ(theme.mode, ThemeMode::Dark);
    EXPECT_EQ(theme.accent.ToRgb(), 0x59A7E3u);
  }
  {
    // With no AccentColor present, ColorizationColor is used: its top byte is dropped, so
    // 0xC4102030 gives 0x102030.
    ScopedUserDword accent(kDwm, L"AccentColor", std::nullopt);
    ScopedUserDword colorization(kDwm, L"ColorizationColor", 0xC4102030);  // blue in the lowest byte
    ScopedUserDword mode(kPersonalize, L"AppsUseLightTheme", 1);
    EXPECT_EQ(ReadAccentColor().ToRgb(), 0x102030u);
    EXPECT_EQ(SystemTheme().mode, ThemeMode::Light);
  }
  {
    // With neither value present, the accent falls back to 0x0078D4, and a missing
    // AppsUseLightTheme means the light theme.
    ScopedUserDword accent(kDwm, L"AccentColor", std::nullopt);
    ScopedUserDword colorization(kDwm, L"ColorizationColor", std::nullopt);
    ScopedUserDword mode(kPersonalize, L"AppsUseLightTheme", std::nullopt);
    EXPECT_EQ(ReadAccentColor().ToRgb(), 0x0078D4u);
    EXPECT_EQ(SystemTheme().mode, ThemeMode::Light);
  }
}

TEST(AppearanceReader, SystemColorsForHighContrast) {
  Win32AppearanceReader reader;
  // The expected values come from GetSysColor itself, so the test checks the index mapping and the
  // mask rather than particular colours.
  EXPECT_EQ(reader.SystemColorValue(SystemColor::Window), uint32_t(GetSysColor(COLOR_WINDOW)) & 0xFFFFFF);
  EXPECT_EQ(reader.SystemColorValue(SystemColor::HotLight), uint32_t(GetSysColor(COLOR_HOTLIGHT)) & 0xFFFFFF);
  EXPECT_FALSE(reader.HighContrastOn());  // a fresh prefix has it off
}

TEST(SystemReaders, UiLanguageAndSettings) {
  EXPECT_EQ(ReadUserUiLanguage(), GetUserDefaultUILanguage());
  Win32PlatformServices services;
  // These are range checks only, because the real values depend on the machine's settings.
  EXPECT_GE(services.DoubleClickSeconds(), 0.1);
  EXPECT_GT(services.DoubleClickDistance().width, 0);
  EXPECT_GE(services.CaretBlinkSeconds(), 0);
}

}  // namespace
}  // namespace Corvan::Widget
