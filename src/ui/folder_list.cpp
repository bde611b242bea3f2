/*
 * Holds the replaceable folder picker and the editable folder list. A function-local static stores
 * the installed picker: PickFolder uses it when set and the system chooser otherwise, and
 * ScopedFolderPicker swaps one in for its lifetime. FolderList::Build creates a list view fed by
 * FolderRows, which reads entries by reference, plus Add and Remove buttons. Every change to
 * entries is followed by Reload, which refreshes the view and recomputes which controls are
 * enabled; before Build, the widget pointers are null and Reload and UpdateButtons do nothing.
 */
#include "ui/folder_list.h"

#include "app/messages.h"
#include "platform/text.h"
#include "widget/border.h"
#include "widget/host.h"
#include "widget/stack.h"

namespace Corvan::Search::App {

namespace W = ::Corvan::Widget;

namespace {

FolderPicker& InstalledPicker() {
  // An empty std::function here means no picker is installed.
  static FolderPicker picker;
  return picker;
}

}  // namespace

std::optional<std::u16string> PickFolder(W::Host* owner, const std::u16string& title,
                                         const std::u16string& initialFolder) {
  // The condition tests whether the std::function holds a callable.
  if (const FolderPicker& picker = InstalledPicker()) return picker(owner, title, initialFolder);
  return SystemPickFolder(owner, title, initialFolder);
}

// The current picker is moved into previous_ before the new one is installed, so nested scopes
// restore in reverse order.
ScopedFolderPicker::ScopedFolderPicker(FolderPicker picker) : previous_(std::move(InstalledPicker())) {
  InstalledPicker() = std::move(picker);
}

ScopedFolderPicker::~ScopedFolderPicker() { InstalledPicker() = std::move(previous_); }

std::u16string_view FolderRows::CellText(int64_t row, int32_t) {
  // The column id is ignored; a row outside the entries reads as empty text.
  if (row < 0 || row >= RowCount()) return {};
  return entries_[size_t(row)];
}

std::unique_ptr<W::Widget> FolderList::Build(std::u16string label, std::u16string id) {
  auto column = std::make_unique<W::Stack>(true, 6);
  auto list = std::make_unique<W::List::ListView>();
  list->SetAutomationId(id + u".list");
  list->SetName(std::move(label));
  list->SetHeaderVisible(false);
  list->SetHeight(kListHeight);
  W::List::ListColumn only;
  only.id = 0;
  only.width = 300;
  only.minWidth = 48;
  only.maxWidth = 2000;
  only.sortable = false;
  list->AddColumn(only);
  list->SetSelectionMode(W::List::SelectionMode::Single);
  // rows_ reads entries directly, so Refresh alone makes the view show the current entries.
  list->SetDataSource(&rows_);
  list->SetEmptyText(Text(Str::NoFolders));
  // Selection changes re-evaluate whether Remove is enabled.
  list->onSelectionChanged = [this](const W::List::SelectionChange&) { UpdateButtons(); };
  // Without a header the list needs an outline to read as a list.
  auto frame = std::make_unique<W::Border>();
  frame->SetBorder(W::BorderOutline::ControlStroke, 1);
  frame->SetCornerRadius(4);
  frame->SetPadding({1, 1, 1, 1});
  // list_, add_ and remove_ point into the tree returned to the caller.
  list_ = frame->AddChild(std::move(list));
  column->AddChild(std::move(frame));

  auto buttons = std::make_unique<W::Stack>(false, 8);
  add_ = buttons->AddChild(std::make_unique<W::Button>(Text(Str::SettingsAddFolder)));
  remove_ = buttons->AddChild(std::make_unique<W::Button>(Text(Str::SettingsRemove)));
  add_->SetAutomationId(id + u".add");
  remove_->SetAutomationId(id + u".remove");
  // The picker is owned by the window that holds the Add button.
  add_->onClick = [this] { AddFolder(add_->host()); };
  remove_->onClick = [this] { RemoveFocused(); };
  column->AddChild(std::move(buttons));
  Reload();
  return column;
}

void FolderList::AddFolder(W::Host* owner) {
  std::optional<std::u16string> folder = PickFolder(owner, Text(Str::SettingsAddFolder), {});
  if (folder) Append(std::move(*folder));
}

// An empty folder, or one equal to an entry under ordinal case-insensitive comparison, is not
// added; the view is reloaded either way.
bool FolderList::Append(std::u16string folder) {
  bool added = !folder.empty();
  for (const std::u16string& entry : entries) {
    if (Platform::CompareOrdinalIgnoreCase(entry, folder) == 0) added = false;
  }
  if (added) entries.push_back(std::move(folder));
  Reload();
  return added;
}

void FolderList::RemoveFocused() {
  // A negative focus row, or one past the entries, removes nothing.
  const int64_t row = list_ ? list_->FocusedRow() : -1;
  if (row >= 0 && size_t(row) < entries.size()) entries.erase(entries.begin() + row);
  Reload();
}

void FolderList::SetEnabled(bool enabled) {
  enabled_ = enabled;
  UpdateButtons();
}

void FolderList::Reload() {
  if (!list_) return;
  list_->Refresh();
  UpdateButtons();
}

void FolderList::UpdateButtons() {
  if (!list_) return;
  list_->SetEnabled(enabled_);
  add_->SetEnabled(enabled_);
  const int64_t focus = list_->FocusedRow();
  // Remove needs the focus row to be selected as well; focus alone does not enable it.
  remove_->SetEnabled(enabled_ && focus >= 0 && list_->selection().IsSelected(focus));
}

}  // namespace Corvan::Search::App
