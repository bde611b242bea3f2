/*
 * Checks SettingsStore against the real registry: values saved under a per-process key below
 * HKEY_CURRENT_USER load back equal, and the start-with-Windows entry names this test executable
 * with --tray. The fixture's key carries the process id, and its destructor removes the whole tree
 * after each test.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "app/settings.h"
#include "app/win32/executable_path.h"
#include "kit/win32/system_registry.h"

namespace Corvan::Search::App {
namespace {

// Settings under a test key of the prefix's registry, as the override places them.
class SettingsRegistryTest : public ::testing::Test {
 protected:
  // Runs after every test, so each one starts from an empty key.
  ~SettingsRegistryTest() override { RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(key.begin(), key.end()).c_str()); }

  // The process id's digits are ASCII, so widening them char by char to char16_t is exact.
  std::u16string key = u"Software\\CorvanSearchAppTest-" + [] {
    std::string pid = std::to_string(GetCurrentProcessId());
    return std::u16string(pid.begin(), pid.end());
  }();
  SettingsStore store{Widget::Kit::SystemRegistry(), SettingsLocation::For(key), ExecutablePath()};
};

TEST_F(SettingsRegistryTest, RecordRoundTripsThroughTheRegistry) {
  // A key that does not exist yet loads as the default Settings.
  EXPECT_EQ(store.Load(), Settings{});
  Settings s;
  s.allDisks = false;
  s.folders = {u"D:\\문서", u"C:\\Users\\me\\ドキュメント", u"E:\\work"};
  s.windowX = -32000;
  s.previewWidth = 312.7f;
  s.extensions = u"java, kt";
  s.recentExtensions = {u"java, kt", u"xml"};
  s.usageStats = false;
  store.Save(s);
  Settings loaded = store.Load();
  // 312.7 comes back as 312: the stored width drops the fraction rather than rounding to 313.
  s.previewWidth = 312;
  EXPECT_EQ(loaded, s);

  DWORD bytes = 0;
  RegGetValueW(HKEY_CURRENT_USER, std::wstring(key.begin(), key.end()).c_str(), L"Skipped", RRF_RT_REG_MULTI_SZ,
               nullptr, nullptr, &bytes);
  // An empty Skipped list is still written, as a single UTF-16 null of 2 bytes.
  EXPECT_EQ(bytes, 2u);
}

TEST_F(SettingsRegistryTest, StartWithWindowsNamesThisExecutableUnderTheOverrideKey) {
  std::u16string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(exe.ends_with(u"app_tests.exe"));
  store.SetStartWithWindows(true);
  EXPECT_TRUE(store.IsStartWithWindows());
  wchar_t data[2048];
  DWORD bytes = sizeof data;
  std::wstring run(store.Location().runKey.begin(), store.Location().runKey.end());
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, run.c_str(), L"CorvanSearch", RRF_RT_REG_SZ, nullptr, data, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(data)), u"\"" + exe + u"\" --tray");
  // Two quotes plus " --tray" add 9 characters and the terminator one more, at 2 bytes each: a
  // 40-character path gives (40 + 9 + 1) * 2 = 100 bytes.
  EXPECT_EQ(bytes, (exe.size() + 9 + 1) * 2);
  store.SetStartWithWindows(false);
  EXPECT_FALSE(store.IsStartWithWindows());
}

}  // namespace
}  // namespace Corvan::Search::App
