/*
 * Tests SettingsStore against an in-memory registry. Each test plants raw values under the
 * settings key, loads or saves through the fixture's store, and checks the record or the stored
 * bytes. The helpers build values byte by byte, so the tests pin the exact registry format: the
 * DWORD layout, the REG_MULTI_SZ lists, what a value of the wrong type loads as, and how an
 * unwritable registry and an override key behave.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/memory_registry.h"

namespace Corvan::Search::App {
namespace {

using Widget::Kit::MemoryRegistry;
using Widget::Kit::RegistryRoot;
using Widget::Kit::RegistryType;
using Widget::Kit::RegistryValue;

// Planting under kKey only reaches Load if For(nullopt) gives this key, so these two must match
// the store's default location.
constexpr std::u16string_view kKey = u"Software\\CorvanSearch";
constexpr std::u16string_view kRunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::u16string_view kExe = u"C:\\Program Files\\CorvanSearch\\CorvanSearch.exe";

// The four little-endian bytes of v. Dword(312) is 38 01 00 00 in hex, and uint32_t(-32000) is
// 0xFFFF8300, which the load test expects back as -32000.
RegistryValue Dword(uint32_t v) {
  return {RegistryType::Dword, std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}};
}

// The whole literal, embedded NULs included.
template <size_t N>
std::u16string_view All(const char16_t (&s)[N]) {
  // N counts the literal's closing NUL, so N - 1 keeps every embedded NUL but not that one;
  // u"a\0bc" has N = 5 and gives four units.
  return {s, N - 1};
}

// Two bytes per UTF-16 unit in host byte order, so three units make six bytes.
RegistryValue Units(RegistryType type, std::u16string_view units) {
  return {type, std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2)};
}

class SettingsTest : public ::testing::Test {
 protected:
  void Plant(std::u16string_view name, RegistryValue value) {
    registry.Set(RegistryRoot::CurrentUser, kKey, name, value);
  }
  std::optional<RegistryValue> Stored(std::u16string_view name) {
    return registry.Get(RegistryRoot::CurrentUser, kKey, name);
  }

  MemoryRegistry registry;
  SettingsStore store{registry, SettingsLocation::For(std::nullopt), std::u16string(kExe)};
};

TEST_F(SettingsTest, FreshProfileGivesTheDefaults) {
  Settings s = store.Load();
  EXPECT_EQ(s, Settings{});
  EXPECT_TRUE(s.allDisks && s.allFiles && s.hotkey && s.usageStats);
  EXPECT_FALSE(s.firstPassDone || s.closeNoticeShown || s.windowMaximized);
  EXPECT_FALSE(registry.HasKey(RegistryRoot::CurrentUser, kKey));  // loading writes nothing
}

// A boolean stored with the wrong type takes its default (AllFiles on, FirstPassDone off). Any
// nonzero DWORD counts as true, a Binary Kind falls back to 0, and a DWORD is read back as a
// signed int.
TEST_F(SettingsTest, ReadingRulesForMissingWrongAndOddValues) {
  Plant(u"AllFiles", Units(RegistryType::String, u"0\0"));  // not a DWORD: unreadable, counts as on
  Plant(u"Hotkey", Dword(0));
  Plant(u"UsageStats", Dword(7));
  Plant(u"WindowMaximized", Dword(5));
  Plant(u"FirstPassDone", Units(RegistryType::String, u"1\0"));  // unreadable, counts as off
  Plant(u"Kind", Units(RegistryType::Binary, u"\x03"));
  Plant(u"WindowX", Dword(uint32_t(-32000)));
  Plant(u"PreviewWidth", Dword(312));
  // Only the first string of the list loads as the filter, so "xml" is dropped.
  Plant(u"Extensions", Units(RegistryType::MultiString, All(u"java, kt\0xml\0\0")));
  // The empty string after C:\a ends the list, so the path after it is never read. One folder
  // remains, which keeps AllDisks off below.
  Plant(u"Folders", Units(RegistryType::MultiString, All(u"C:\\a\0\0C:\\after-the-end\0\0")));
  Plant(u"AllDisks", Dword(0));

  Settings s = store.Load();
  EXPECT_TRUE(s.allFiles);
  EXPECT_FALSE(s.hotkey);
  EXPECT_TRUE(s.usageStats);
  EXPECT_TRUE(s.windowMaximized);
  EXPECT_FALSE(s.firstPassDone);
  EXPECT_EQ(s.kind, 0);
  EXPECT_EQ(s.windowX, -32000);
  EXPECT_EQ(s.previewWidth, 312.0f);
  EXPECT_EQ(s.extensions, u"java, kt");
  EXPECT_EQ(s.folders, std::vector<std::u16string>{u"C:\\a"});
  EXPECT_FALSE(s.allDisks);
}

// A list holding only its terminating NUL gives no folders, and Load turns AllDisks back on when
// there are none.
TEST_F(SettingsTest, AllDisksOffWithoutFoldersLoadsAsAllDisks) {
  Plant(u"AllDisks", Dword(0));
  Plant(u"Folders", Units(RegistryType::MultiString, std::u16string_view(u"\0", 1)));
  EXPECT_TRUE(store.Load().allDisks);
}

// Every field is moved off its default, with non-ASCII paths and a negative X, so the round trip
// exercises each encoding.
TEST_F(SettingsTest, SavedRecordLoadsBackEqual) {
  Settings s;
  s.allDisks = false;
  s.allFiles = false;
  s.folders = {u"D:\\문서", u"C:\\Users\\me\\Documents", u"E:\\ドキュメント"};
  s.skipped = {u"D:\\문서\\old"};
  s.kind = 5;
  s.windowX = -1200;
  s.windowY = 40;
  s.windowWidth = 1080;
  s.windowHeight = 680;
  s.windowMaximized = true;
  s.previewWidth = 420;
  s.hotkey = false;
  s.recentExtensions = {u"java, kt", u"xml"};
  s.extensions = u"java, kt";
  s.recentFolders = {u"C:\\src"};
  s.firstPassDone = true;
  s.usageStats = false;
  s.closeNoticeShown = true;
  store.Save(s);
  EXPECT_EQ(store.Load(), s);
}

TEST_F(SettingsTest, SavedValuesHaveTheirTypesAndBytes) {
  Settings s;
  s.folders = {u"C:\\a", u"C:\\b", u"C:\\c"};
  s.previewWidth = 312.7f;
  s.windowMaximized = true;
  store.Save(s);

  auto folders = Stored(u"Folders");
  ASSERT_TRUE(folders);
  EXPECT_EQ(folders->type, RegistryType::MultiString);
  EXPECT_EQ(folders->bytes, Units(RegistryType::MultiString, All(u"C:\\a\0C:\\b\0C:\\c\0\0")).bytes);
  // Empty lists and an empty extension filter are a single NUL.
  for (auto name : {u"Skipped", u"RecentFolders", u"RecentExtensions", u"Extensions"}) {
    auto value = Stored(name);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, RegistryType::MultiString);
    EXPECT_EQ(value->bytes, std::string(2, '\0'));
  }
  // 312.7f is stored as 312: the fraction is dropped, not rounded.
  EXPECT_EQ(Stored(u"PreviewWidth")->bytes, Dword(312).bytes);
  EXPECT_EQ(Stored(u"WindowMaximized")->bytes, Dword(1).bytes);
  for (auto name : {u"AllDisks", u"AllFiles", u"Kind", u"WindowX", u"WindowY", u"WindowWidth", u"WindowHeight",
                    u"CloseNoticeShown", u"FirstPassDone", u"UsageStats", u"Hotkey"}) {
    auto value = Stored(name);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, RegistryType::Dword);
  }
}

// A negative width, NaN and 1e20 (beyond 2^32) have no DWORD value, so each is saved as 0.
TEST_F(SettingsTest, PreviewWidthThatFitsNoDwordIsSavedAsZero) {
  for (float width : {-5.5f, std::numeric_limits<float>::quiet_NaN(), 1e20f}) {
    Settings s;
    s.previewWidth = width;
    store.Save(s);
    EXPECT_EQ(Stored(u"PreviewWidth")->bytes, Dword(0).bytes) << width;
  }
}

// Both calls return normally while writes are refused; nothing is created and the start entry
// stays off.
TEST_F(SettingsTest, UnwritableKeyLosesTheSaveQuietly) {
  registry.SetWritable(false);
  Settings s;
  s.kind = 3;
  store.Save(s);
  store.SetStartWithWindows(true);
  EXPECT_FALSE(registry.HasKey(RegistryRoot::CurrentUser, kKey));
  EXPECT_FALSE(store.IsStartWithWindows());
}

// The quotes keep a path with spaces, such as Program Files, as one argument ahead of --tray.
// Turning the entry off deletes the value.
TEST_F(SettingsTest, StartWithWindowsIsAQuotedPathWithTheTrayOption) {
  EXPECT_FALSE(store.IsStartWithWindows());
  store.SetStartWithWindows(true);
  auto value = registry.Get(RegistryRoot::CurrentUser, kRunKey, u"CorvanSearch");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, RegistryType::String);
  std::u16string expected = u"\"" + std::u16string(kExe) + u"\" --tray";
  expected.push_back(u'\0');  // the length written includes the terminator
  EXPECT_EQ(value->bytes, Units(RegistryType::String, expected).bytes);
  EXPECT_TRUE(store.IsStartWithWindows());

  store.SetStartWithWindows(false);
  EXPECT_FALSE(registry.Get(RegistryRoot::CurrentUser, kRunKey, u"CorvanSearch"));
  EXPECT_FALSE(store.IsStartWithWindows());

  // A value of another type is not a start entry.
  registry.Set(RegistryRoot::CurrentUser, kRunKey, u"CorvanSearch", Dword(1));
  EXPECT_FALSE(store.IsStartWithWindows());
}

// ExecutablePath gives an empty string when it cannot read the whole path; with that,
// SetStartWithWindows writes nothing.
TEST_F(SettingsTest, WithoutTheExecutablePathNoStartEntryIsWritten) {
  SettingsStore pathless(registry, SettingsLocation::For(std::nullopt), u"");
  pathless.SetStartWithWindows(true);
  EXPECT_FALSE(pathless.IsStartWithWindows());
}

// The Run entry goes to a Run subkey of the override key, so a test run never registers itself
// under the real Run key.
TEST_F(SettingsTest, OverrideKeyMovesSettingsAndStartEntryAndLeavesTheRealOnesAlone) {
  SettingsLocation location = SettingsLocation::For(u"Software\\CorvanSearchTest");
  EXPECT_EQ(location.key, u"Software\\CorvanSearchTest");
  EXPECT_EQ(location.runKey, u"Software\\CorvanSearchTest\\Run");
  SettingsStore test(registry, location, std::u16string(kExe));
  Settings s;
  s.kind = 7;
  test.Save(s);
  test.SetStartWithWindows(true);
  EXPECT_EQ(test.Load().kind, 7);
  EXPECT_TRUE(test.IsStartWithWindows());
  EXPECT_FALSE(registry.HasKey(RegistryRoot::CurrentUser, kKey));
  EXPECT_FALSE(registry.HasKey(RegistryRoot::CurrentUser, kRunKey));
}

// Empty data and a lone NUL both give no strings, a last string without its NUL still counts, and
// joining nothing gives one NUL.
TEST(MultiStringTest, SplitStopsAtTheEmptyStringAndKeepsAnUnterminatedLast) {
  using L = std::vector<std::u16string>;
  EXPECT_EQ(SplitMultiString(u""), L{});
  EXPECT_EQ(SplitMultiString(std::u16string_view(u"\0", 1)), L{});
  EXPECT_EQ(SplitMultiString(All(u"a\0bc\0\0")), (L{u"a", u"bc"}));
  EXPECT_EQ(SplitMultiString(All(u"a\0bc")), (L{u"a", u"bc"}));
  EXPECT_EQ(JoinMultiString({}), std::u16string(1, u'\0'));
  EXPECT_EQ(SplitMultiString(JoinMultiString({u"x", u"y z"})), (L{u"x", u"y z"}));
}

}  // namespace
}  // namespace Corvan::Search::App
