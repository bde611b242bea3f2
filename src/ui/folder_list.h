// FolderList: the editable list of folders the settings dialog shows twice (the
// folders to search and the folders to skip): a list view with "Add folder" and
// "Remove". The entries are set before Build and read back after the dialog.
//
// The folder picker is the system's folder chooser; tests and automation install
// their own with ScopedFolderPicker. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "widget/button.h"
#include "widget/list/list_data_source.h"
#include "widget/list/list_view.h"
#include "widget/widget.h"

namespace Corvan::Widget {
class Host;
}

namespace Corvan::Search::App {

// The folder the user chose, or nothing when the picker was cancelled or could not
// be shown. `initialFolder` may be empty.
using FolderPicker =
    std::function<std::optional<std::u16string>(::Corvan::Widget::Host* owner, const std::u16string& title,
                                                const std::u16string& initialFolder)>;

// The installed picker, else the system's (none outside Windows).
std::optional<std::u16string> PickFolder(::Corvan::Widget::Host* owner, const std::u16string& title,
                                         const std::u16string& initialFolder);
// The system's folder chooser, owned by `owner`'s window.
std::optional<std::u16string> SystemPickFolder(::Corvan::Widget::Host* owner, const std::u16string& title,
                                               const std::u16string& initialFolder);

// Installs `picker` for its lifetime and restores the previous one afterwards.
class ScopedFolderPicker {
 public:
  explicit ScopedFolderPicker(FolderPicker picker);
  ~ScopedFolderPicker();
  ScopedFolderPicker(const ScopedFolderPicker&) = delete;
  ScopedFolderPicker& operator=(const ScopedFolderPicker&) = delete;

 private:
  FolderPicker previous_;
};

// The list's rows: one path per entry, in every column.
class FolderRows : public ::Corvan::Widget::List::IListDataSource {
 public:
  explicit FolderRows(const std::vector<std::u16string>& entries) : entries_(entries) {}
  int64_t RowCount() override { return int64_t(entries_.size()); }
  std::u16string_view CellText(int64_t row, int32_t columnId) override;

 private:
  const std::vector<std::u16string>& entries_;
};

class FolderList {
 public:
  static constexpr float kListHeight = 84;

  FolderList() = default;
  FolderList(const FolderList&) = delete;
  FolderList& operator=(const FolderList&) = delete;

  std::vector<std::u16string> entries;

  // The list and its buttons, named `label` for accessibility, with automation ids
  // `id` + ".list", ".add" and ".remove".
  std::unique_ptr<::Corvan::Widget::Widget> Build(std::u16string label, std::u16string id);
  // Runs the picker titled "Add folder" and appends its answer.
  void AddFolder(::Corvan::Widget::Host* owner);
  // Appends `folder` unless it is empty or an entry equals it ignoring case;
  // false when nothing was added.
  bool Append(std::u16string folder);
  // Removes the entry at the list's focus row, when there is one.
  void RemoveFocused();
  // The list and "Add folder" follow `enabled`; "Remove" needs it as well as a
  // selected focus row.
  void SetEnabled(bool enabled);

  ::Corvan::Widget::List::ListView* list() const { return list_; }
  ::Corvan::Widget::Button* addButton() const { return add_; }
  ::Corvan::Widget::Button* removeButton() const { return remove_; }

 private:
  void Reload();
  void UpdateButtons();

  FolderRows rows_{entries};
  ::Corvan::Widget::List::ListView* list_ = nullptr;
  ::Corvan::Widget::Button* add_ = nullptr;
  ::Corvan::Widget::Button* remove_ = nullptr;
  bool enabled_ = true;
};

}  // namespace Corvan::Search::App
