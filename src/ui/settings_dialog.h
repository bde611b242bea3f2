// The settings dialog: where to search and what to skip, start with Windows, the
// global shortcut, names of other files, usage statistics, and the index's size.
//
// OK writes the choices into the Settings record, saves it and brings the start-
// with-Windows entry in line with its box; the answer says whether the indexer
// must start again (locations, skipped folders or names of other files changed).
// Cancel changes nothing. SettingsDialog builds its widget tree on construction;
// ShowModal hands it to a modal dialog window. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "platform/env.h"
#include "ui/folder_list.h"
#include "widget/check_box.h"
#include "widget/label.h"
#include "widget/radio_button.h"
#include "widget/standard_dialog.h"

namespace Corvan::Search::App {

// What the dialog needs besides the record.
struct SettingsDialogServices {
  // Saves the record and keeps the start-with-Windows entry; null saves nothing.
  const SettingsStore* store = nullptr;
  std::u16string indexFolder;
  // Walks the index folder for its size.
  Platform::Env* env = Platform::Env::Default();
  // Gives pending usage statistics their last 1500 ms to go out.
  std::function<void()> stopUsageStats;
};

// "Index size: N MB (folder)", rounded to the nearest MiB.
std::u16string IndexSizeText(uint64_t bytes, std::u16string_view folder);

class SettingsDialog {
 public:
  static constexpr float kWidth = 720;
  static constexpr int32_t kOk = 1;
  static constexpr int32_t kCancel = 2;

  SettingsDialog(const Settings& settings, bool hotkeyConflict, bool startWithWindows, std::u16string indexSize);

  // Writes the choices into `settings`; true when allDisks, allFiles, folders or
  // skipped changed.
  bool Apply(Settings& settings) const;
  int32_t ShowModal(::Corvan::Widget::Host* owner);

  bool startWithWindowsChecked() const;
  ::Corvan::Widget::RadioButton* allDisksRadio() const { return allDisks_; }
  ::Corvan::Widget::RadioButton* chosenFoldersRadio() const { return chosen_; }
  FolderList& folders() { return folders_; }
  FolderList& skipped() { return skipped_; }
  ::Corvan::Widget::CheckBox* startWithWindowsBox() const { return startWithWindows_; }
  ::Corvan::Widget::CheckBox* hotkeyBox() const { return hotkey_; }
  ::Corvan::Widget::CheckBox* allFilesBox() const { return allFiles_; }
  ::Corvan::Widget::CheckBox* usageStatsBox() const { return usageStats_; }
  // Null unless the shortcut is wanted and another program holds it.
  ::Corvan::Widget::Label* hotkeyNote() const { return hotkeyNote_; }
  ::Corvan::Widget::Label* skippedNote() const { return skippedNote_; }
  ::Corvan::Widget::Label* indexSizeNote() const { return indexSize_; }
  ::Corvan::Widget::StandardDialog& frame() { return frame_; }

 private:
  void BuildLocations(const Settings& settings);
  void BuildGeneral(const Settings& settings, bool hotkeyConflict, bool startWithWindows, std::u16string indexSize);
  void UpdateEnabling();

  // The lists outlive the tree, which reads their entries.
  FolderList folders_;
  FolderList skipped_;
  ::Corvan::Widget::StandardDialog frame_{kWidth};
  ::Corvan::Widget::RadioButton* allDisks_ = nullptr;
  ::Corvan::Widget::RadioButton* chosen_ = nullptr;
  ::Corvan::Widget::CheckBox* startWithWindows_ = nullptr;
  ::Corvan::Widget::CheckBox* hotkey_ = nullptr;
  ::Corvan::Widget::CheckBox* allFiles_ = nullptr;
  ::Corvan::Widget::CheckBox* usageStats_ = nullptr;
  ::Corvan::Widget::Label* hotkeyNote_ = nullptr;
  ::Corvan::Widget::Label* skippedNote_ = nullptr;
  ::Corvan::Widget::Label* indexSize_ = nullptr;
};

// Shows the dialog owned by `owner`; on OK updates, saves and answers whether the
// indexer must restart; otherwise leaves everything alone and answers false.
bool RunSettingsDialog(::Corvan::Widget::Host* owner, Settings& settings, bool hotkeyConflict,
                       const SettingsDialogServices& services);

}  // namespace Corvan::Search::App
