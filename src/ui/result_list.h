// ResultList: the table of search results, a ListView with the five result
// columns, their width rules, the row commands and the context menu.
//
// The rows (ResultRows) and the commands (RowCommands) belong to the search
// window and must outlive the list. Sorting is decided here (header clicks, the
// "Sort by" menu) and handed to the window through onSortRequested, which sorts
// the rows or searches again. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/result_rows.h"
#include "ui/row_commands.h"
#include "widget/input/context_menu.h"
#include "widget/list/list_view.h"

namespace Corvan::Search::App {

// The context menu's command ids.
enum RowMenuId : int32_t {
  kMenuOpen = 1,
  kMenuOpenLocation = 2,
  kMenuCopyPath = 3,
  kMenuSearchInFolder = 4,
  kMenuViewWholeDocument = 5,
  kMenuSortBestMatch = 20,  // 21..25: the columns 0..4
};

// The row menu: commands, then "Sort by" with the current sort marked.
std::vector<Toolkit::Input::MenuItem> RowMenuItems(bool hasStoredText, Toolkit::List::SortState sort);

// The sort a "Sort by" column item leads to: another column starts in its own
// direction (newest and largest first for dates and sizes), the current column in
// that direction flips, and flipped it returns to its own direction.
Toolkit::List::SortState SortAfterMenuChoice(Toolkit::List::SortState current, int32_t column);

class ResultList : public Toolkit::List::ListView {
 public:
  ResultList();
  ~ResultList() override;

  // Both must outlive the list.
  void SetRows(ResultRows* rows);
  void SetCommands(RowCommands* commands) { commands_ = commands; }

  // The selected row, -1 for none.
  int64_t SelectedRow() const;
  // Runs a menu command for the selected row (what choosing it in the menu does).
  void RunMenuCommand(int32_t id);
  // Opens the row menu for a request on a row (none on empty space).
  void ShowMenu(const Toolkit::List::ListContextRequest& request);
  // The menu, created on first use and reused.
  Toolkit::Input::ContextMenu* menu() const { return menu_.get(); }
  // Applies the widths for a list width; answers the folder cells' display limit.
  int32_t ApplyColumnWidths(float listWidth);

  // The list's width changed (from the arrange step).
  std::function<void(float width)> onWidthChanged;
  // Escape or Ctrl+F: back to the search box.
  std::function<void()> onReturnToSearch;
  // A header click or a "Sort by" choice; the list already shows `state`.
  std::function<void(Toolkit::List::SortState state)> onSortRequested;
  std::function<void(const std::u16string& folder)> onSearchInFolder;
  std::function<void(int64_t row)> onViewWholeDocument;

  std::u16string ClassName() const override { return u"ResultList"; }

 protected:
  void ArrangeOverride(Toolkit::Size final) override;
  bool OnKeyDown(const Toolkit::KeyEvent& e) override;

 private:
  const ResultRow* RowAt(int64_t row) const;

  ResultRows* rows_ = nullptr;
  RowCommands* commands_ = nullptr;
  std::unique_ptr<Toolkit::Input::ContextMenu> menu_;
  float lastWidth_ = -1;
};

}  // namespace Corvan::Search::App
