// SearchWindow: the program's main window as a widget tree — the search box and
// its three filter lists, the result list beside a slot for the preview, and the
// bottom bar with the count, the index status and two buttons — and everything
// that turns typing into searches.
//
// The tree is built apart from any platform window: Mount puts it into a Host
// (the program's Window, or a test host) and starts the window's timers there.
// The settings, the index and the name index belong to the program and must
// outlive the window; so must the shell behind the row commands. The preview,
// the whole-document view, the folder picker and the extension dialog are the
// views' (PreviewView, OpenWholeDocument, PickFolder, AskExtensions) unless
// SearchWindowServices names others; the menu button only calls its hook.
// Everything runs on the user-interface thread, the two searches included.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/settings.h"
#include "index/index_store.h"
#include "index/name_index.h"
#include "indexer/indexer.h"
#include "text/query.h"
#include "ui/result_list.h"
#include "ui/result_rows.h"
#include "ui/row_commands.h"
#include "ui/search_filters.h"

namespace Corvan::Widget {
class Button;
class Grid;
class Host;
class Label;
class ScrollViewer;
class SplitterBar;
namespace Input {
class ComboBox;
class TextBox;
}  // namespace Input
}  // namespace Corvan::Widget

namespace Corvan::Search::App {

class FilterComboBox;
class PreviewView;
class SearchBox;

// What the window asks of the rest of the program. Empty functions are skipped.
struct SearchWindowServices {
  Settings* settings = nullptr;                  // required
  const IndexStore* store = nullptr;             // required
  const NameIndex* names = nullptr;              // null: no names of other files
  IShellActions* shell = nullptr;                // required for the row commands
  bool automation = false;                       // row commands trace instead of acting
  std::function<IndexerStatus()> indexerStatus;  // empty: an idle indexer whose pass is done
  std::function<void()> saveSettings;
  std::function<void(std::u16string_view line)> trace;
  std::function<uint64_t()> nowFileTime;  // the wall clock for the period filter
  // The folder picker and the extension dialog: nullopt (or empty) when cancelled.
  // Empty: the views' picker and dialog.
  std::function<std::optional<std::u16string>(const std::u16string& start)> pickFolder;
  std::function<std::optional<std::u16string>(const std::u16string& current)> chooseExtensions;
  // Escape in an empty search box.
  std::function<void()> hide;
  // The "Menu" button, with its rectangle in screen pixels.
  std::function<void(Widget::Rect anchor)> showMenu;
  // The selection changed or a search ran: the preview shows the row (null for
  // none) for the query. Empty: the window's own PreviewView does.
  std::function<void(const ResultRow* row, const std::u16string& query)> showPreview;
  // The scrollable area that holds the preview (a keyboard-scrollable one from the
  // preview's module); empty: a plain scroll viewer.
  std::function<std::unique_ptr<Widget::ScrollViewer>()> makePreviewArea;
  // "View whole document" for a row with stored text. Empty: the views' dialog.
  std::function<void(const ResultRow& row, const std::u16string& query)> viewWholeDocument;
};

class SearchWindow {
 public:
  static constexpr double kSearchDelay = 0.15;
  static constexpr double kStatusInterval = 1.0;
  static constexpr double kIndicatorDelay = 0.02;
  static constexpr double kColumnDelay = 0.01;
  static constexpr double kResearchAfterSearchMs = 5000;
  static constexpr double kResearchAfterTypingMs = 3000;
  static constexpr float kDefaultPreviewWidth = 380;
  static constexpr float kMinPreviewWidth = 240;
  static constexpr float kMaxPreviewWidth = 900;
  static constexpr Widget::Size kDefaultSize = {1080, 680};
  static constexpr Widget::Size kMinimumSize = {940, 480};

  explicit SearchWindow(SearchWindowServices services);
  ~SearchWindow();
  SearchWindow(const SearchWindow&) = delete;
  SearchWindow& operator=(const SearchWindow&) = delete;

  // Builds the tree (once) and hands it over; the window keeps pointers into it.
  std::unique_ptr<Widget::Widget> Build();
  // Builds the tree into `host`, starts the status timer and shows the status.
  // A window's host is mounted once its platform window exists, so that the
  // timers reach the platform timer.
  void Mount(Widget::Host& host);
  // The window became visible: focus and select the search box, refresh the
  // status and search again when the index changed.
  void OnShown();
  void OnHidden() { visible_ = false; }

  void ScheduleSearch();
  void RunSearch(bool keepSelection);
  void FocusSearchBox();
  // The scope folder chosen elsewhere ("Search only in this folder").
  void ApplyFolder(const std::u16string& folder);
  void ApplyExtensions(const std::u16string& text);
  void ClearFilters();
  // The preview's slot: the content of the scrollable area beside the list,
  // replacing the window's own PreviewView.
  Widget::Widget* SetPreview(std::unique_ptr<Widget::Widget> preview);
  // Runs the status line once (what the 1 s timer does).
  void RefreshStatus();

  // ---- Widgets and state, for the program and for tests ----
  Widget::Widget* root() const { return root_; }
  SearchBox* searchBox() const { return searchBox_; }
  FilterComboBox* formatBox() const { return formatBox_; }
  FilterComboBox* periodBox() const { return periodBox_; }
  FilterComboBox* scopeBox() const { return scopeBox_; }
  ResultList* list() const { return list_; }
  ResultRows& rows() { return rows_; }
  Widget::ScrollViewer* previewArea() const { return previewArea_; }
  // The window's own preview, null when a service or SetPreview replaced it.
  PreviewView* preview() const { return preview_; }
  Widget::Label* countLabel() const { return countLabel_; }
  Widget::Label* statusLabel() const { return statusLabel_; }
  Widget::Button* clearFiltersButton() const { return clearButton_; }
  Widget::Button* wholeDocumentButton() const { return wholeButton_; }
  Widget::Grid* middleGrid() const { return middle_; }
  Widget::SplitterBar* splitter() const { return splitter_; }
  float previewWidth() const { return previewWidth_; }
  bool truncated() const { return truncated_; }
  const std::u16string& lastQuery() const { return lastQuery_; }
  const std::u16string& scopeFolder() const { return scope_; }
  FilterChoice Filters() const;
  // The request the last search ran with.
  const SearchRequest& lastRequest() const { return lastRequest_; }
  bool searchPending() const { return searchTimer_ != 0; }
  // What the list shows when it has no rows.
  const std::u16string& emptyText() const { return emptyText_; }

 private:
  void BuildTopBar(Widget::Grid& root);
  void BuildMiddle(Widget::Grid& root);
  void BuildBottomBar(Widget::Grid& root);
  double NowMs() const;
  Widget::List::SortState CurrentSort() const;

  void RebuildFormatList();
  void RebuildScopeList();
  void OnFormatChosen(int32_t item);
  void OnScopeChosen(int32_t item);
  void AfterFilterChange();
  void UpdateIndicators();
  void OnSortRequested(Widget::List::SortState state);
  void OnSplitterDrag(float delta);
  void OnSplitterReleased();
  void OnListWidth(float width);
  void OnSelectionChanged();
  void UpdatePreview();
  void OnSearchBoxEnter();
  void OnSearchBoxDown();
  void OnSearchBoxEscape();
  void OpenWholeDocument();
  void SaveSettings();
  void SetEmptyText(std::u16string text);
  void Trace(const std::u16string& line);
  IndexerStatus CurrentStatus() const;
  uint64_t NameCount() const;

  SearchWindowServices services_;
  Settings& settings_;
  ResultRows rows_;
  RowCommands commands_;

  Widget::Widget* root_ = nullptr;
  SearchBox* searchBox_ = nullptr;
  FilterComboBox* formatBox_ = nullptr;
  FilterComboBox* periodBox_ = nullptr;
  FilterComboBox* scopeBox_ = nullptr;
  Widget::Button* menuButton_ = nullptr;
  Widget::Grid* middle_ = nullptr;
  ResultList* list_ = nullptr;
  Widget::SplitterBar* splitter_ = nullptr;
  Widget::ScrollViewer* previewArea_ = nullptr;
  PreviewView* preview_ = nullptr;
  Widget::Label* countLabel_ = nullptr;
  Widget::Label* statusLabel_ = nullptr;
  Widget::Button* clearButton_ = nullptr;
  Widget::Button* wholeButton_ = nullptr;

  std::u16string scope_;
  std::u16string lastQuery_;
  ParsedQuery lastParsedQuery_;  // lastQuery_, parsed once for every search and check
  std::u16string emptyText_;
  SearchRequest lastRequest_;
  uint64_t documentsAtSearch_ = 0;
  uint64_t namesAtSearch_ = 0;
  double lastSearchMs_ = -1e18;
  double lastKeyMs_ = -1e18;
  uint64_t searchTimer_ = 0;
  uint64_t statusTimer_ = 0;
  uint64_t indicatorTimer_ = 0;
  uint64_t columnTimer_ = 0;
  float pendingListWidth_ = 0;
  bool truncated_ = false;
  bool notFinished_ = false;
  bool paused_ = false;
  bool selectedHasText_ = false;
  bool rebuildingFormats_ = false;
  bool rebuildingScopes_ = false;
  bool visible_ = false;
  float previewWidth_ = kDefaultPreviewWidth;
};

}  // namespace Corvan::Search::App
