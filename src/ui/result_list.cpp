/*
 * Presents search results as a five-column list view and turns its events into row commands and
 * owner callbacks. Activation, drag and menu choices look up a ResultRow through RowAt and pass
 * its path to the RowCommands set by SetCommands. Sorting reaches the owner through
 * onSortRequested from two places: header clicks via onSortChanged, and "Sort by" menu items via
 * SortAfterMenuChoice. ArrangeOverride reports width changes, and the owner answers with
 * ApplyColumnWidths, which also returns a character limit for folder cells.
 */
#include "ui/result_list.h"

#include "app/messages.h"
#include "widget/host.h"

namespace Corvan::Search::App {

using Toolkit::Input::MenuItem;
using Toolkit::Input::MenuItemKind;
using Toolkit::List::SortState;

namespace {

constexpr uint32_t kKeyF = 0x46;

// Every sort item shares radio group 1, so at most one sort choice shows as checked.
MenuItem RadioItem(std::u16string text, int32_t id, bool checked) {
  MenuItem item = MenuItem::Command(std::move(text), id);
  item.kind = MenuItemKind::Radio;
  item.radioGroup = 1;
  item.checked = checked;
  return item;
}

// Dates and sizes start descending (newest and largest first); every other column starts
// ascending.
bool DescendingByDefault(int32_t column) { return column == kModifiedColumn || column == kSizeColumn; }

}  // namespace

// The order is fixed: 0 Open, 1 location, 2 whole document, 3 separator, 4 copy path, 5 separator,
// 6 search in folder, 7 separator, 8 "Sort by". Tests and callers index into it by these
// positions.
std::vector<MenuItem> RowMenuItems(bool hasStoredText, SortState sort) {
  std::vector<MenuItem> items;
  items.push_back(MenuItem::Command(Text(Str::Open), kMenuOpen));
  items.push_back(MenuItem::Command(Text(Str::OpenFileLocation), kMenuOpenLocation));
  MenuItem whole = MenuItem::Command(Text(Str::ViewWholeDocument), kMenuViewWholeDocument);
  whole.enabled = hasStoredText;
  items.push_back(whole);
  items.push_back(MenuItem::Separator());
  items.push_back(MenuItem::Command(Text(Str::CopyPath), kMenuCopyPath));
  items.push_back(MenuItem::Separator());
  items.push_back(MenuItem::Command(Text(Str::SearchThisFolder), kMenuSearchInFolder));
  items.push_back(MenuItem::Separator());
  // Indexed by column id, because each sort item's id is kMenuSortBestMatch + 1 + column;
  // RunMenuCommand reverses that mapping.
  const Str columns[kResultColumnCount] = {Str::ColumnName, Str::ColumnFolder, Str::ColumnModified, Str::ColumnSize,
                                           Str::ColumnType};
  std::vector<MenuItem> sortItems;
  // "Best match" is checked whenever no column is sorted, that is when columnId is negative.
  sortItems.push_back(RadioItem(Text(Str::SortBestMatch), kMenuSortBestMatch, sort.columnId < 0));
  for (int32_t c = 0; c < kResultColumnCount; ++c) {
    sortItems.push_back(RadioItem(Text(columns[c]), kMenuSortBestMatch + 1 + c, sort.columnId == c));
  }
  items.push_back(MenuItem::Submenu(Text(Str::SortBy), std::move(sortItems)));
  return items;
}

// Trace for Size, whose own direction is 1: from {Size,1} the flip gives {Size,0}, and the next
// choice gives {Size,1} again. Choosing another column from either state gives {column, own}. A
// negative column returns the default state.
SortState SortAfterMenuChoice(SortState current, int32_t column) {
  if (column < 0) return {};
  int32_t own = DescendingByDefault(column) ? 1 : 0;
  if (current.columnId != column) return {column, own};
  return {column, current.descending == own ? 1 - own : own};
}

ResultList::ResultList() {
  struct Initial {
    Str title;
    float width;
    Toolkit::TextAlignment alignment;
  };
  const Initial initial[kResultColumnCount] = {
      {Str::ColumnName, 200, Toolkit::TextAlignment::Leading},
      {Str::ColumnFolder, 150, Toolkit::TextAlignment::Leading},
      {Str::ColumnModified, 136, Toolkit::TextAlignment::Leading},
      {Str::ColumnSize, 80, Toolkit::TextAlignment::Trailing},
      {Str::ColumnType, 68, Toolkit::TextAlignment::Leading},
  };
  // Each column id equals its index, and these ids are the ones used by the cells, the menu and
  // the sort ids.
  for (int32_t c = 0; c < kResultColumnCount; ++c) {
    Toolkit::List::ListColumn column;
    column.id = c;
    column.title = Text(initial[c].title);
    column.width = initial[c].width;
    column.alignment = initial[c].alignment;
    AddColumn(column);
  }
  SetTypeAheadColumn(kNameColumn);
  SetSelectionMode(Toolkit::List::SelectionMode::Single);
  SetEmptyText(Text(Str::ResultsPlaceholder));
  SetName(Text(Str::SearchResults));
  SetAutomationId(u"search.results");
  // Columns wider than the list scroll; the header must not paint over the preview.
  SetClipToBounds(true);

  // Runs on row activation (double click or Enter). It does nothing when the row is out of range
  // or no commands are set.
  onActivate = [this](int64_t row) {
    if (const ResultRow* r = RowAt(row); r && commands_) commands_->Open(r->path);
  };
  onContextRequest = [this](const Toolkit::List::ListContextRequest& request) { ShowMenu(request); };
  // Uses the row under the press, not the selection, so dragging an unselected row drags that row.
  onDragRequest = [this](const Toolkit::List::ListDragRequest& request) {
    if (const ResultRow* r = RowAt(request.pressedRow); r && commands_) commands_->Drag(r->path);
  };
  // The header has already changed the list's sort state; only the owner is told.
  onSortChanged = [this](SortState state) {
    if (onSortRequested) onSortRequested(state);
  };
}

ResultList::~ResultList() = default;

// The same object serves as data source and as the store behind RowAt, so the two never disagree.
void ResultList::SetRows(ResultRows* rows) {
  rows_ = rows;
  SetDataSource(rows);
}

const ResultRow* ResultList::RowAt(int64_t row) const {
  if (!rows_ || row < 0 || size_t(row) >= rows_->size()) return nullptr;
  return &rows_->Row(size_t(row));
}

// Single selection mode means the first range's begin is the one selected row.
int64_t ResultList::SelectedRow() const {
  const auto& ranges = SelectedRanges();
  return ranges.empty() ? -1 : ranges.front().begin;
}

void ResultList::RunMenuCommand(int32_t id) {
  // Ids 20..25 are sort choices: id 20 gives column -1 (best match) and id 24 gives column 3
  // (Size). They return before the selection check, so sorting works with nothing selected.
  if (id >= kMenuSortBestMatch && id < kMenuSortBestMatch + 1 + kResultColumnCount) {
    SortState next = SortAfterMenuChoice(sortState(), id - kMenuSortBestMatch - 1);
    // The list shows the new state before the owner hears of it, as onSortRequested promises.
    SetSortState(next);
    if (onSortRequested) onSortRequested(next);
    return;
  }
  int64_t row = SelectedRow();
  const ResultRow* r = RowAt(row);
  // With no selection, or a stale row index, row commands do nothing.
  if (!r) return;
  // Copies: a command may change the rows (a search in the folder replaces them).
  std::u16string path = r->path;
  switch (id) {
    case kMenuOpen:
      if (commands_) commands_->Open(path);
      break;
    case kMenuOpenLocation:
      if (commands_) commands_->OpenLocation(path);
      break;
    case kMenuCopyPath:
      if (commands_) commands_->CopyPath(path);
      break;
    case kMenuSearchInFolder:
      // For u"C:\\docs\\plan.docx" this passes u"C:\\docs".
      if (onSearchInFolder) onSearchInFolder(FolderOfPath(path, rows_->style()));
      break;
    case kMenuViewWholeDocument:
      // Stored text is checked again because callers may invoke commands without the menu, where
      // the item would be disabled.
      if (r->HasStoredText() && onViewWholeDocument) onViewWholeDocument(row);
      break;
    default: break;
  }
}

void ResultList::ShowMenu(const Toolkit::List::ListContextRequest& request) {
  const ResultRow* r = RowAt(request.row);
  // A request on empty space has no row, so no menu opens.
  if (!r || !host()) return;
  // Moves the selection to the right-clicked row, so RunMenuCommand acts on the row the menu was
  // opened for.
  if (SelectedRow() != request.row) SelectOnly(request.row);
  if (!menu_) {
    menu_ = std::make_unique<Toolkit::Input::ContextMenu>();
    // The callback captures this; the menu is owned by the list and cannot outlive it.
    menu_->onInvoke = [this](const MenuItem& item) { RunMenuCommand(item.id); };
  }
  // Rebuilt on every opening so the enabled state and the sort mark match this row and the current
  // sort.
  menu_->items = RowMenuItems(r->HasStoredText(), sortState());
  Toolkit::Point screen = host()->ToScreen(request.point);
  menu_->ShowAt(host(), screen.x, screen.y, request.byKeyboard != 0);
}

// Only Name and Folder are resized; the other three keep their widths.
int32_t ResultList::ApplyColumnWidths(float listWidth) {
  ResultColumnWidths widths = ColumnWidthsFor(listWidth);
  SetColumnWidth(kNameColumn, widths.name);
  SetColumnWidth(kFolderColumn, widths.folder);
  return widths.folderLimit;
}

void ResultList::ArrangeOverride(Toolkit::Size final) {
  ListView::ArrangeOverride(final);
  // lastWidth_ starts at -1, so the first arrange is always reported; later arranges are reported
  // only when the width changes.
  if (final.width != lastWidth_) {
    lastWidth_ = final.width;
    if (onWidthChanged) onWidthChanged(final.width);
  }
}

bool ResultList::OnKeyDown(const Toolkit::KeyEvent& e) {
  bool escape = e.key == Toolkit::Key::Escape && e.modifiers == 0;
  bool find = e.key == kKeyF && e.modifiers == Toolkit::Modifier::Ctrl;
  // Without a handler, the keys fall through to ListView, where F stays type-ahead.
  if ((escape || find) && onReturnToSearch) {
    onReturnToSearch();
    return true;
  }
  return ListView::OnKeyDown(e);
}

}  // namespace Corvan::Search::App
