/*
 * Loads and saves the program's Settings as values under one current-user registry key, and turns
 * the start-with-Windows entry on and off in a second key, all through the IRegistry interface.
 * Lists are stored as multi-strings, made and split by JoinMultiString and SplitMultiString. A
 * missing key or value leaves the struct's own default, or the default given to ReadBool, and a
 * key that cannot be opened for writing makes Save and SetStartWithWindows do nothing.
 */
#include "app/settings.h"

#include <cmath>

namespace Corvan::Search::App {

using Widget::Kit::IRegistry;
using Widget::Kit::IRegistryKey;
using Widget::Kit::RegistryRoot;

namespace {

constexpr std::u16string_view kDefaultKey = u"Software\\CorvanSearch";
constexpr std::u16string_view kDefaultRunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Any non-zero DWORD reads as true; a missing value gives whenMissing.
bool ReadBool(IRegistryKey& key, std::u16string_view name, bool whenMissing) {
  auto value = key.ReadDword(name);
  return value ? *value != 0 : whenMissing;
}

// A missing value reads as 0. The DWORD is reinterpreted as signed, so a negative position saved
// as uint32_t, such as -8 stored as 4294967288, reads back as -8.
int32_t ReadInt(IRegistryKey& key, std::u16string_view name) { return int32_t(key.ReadDword(name).value_or(0)); }

std::vector<std::u16string> ReadList(IRegistryKey& key, std::u16string_view name) {
  auto data = key.ReadMultiString(name);
  return data ? SplitMultiString(*data) : std::vector<std::u16string>{};
}

// Truncated toward zero; a width that does not fit a DWORD (negative, NaN or huge)
// is stored as 0 rather than as whatever the conversion would make of it.
uint32_t WholeWidth(float width) {
  // The negated comparison is also true for NaN. For example, 312.7 is stored as 312 and -1 as 0.
  if (!(width >= 0.0f) || width >= 4294967296.0f) return 0;
  return uint32_t(width);
}

}  // namespace

SettingsLocation SettingsLocation::For(const std::optional<std::u16string>& settingsKeyOverride) {
  if (!settingsKeyOverride) return {std::u16string(kDefaultKey), std::u16string(kDefaultRunKey)};
  // With an override X, settings go under X and the start entry under X\Run; without one, the
  // default key and the standard Run key are used.
  return {*settingsKeyOverride, *settingsKeyOverride + u"\\Run"};
}

SettingsStore::SettingsStore(IRegistry& registry, SettingsLocation location, std::u16string executablePath)
    : registry_(registry), location_(std::move(location)), executablePath_(std::move(executablePath)) {}

Settings SettingsStore::Load() const {
  Settings s;
  if (auto key = registry_.Open(RegistryRoot::CurrentUser, location_.key, IRegistry::Access::Read)) {
    s.allDisks = ReadBool(*key, u"AllDisks", true);
    s.allFiles = ReadBool(*key, u"AllFiles", true);
    s.folders = ReadList(*key, u"Folders");
    s.skipped = ReadList(*key, u"Skipped");
    s.kind = ReadInt(*key, u"Kind");
    s.windowX = ReadInt(*key, u"WindowX");
    s.windowY = ReadInt(*key, u"WindowY");
    s.windowWidth = ReadInt(*key, u"WindowWidth");
    s.windowHeight = ReadInt(*key, u"WindowHeight");
    s.windowMaximized = ReadBool(*key, u"WindowMaximized", false);
    s.previewWidth = float(key->ReadDword(u"PreviewWidth").value_or(0));
    s.hotkey = ReadBool(*key, u"Hotkey", true);
    s.recentExtensions = ReadList(*key, u"RecentExtensions");
    auto extensions = ReadList(*key, u"Extensions");
    // Extensions are stored as a list, but only its first string is used; an empty list leaves the
    // default.
    if (!extensions.empty()) s.extensions = extensions.front();
    s.recentFolders = ReadList(*key, u"RecentFolders");
    s.firstPassDone = ReadBool(*key, u"FirstPassDone", false);
    s.usageStats = ReadBool(*key, u"UsageStats", true);
    s.closeNoticeShown = ReadBool(*key, u"CloseNoticeShown", false);
  }
  // With no folder chosen there is nothing else to index.
  if (!s.allDisks && s.folders.empty()) s.allDisks = true;
  return s;
}

void SettingsStore::Save(const Settings& s) const {
  auto key = registry_.Open(RegistryRoot::CurrentUser, location_.key, IRegistry::Access::ReadWrite);
  if (!key) return;
  key->WriteDword(u"AllDisks", s.allDisks);
  key->WriteDword(u"AllFiles", s.allFiles);
  key->WriteMultiString(u"Folders", JoinMultiString(s.folders));
  key->WriteMultiString(u"Skipped", JoinMultiString(s.skipped));
  key->WriteMultiString(u"RecentFolders", JoinMultiString(s.recentFolders));
  key->WriteMultiString(u"RecentExtensions", JoinMultiString(s.recentExtensions));
  // An empty extension string is written as a list with no strings, so Load leaves the default.
  key->WriteMultiString(u"Extensions",
                        JoinMultiString(s.extensions.empty() ? std::vector<std::u16string>{}
                                                             : std::vector<std::u16string>{s.extensions}));
  key->WriteDword(u"Kind", uint32_t(s.kind));
  key->WriteDword(u"WindowX", uint32_t(s.windowX));
  key->WriteDword(u"WindowY", uint32_t(s.windowY));
  key->WriteDword(u"WindowWidth", uint32_t(s.windowWidth));
  key->WriteDword(u"WindowHeight", uint32_t(s.windowHeight));
  key->WriteDword(u"WindowMaximized", s.windowMaximized);
  key->WriteDword(u"PreviewWidth", WholeWidth(s.previewWidth));
  key->WriteDword(u"CloseNoticeShown", s.closeNoticeShown);
  key->WriteDword(u"FirstPassDone", s.firstPassDone);
  key->WriteDword(u"UsageStats", s.usageStats);
  key->WriteDword(u"Hotkey", s.hotkey);
}

bool SettingsStore::IsStartWithWindows() const {
  auto key = registry_.Open(RegistryRoot::CurrentUser, location_.runKey, IRegistry::Access::Read);
  // Only the value's presence is checked, not what command it holds.
  return key && key->ReadString(kRunValueName).has_value();
}

void SettingsStore::SetStartWithWindows(bool on) const {
  auto key = registry_.Open(RegistryRoot::CurrentUser, location_.runKey, IRegistry::Access::ReadWrite);
  if (!key) return;
  if (!on) {
    key->DeleteValue(kRunValueName);
    return;
  }
  // Without the executable's path an entry would start nothing.
  if (executablePath_.empty()) return;
  // The path is quoted so that a path with spaces stays one argument. For example, C:\App\s.exe
  // becomes "C:\App\s.exe" --tray.
  key->WriteString(kRunValueName, u"\"" + executablePath_ + u"\" --tray");
}

// Each string is followed by a NUL and the list ends with one more: {"a","b"} gives "a\0b\0\0",
// and an empty list gives a single NUL.
std::u16string JoinMultiString(const std::vector<std::u16string>& strings) {
  std::u16string data;
  for (const auto& s : strings) {
    data += s;
    data.push_back(u'\0');
  }
  data.push_back(u'\0');
  return data;
}

std::vector<std::u16string> SplitMultiString(std::u16string_view data) {
  std::vector<std::u16string> strings;
  while (!data.empty()) {
    size_t end = data.find(u'\0');
    // A NUL at the front is the closing terminator of the list, so reading stops there; any
    // strings after an empty element are not read.
    if (end == 0) break;
    strings.emplace_back(data.substr(0, end));
    // Data without a final NUL still yields its last string.
    if (end == std::u16string_view::npos) break;
    data.remove_prefix(end + 1);
  }
  return strings;
}

}  // namespace Corvan::Search::App
