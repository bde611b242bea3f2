/*
 * Tests the theme functions against FakeAppearance, a reader backed by a map of registry values
 * and a high-contrast flag. Each test creates the fake, which installs itself on construction; on
 * destruction it puts back the silent reader and the System choice, so no global state carries
 * over. The cases cover the accent byte orders, the accent shift per mode, colour indexing and
 * defaults, the light/dark switch, the high-contrast mapping and the provider adjustment.
 */
#include "widget/theme.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Corvan::Widget {
namespace {

// Stands in for the registry and the system parameters.
class FakeAppearance : public IAppearanceReader {
 public:
  // Installs itself as soon as it exists, so it must outlive every theme call in its test.
  FakeAppearance() { SetAppearanceReader(this); }
  ~FakeAppearance() override {
    SetAppearanceReader(nullptr);
    SetThemeChoice(ThemeChoice::System);
  }

  std::optional<uint32_t> ReadUserDword(std::u16string_view key, std::u16string_view value) override {
    // Values are stored under the key, a backslash and the value name, the same form Set writes.
    auto it = values.find(std::u16string(key) + u"\\" + std::u16string(value));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool HighContrastOn() override { return highContrast; }
  // Gives each system colour a distinct value: enum position n yields 0x10 × (n + 1), so Window
  // (0) is 0x10 and HotLight (5) is 0x60.
  uint32_t SystemColorValue(SystemColor color) override { return 0x000010 * (uint32_t(color) + 1); }

  void Set(std::u16string_view value, uint32_t v) {
    // Only AppsUseLightTheme lives under Personalize; every other name goes under DWM, matching
    // where theme.cpp reads it.
    std::u16string key = value == u"AppsUseLightTheme"
                             ? u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"
                             : u"Software\\Microsoft\\Windows\\DWM";
    values[key + u"\\" + std::u16string(value)] = v;
  }

  std::map<std::u16string, uint32_t> values;
  bool highContrast = false;
};

TEST(Theme, AccentComesFromTheRegistryInItsByteOrder) {
  FakeAppearance system;
  EXPECT_EQ(ReadAccentColor().ToRgb(), 0x0078D4u);  // nothing stored

  // The top byte 0xC4 is masked off, and the result stays opaque.
  system.Set(u"ColorizationColor", 0xC4123456);  // blue in the lowest byte
  EXPECT_EQ(ReadAccentColor().ToRgb(), 0x123456u);
  EXPECT_EQ(ReadAccentColor().a, 1);

  // Red 0x00, green 0x78 and blue 0xD4 from the low byte up.
  system.Set(u"AccentColor", 0x00D47800);  // red in the lowest byte; wins over colorization
  EXPECT_EQ(ReadAccentColor().ToRgb(), 0x0078D4u);
}

TEST(Theme, AccentIsLightenedForDarkAndDarkenedForLight) {
  Color accent = Color::Rgb(0x0078D4);
  Theme dark = DarkTheme(accent);
  Theme light = LightTheme(accent);
  // Lighten by 0.35 turns red 0 into 89 (0x59) and blue 212 into 227 (0xE3); darken by 0.85 turns
  // blue 212 into 180 (0xB4).
  EXPECT_EQ(dark.accent.ToRgb(), 0x59A7E3u);
  EXPECT_EQ(light.accent.ToRgb(), 0x0066B4u);
  EXPECT_EQ(dark.accentHover.ToRgb(), 0x59A7E3u);
  EXPECT_FLOAT_EQ(dark.accentHover.a, 0.9f);
  EXPECT_FLOAT_EQ(light.accentPressed.a, 0.8f);
  EXPECT_EQ(dark.mode, ThemeMode::Dark);
  EXPECT_EQ(light.mode, ThemeMode::Light);
  EXPECT_FALSE(dark.highContrast);
}

TEST(Theme, TablesHoldTheirColoursAndMetrics) {
  Theme dark = DarkTheme(Color::Rgb(0x0078D4));
  Theme light = LightTheme(Color::Rgb(0x0078D4));
  EXPECT_EQ(dark.windowBackground.ToRgb(), 0x202020u);
  EXPECT_EQ(light.windowBackground.ToRgb(), 0xF3F3F3u);
  EXPECT_EQ(dark.ColorAt(27).ToRgb(), 0xFF99A4u);  // critical is last
  // Compares addresses, not values, so it proves index 21 maps onto the field itself.
  EXPECT_EQ(&light.ColorAt(21), &light.dividerStroke);
  EXPECT_FLOAT_EQ(light.controlFillHover.a, 0.85f);
  EXPECT_EQ(light.controlFillHover.ToRgb(), 0xE9E9E9u);

  Theme blank;
  // A default-constructed Theme has every colour equal to Color::Black().
  for (int i = 0; i < Theme::kColorCount; ++i) EXPECT_EQ(blank.ColorAt(i), Color::Black()) << i;
  EXPECT_EQ(blank.controlHeight, 32);
  EXPECT_EQ(blank.bodyFontSize, 14);
  EXPECT_EQ(blank.checkBoxSize, 20);
  EXPECT_EQ(blank.animationDuration, 0.15);
  // DefaultTheme is the light theme, so the default accent shows darkened.
  EXPECT_EQ(DefaultTheme().accent.ToRgb(), 0x0066B4u);
}

TEST(Theme, SystemThemeFollowsAppsUseLightTheme) {
  struct Case {
    std::optional<uint32_t> value;
    ThemeMode mode;
  } cases[] = {{std::nullopt, ThemeMode::Light}, {0, ThemeMode::Dark}, {1, ThemeMode::Light}};
  for (const Case& c : cases) {
    // A fresh fake each pass, so the previous case's stored value does not carry over.
    FakeAppearance system;
    if (c.value) system.Set(u"AppsUseLightTheme", *c.value);
    EXPECT_EQ(SystemTheme().mode, c.mode);
    EXPECT_EQ(ChooseTheme().mode, c.mode);
  }
}

TEST(Theme, HighContrastTakesEveryColourFromTheSystem) {
  FakeAppearance system;
  system.Set(u"AppsUseLightTheme", 0);
  system.highContrast = true;
  // A dark system and a Light choice are both set, to show that high contrast overrides each.
  SetThemeChoice(ThemeChoice::Light);
  Theme t = ChooseTheme();
  EXPECT_EQ(t.mode, ThemeMode::HighContrast);
  EXPECT_TRUE(t.highContrast);
  // The fake reports colour n as 0x0000n0 with red lowest: red = n * 16.
  auto from = [](SystemColor c) { return Color::Rgb((0x10 * (uint32_t(c) + 1)) << 16); };
  EXPECT_EQ(t.windowBackground, from(SystemColor::Window));
  EXPECT_EQ(t.focusInner, from(SystemColor::Window));
  EXPECT_EQ(t.textSecondary, from(SystemColor::WindowText));
  EXPECT_EQ(t.textOnAccentDisabled, from(SystemColor::GrayText));
  EXPECT_EQ(t.textOnAccent, from(SystemColor::HighlightText));
  EXPECT_EQ(t.accent, from(SystemColor::Highlight));
  EXPECT_EQ(t.critical, from(SystemColor::HotLight));
  EXPECT_EQ(t.subtleFillPressed, from(SystemColor::ButtonFace));
  EXPECT_EQ(t.controlStrongStroke, from(SystemColor::ButtonText));
  // Every colour is opaque, including those the dark theme gave partial alpha.
  for (int i = 0; i < Theme::kColorCount; ++i) EXPECT_EQ(t.ColorAt(i).a, 1) << i;
}

TEST(Theme, FixedChoiceAndProviderAdjustment) {
  FakeAppearance system;
  SetThemeChoice(ThemeChoice::Dark);
  // The adjustment runs after ChooseTheme, so it overrides the chosen value.
  auto provider = ThemeProvider([](Theme& t) { t.bodyFontSize = 15; });
  Theme t = provider();
  EXPECT_EQ(t.mode, ThemeMode::Dark);
  EXPECT_EQ(t.bodyFontSize, 15);
  SetThemeChoice(ThemeChoice::Light);
  // An empty adjust is accepted, and the provider reads the choice at call time.
  EXPECT_EQ(ThemeProvider({})().mode, ThemeMode::Light);
}

}  // namespace
}  // namespace Corvan::Widget
