// The update check's own texts, in the toolkit's UI language, with "{app}",
// "{new}" and "{current}" replaced where they occur.
#pragma once

#include <string>
#include <string_view>

#include "widget/toolkit_text.h"

namespace Corvan::Widget::Kit {

enum class UpdateTextId : int {
  Title = 0,            // "{app} update"
  SnoozeWeek = 1,       // "Don't show for a week"
  Available = 2,        // "Version {new} is available. You have version {current}."
  Latest = 3,           // "You have the latest version ({current})."
  Failed = 4,           // "Could not check for a new version. …"
  OpenPage = 5,         // "Open download page"
  SkipVersion = 6,      // "Skip this version"
  Close = 7,            // "Close"
  CheckForUpdates = 8,  // the tray menu's entry
};

// A language outside the table gives English.
std::u16string_view UpdateText(UpdateTextId id, UiLanguage language);

struct UpdateTextValues {
  std::u16string_view app;
  std::u16string_view newVersion;
  std::u16string_view currentVersion;
};

// Every "{app}", "{new}" and "{current}" in `text` replaced.
std::u16string ExpandUpdateText(std::u16string_view text, const UpdateTextValues& values);

}  // namespace Corvan::Widget::Kit
