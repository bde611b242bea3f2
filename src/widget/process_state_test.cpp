// The process-wide state of the toolkit and its scoped installers: platform
// services, application hooks and modal counts, the text engine, the appearance
// reader and the UI language.
#include <gtest/gtest.h>

#include "widget/application.h"
#include "widget/platform_services.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/test_host.h"
#include "widget/text_layout.h"
#include "widget/theme.h"
#include "widget/toolkit_text.h"

namespace Corvan::Widget {
namespace {

using Testing::FakePlatformServices;
using Testing::ScopedFakePlatformServices;
using Testing::ScopedFakeTextEngine;
using Testing::TestHost;

// Assumes nothing is installed when the test starts, so every answer comes from the quiet default.
TEST(PlatformServices, QuietDefaultUntilServicesAreInstalledAndAfterwards) {
  EXPECT_FALSE(PlatformServices().SetClipboardText(u"x"));
  EXPECT_EQ(PlatformServices().ClipboardText(), std::nullopt);
  EXPECT_EQ(PlatformServices().MonitorAt({0, 0}), std::nullopt);
  {
    ScopedFakePlatformServices fake;
    fake->capsLock = true;
    EXPECT_TRUE(PlatformServices().CapsLockOn());
    EXPECT_TRUE(PlatformServices().SetClipboardText(u"한글"));
    EXPECT_EQ(PlatformServices().ClipboardText(), u"한글");
    {
      FakePlatformServices inner;
      // The nested fake, whose Caps Lock is off, shadows the outer one until the scope ends.
      ScopedPlatformServices nested(&inner);
      EXPECT_FALSE(PlatformServices().CapsLockOn());
    }
    EXPECT_TRUE(PlatformServices().CapsLockOn());
    // With clipboardFails set, a write fails and a read yields nothing; the write count stays at
    // 1, counting only the earlier successful write.
    fake->clipboardFails = true;
    EXPECT_FALSE(PlatformServices().SetClipboardText(u"y"));
    EXPECT_EQ(PlatformServices().ClipboardText(), std::nullopt);
    EXPECT_EQ(fake->clipboardWrites, 1);
  }
  EXPECT_FALSE(PlatformServices().CapsLockOn());
}

TEST(PlatformServices, FakeMonitorsAnswerByContainmentThenNearness) {
  FakePlatformServices fake;
  EXPECT_EQ(fake.PrimaryMonitor(), std::nullopt);
  // Rect values are x, y, width, height, so the right monitor starts exactly where the left one
  // ends.
  MonitorInfo left = {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96};
  MonitorInfo right = {{1920, 0, 2560, 1440}, {1920, 0, 2560, 1400}, 144};
  fake.monitors = {left, right};
  EXPECT_EQ(fake.PrimaryMonitor(), left);
  EXPECT_EQ(fake.MonitorAt({100, 100}), left);
  EXPECT_EQ(fake.MonitorAt({1920, 10}), right);    // the shared edge belongs to the right one
  EXPECT_EQ(fake.MonitorAt({5000, 1300}), right);  // off every monitor: the nearest
  // A point to the left of and below every monitor goes to the left one, as the nearest.
  EXPECT_EQ(fake.MonitorAt({-50, 1200}), left);
}

TEST(ApplicationHooks, ScopedHooksRestoreThePreviousOnes) {
  Application app;
  int outer = 0;
  app.hooks().windowOptions = [&](WindowOptions&) { ++outer; };
  {
    // The scoped hooks replace the whole set while the scope lasts; the outer windowOptions hook
    // is not called.
    ScopedApplicationHooks scoped({[](WindowOptions& o) { o.position = {-32000, -32000}; }, {}}, app);
    WindowOptions options;
    app.hooks().windowOptions(options);
    EXPECT_EQ(options.position, (Point{-32000, -32000}));
    EXPECT_EQ(outer, 0);
  }
  WindowOptions options;
  app.hooks().windowOptions(options);
  EXPECT_EQ(outer, 1);
}

TEST(ApplicationHooks, ModalDialogsAreCountedPerOwnerWhileOpen) {
  Application app;
  TestHost owner;
  TestHost other;
  {
    // Modal scopes count per owner, with null as an owner of its own; each count drops back as its
    // scopes end.
    Application::ModalScope first(app, &owner);
    {
      Application::ModalScope nested(app, &owner);
      Application::ModalScope unowned(app, nullptr);
      EXPECT_EQ(app.OpenModalDialogs(&owner), 2);
      EXPECT_EQ(app.OpenModalDialogs(nullptr), 1);
      EXPECT_EQ(app.OpenModalDialogs(&other), 0);
    }
    EXPECT_EQ(app.OpenModalDialogs(&owner), 1);
    EXPECT_EQ(app.OpenModalDialogs(nullptr), 0);
  }
  EXPECT_EQ(app.OpenModalDialogs(&owner), 0);
}

TEST(ScopedInstallers, TextEngineNestsAndRestores) {
  EXPECT_EQ(CurrentTextEngine(), nullptr);
  {
    ScopedFakeTextEngine outer;
    outer->uiFontFamily = u"Outer";
    {
      ScopedFakeTextEngine inner;
      // The inner fake engine's formats use its default family, not the outer engine's "Outer".
      EXPECT_EQ(TextFormatFor({})->desc().family, u"Test Sans");
    }
    EXPECT_EQ(CurrentTextEngine(), &outer.engine());
    EXPECT_EQ(TextFormatFor({})->desc().family, u"Outer");  // the inner engine's formats are gone
  }
  EXPECT_EQ(CurrentTextEngine(), nullptr);
}

// Reports 0 for AppsUseLightTheme and nothing for any other value; the test expects ChooseTheme to
// read that as dark mode.
class DarkReader : public IAppearanceReader {
 public:
  std::optional<uint32_t> ReadUserDword(std::u16string_view, std::u16string_view value) override {
    if (value == u"AppsUseLightTheme") return 0;
    return std::nullopt;
  }
  bool HighContrastOn() override { return false; }
  uint32_t SystemColorValue(SystemColor) override { return 0; }
};

TEST(ScopedInstallers, AppearanceThemeChoiceAndLanguageRestore) {
  DarkReader dark;
  {
    ScopedAppearanceReader reader(&dark);
    EXPECT_EQ(ChooseTheme().mode, ThemeMode::Dark);
    {
      // A scoped Light choice overrides the reader while it lasts.
      ScopedThemeChoice light(ThemeChoice::Light);
      EXPECT_EQ(ChooseTheme().mode, ThemeMode::Light);
    }
    EXPECT_EQ(ChooseTheme().mode, ThemeMode::Dark);
  }
  // With no reader installed, ChooseTheme falls back to light.
  EXPECT_EQ(ChooseTheme().mode, ThemeMode::Light);
  EXPECT_EQ(CurrentAppearanceReader(), nullptr);

  {
    ScopedUiLanguage korean(UiLanguage::Korean);
    {
      // Clearing the override with nullopt lets the scoped reader decide; the test expects its
      // value to resolve to Japanese.
      ScopedUiLanguage automatic(std::nullopt);
      ScopedUserUiLanguageReader japanese([]() -> uint16_t { return 0x0411; });
      EXPECT_EQ(CurrentUiLanguage(), UiLanguage::Japanese);
    }
    EXPECT_EQ(UiLanguageOverride(), UiLanguage::Korean);
  }
  EXPECT_EQ(UiLanguageOverride(), std::nullopt);
  // With no override and no reader, the language is English.
  EXPECT_EQ(CurrentUiLanguage(), UiLanguage::English);
}

}  // namespace
}  // namespace Corvan::Widget
