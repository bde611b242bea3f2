// Settings: every persistent user choice, and SettingsStore, which loads and saves
// the record whole under one registry key and keeps the start-with-Windows entry.
//
// The record is plain data owned by the program; the store only reads the registry
// when asked (at start) and writes when asked. Registry failures never surface: an
// unreadable value takes its default, an unwritable key loses the save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/registry.h"

namespace Corvan::Search::App {

struct Settings {
  bool allDisks = true;
  bool allFiles = true;
  std::vector<std::u16string> folders;
  std::vector<std::u16string> skipped;
  int32_t kind = 0;
  int32_t windowX = 0;
  int32_t windowY = 0;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  bool windowMaximized = false;
  float previewWidth = 0;
  bool hotkey = true;
  std::vector<std::u16string> recentExtensions;
  std::u16string extensions;
  std::vector<std::u16string> recentFolders;
  bool firstPassDone = false;
  bool usageStats = true;
  bool closeNoticeShown = false;

  bool operator==(const Settings&) const = default;
};

// Where the settings and the start-with-Windows value live.
struct SettingsLocation {
  std::u16string key;     // under the current user
  std::u16string runKey;  // holds the start-with-Windows value

  // The program's own key, or `settingsKeyOverride` (a test or automation key) with
  // its run key beside it, so that the real entries are never touched.
  static SettingsLocation For(const std::optional<std::u16string>& settingsKeyOverride);
};

class SettingsStore {
 public:
  // `executablePath` is written into the start-with-Windows entry; the registry must
  // outlive the store.
  SettingsStore(Widget::Kit::IRegistry& registry, SettingsLocation location, std::u16string executablePath);

  Settings Load() const;
  void Save(const Settings& settings) const;

  bool IsStartWithWindows() const;
  void SetStartWithWindows(bool on) const;

  const SettingsLocation& Location() const { return location_; }

 private:
  Widget::Kit::IRegistry& registry_;
  SettingsLocation location_;
  std::u16string executablePath_;
};

// The REG_MULTI_SZ data of `strings`: each followed by a NUL, then one more NUL.
std::u16string JoinMultiString(const std::vector<std::u16string>& strings);
// The strings of REG_MULTI_SZ data, up to the empty string that ends the list (a
// last string without its NUL still counts).
std::vector<std::u16string> SplitMultiString(std::u16string_view data);

// The name of the start-with-Windows value.
inline constexpr std::u16string_view kRunValueName = u"CorvanSearch";

}  // namespace Corvan::Search::App
