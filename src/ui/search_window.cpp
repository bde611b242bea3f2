/*
 * Builds the search window's widget tree and drives every search from it. The constructor keeps
 * the services, settings, rows and row commands; Build lays out the top bar, the list with the
 * splitter and preview, and the bottom bar, and keeps raw pointers to the widgets it hands over.
 * Typing restarts a short timer, while Enter, Down, filter choices and sorts call RunSearch at
 * once; RunSearch reads the query, filters and sort, asks the index (and the name index when
 * allowed), merges and cuts the hits, fills the rows and refreshes the count, empty text,
 * selection and preview. Filter choices update settings and rebuild their lists with rebuilding
 * flags set, and a repeating status timer refreshes the status line and searches again once the
 * index has changed and the user has paused.
 */
#include "ui/search_window.h"

#include <algorithm>

#include "app/messages.h"
#include "platform/env.h"
#include "search/name_search.h"
#include "search/search.h"
#include "text/query.h"
#include "ui/document_dialog.h"
#include "ui/extension_dialog.h"
#include "ui/folder_list.h"
#include "ui/preview_view.h"
#include "ui/search_widgets.h"
#include "widget/button.h"
#include "widget/grid.h"
#include "widget/host.h"
#include "widget/label.h"
#include "widget/scroll_viewer.h"
#include "widget/splitter_bar.h"

namespace Corvan::Search::App {

using Toolkit::GridLength;
using Toolkit::List::SortState;

namespace {

// Plain digits without thousands separators; only the trace line uses it.
std::u16string Decimal(uint64_t n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

// ---- SearchBox and FilterComboBox ----

bool SearchBox::OnKeyDown(const Toolkit::KeyEvent& e) {
  // Only bare keys outside a composition reach the hooks, so the input method keeps Down and
  // Escape while composing; an empty hook or one returning false lets the text box handle the key.
  if (e.modifiers == 0 && !Composing()) {
    if (e.key == Toolkit::Key::Down && onDown && onDown()) return true;
    if (e.key == Toolkit::Key::Escape && onEscape && onEscape()) return true;
  }
  return TextBox::OnKeyDown(e);
}

void FilterComboBox::SetActive(bool active) {
  // Skipping an unchanged state avoids a redraw on every indicator update.
  if (active == active_) return;
  active_ = active;
  InvalidateVisual();
}

void FilterComboBox::OnRenderOverlay(Toolkit::Canvas& canvas) {
  // The base combo box draws first, so the bar lies on top of it.
  ComboBox::OnRenderOverlay(canvas);
  if (!active_) return;
  // An accent bar along the bottom edge marks a list whose filter narrows the search.
  const Toolkit::Theme& theme = CurrentTheme();
  Toolkit::Rect bounds = Bounds();
  float inset = theme.cornerRadius;
  // A 3-pixel bar whose ends are each inset by the corner radius, so it stays inside the rounded
  // corners: with a radius of 4 and a width of 140 the bar runs 132 pixels.
  canvas.FillRoundedRect({bounds.x + inset, bounds.y + bounds.height - 3, bounds.width - 2 * inset, 3}, 1.5f,
                         theme.accent);
}

// ---- SearchWindow ----

SearchWindow::SearchWindow(SearchWindowServices services)
    : services_(std::move(services)),
      settings_(*services_.settings),
      rows_(services_.store ? services_.store->Style() : Platform::kHostPathStyle),
      commands_(
          *services_.shell, [this] { return NowMs(); },
          [this](std::u16string_view line) { Trace(std::u16string(line)); }, services_.automation) {
  // A stored width below the minimum, such as 0 when none was saved, gets the default of 380, and
  // one above 900 is capped: 120 becomes 380, 1200 becomes 900 and 500 stays. services_ is
  // declared first, so the other members read the moved-in services.
  previewWidth_ = settings_.previewWidth >= kMinPreviewWidth ? std::min(settings_.previewWidth, kMaxPreviewWidth)
                                                             : kDefaultPreviewWidth;
}

SearchWindow::~SearchWindow() = default;

// 0 until the tree is mounted in a host; the host's clock is scaled by 1000 into milliseconds.
double SearchWindow::NowMs() const {
  Toolkit::Host* host = root_ ? root_->host() : nullptr;
  return host ? host->Now() * 1000 : 0;
}

// Three rows: the top bar and bottom bar take their natural height and the middle takes the rest.
std::unique_ptr<Toolkit::Widget> SearchWindow::Build() {
  auto root = std::make_unique<Toolkit::Grid>();
  root->AddColumn(GridLength::Star());
  root->AddRow(GridLength::Auto());
  root->AddRow(GridLength::Star());
  root->AddRow(GridLength::Auto());
  root->SetSpacing(10, 0);
  root->SetMargin({16, 14, 16, 10});
  BuildTopBar(*root);
  BuildMiddle(*root);
  BuildBottomBar(*root);
  // root_ is set before the list rebuilds below, which need every widget, clearButton_ from the
  // bottom bar included, to exist.
  root_ = root.get();
  emptyText_ = Text(Str::ResultsPlaceholder);
  // An active set that fell out of the recent ones still gets its item.
  if (!settings_.extensions.empty()) AddRecent(settings_.recentExtensions, settings_.extensions, SameText);
  RebuildFormatList();
  RebuildScopeList();
  UpdateIndicators();
  return root;
}

void SearchWindow::BuildTopBar(Toolkit::Grid& root) {
  auto bar = std::make_unique<Toolkit::Grid>();
  bar->AddRow(GridLength::Auto());
  bar->SetColumns(
      {GridLength::Star(), GridLength::Pixel(190), GridLength::Pixel(140), GridLength::Pixel(180), GridLength::Auto()});
  bar->SetSpacing(0, 8);

  auto box = std::make_unique<SearchBox>();
  box->SetPlaceholder(Text(Str::SearchPrompt));
  box->SetName(Text(Str::SearchWords));
  box->SetAutomationId(u"search.box");
  // Composition changes also restart the timer, so the query drops or regains the composing jamo
  // as they change.
  box->onTextChanged = [this] { ScheduleSearch(); };
  box->onCompositionChanged = [this] { ScheduleSearch(); };
  box->onEnter = [this] { OnSearchBoxEnter(); };
  // Both hooks always report the key handled, so the text box never sees a bare Down or Escape.
  box->onDown = [this] {
    OnSearchBoxDown();
    return true;
  };
  box->onEscape = [this] {
    OnSearchBoxEscape();
    return true;
  };
  searchBox_ = bar->AddCell(std::move(box), 0, 0);

  auto format = std::make_unique<FilterComboBox>();
  format->SetName(Text(Str::DocumentType));
  format->SetAutomationId(u"search.format");
  // SetItems and SetSelected inside RebuildFormatList raise this callback; the flag keeps those
  // from counting as a user choice that would save settings, search again or open the dialog.
  format->onSelectionChanged = [this](int32_t item) {
    if (!rebuildingFormats_) OnFormatChosen(item);
  };
  formatBox_ = bar->AddCell(std::move(format), 0, 1);

  auto period = std::make_unique<FilterComboBox>();
  period->SetName(Text(Str::PeriodLabel));
  period->SetAutomationId(u"search.period");
  period->SetItems(PeriodItems());
  period->SetSelected(0);
  // The period has no settings entry, so its choice is read back from the box in Filters and the
  // search runs at once, without the typing delay.
  period->onSelectionChanged = [this](int32_t) {
    RunSearch(false);
    AfterFilterChange();
  };
  periodBox_ = bar->AddCell(std::move(period), 0, 2);

  auto scope = std::make_unique<FilterComboBox>();
  scope->SetName(Text(Str::FolderToSearch));
  scope->SetAutomationId(u"search.scope");
  scope->onSelectionChanged = [this](int32_t item) {
    if (!rebuildingScopes_) OnScopeChosen(item);
  };
  scopeBox_ = bar->AddCell(std::move(scope), 0, 3);

  auto menu = std::make_unique<Toolkit::Button>(Text(Str::Menu));
  menu->SetAutomationId(u"search.menu");
  menu->onClick = [this] {
    // menuButton_ is set when the cell is added, before any click can happen.
    if (services_.showMenu) services_.showMenu(menuButton_->ScreenBounds());
  };
  menuButton_ = bar->AddCell(std::move(menu), 0, 4);

  root.AddCell(std::move(bar), 0, 0);
}

void SearchWindow::BuildMiddle(Toolkit::Grid& root) {
  auto middle = std::make_unique<Toolkit::Grid>();
  middle->AddRow(GridLength::Star());
  // List, 6-pixel splitter, then the preview at its fixed width; OnSplitterDrag sets the same
  // three columns again.
  middle->SetColumns({GridLength::Star(), GridLength::Pixel(6), GridLength::Pixel(previewWidth_)});

  auto list = std::make_unique<ResultList>();
  list->SetRows(&rows_);
  list->SetCommands(&commands_);
  list->onReturnToSearch = [this] { FocusSearchBox(); };
  list->onSortRequested = [this](SortState state) { OnSortRequested(state); };
  list->onSearchInFolder = [this](const std::u16string& folder) { ApplyFolder(folder); };
  list->onViewWholeDocument = [this](int64_t) { OpenWholeDocument(); };
  list->onWidthChanged = [this](float width) { OnListWidth(width); };
  list->onSelectionChanged = [this](const Toolkit::List::SelectionChange&) { OnSelectionChanged(); };
  list_ = middle->AddCell(std::move(list), 0, 0);

  auto splitter = std::make_unique<Toolkit::SplitterBar>();
  splitter->onDrag = [this](float delta) { OnSplitterDrag(delta); };
  splitter->onDragEnd = [this] { OnSplitterReleased(); };
  splitter_ = middle->AddCell(std::move(splitter), 0, 1);

  std::unique_ptr<Toolkit::ScrollViewer> preview =
      services_.makePreviewArea ? services_.makePreviewArea() : std::make_unique<PreviewScroller>();
  preview->SetAutomationId(u"search.preview");
  // With a preview service the area gets an empty placeholder and preview_ stays null, so
  // UpdatePreview hands every change to the service.
  if (services_.showPreview) {
    preview->SetContent(std::make_unique<Toolkit::Widget>());
  } else {
    preview_ = preview->SetContent(std::make_unique<PreviewView>());
  }
  previewArea_ = middle->AddCell(std::move(preview), 0, 2);

  middle_ = root.AddCell(std::move(middle), 1, 0);
}

void SearchWindow::BuildBottomBar(Toolkit::Grid& root) {
  auto bar = std::make_unique<Toolkit::Grid>();
  bar->AddRow(GridLength::Auto());
  bar->SetColumns({GridLength::Auto(), GridLength::Star(), GridLength::Auto(), GridLength::Auto()});
  bar->SetSpacing(0, 14);

  auto count = std::make_unique<Toolkit::Label>();
  count->SetVerticalAlignment(Toolkit::Alignment::Center);
  count->SetAutomationId(u"search.count");
  countLabel_ = bar->AddCell(std::move(count), 0, 0);

  auto status = std::make_unique<Toolkit::Label>();
  status->SetVerticalAlignment(Toolkit::Alignment::Center);
  status->SetTrimming(true);
  status->SetAutomationId(u"search.status");
  statusLabel_ = bar->AddCell(std::move(status), 0, 1);

  auto clear = std::make_unique<Toolkit::Button>(Text(Str::ClearFilters));
  clear->SetAutomationId(u"search.clearFilters");
  // The button shows only while a filter is active and is enabled only while the selected row has
  // stored text.
  clear->SetVisible(false);
  clear->onClick = [this] { ClearFilters(); };
  clearButton_ = bar->AddCell(std::move(clear), 0, 2);

  auto whole = std::make_unique<Toolkit::Button>(Text(Str::ViewWholeDocument));
  whole->SetAutomationId(u"search.whole");
  whole->SetEnabled(false);
  whole->onClick = [this] { OpenWholeDocument(); };
  wholeButton_ = bar->AddCell(std::move(whole), 0, 3);

  root.AddCell(std::move(bar), 2, 0);
}

void SearchWindow::Mount(Toolkit::Host& host) {
  host.SetRoot(Build());
  // The repeating status timer starts only now, because timers need a host; RefreshStatus runs
  // once so the line is filled before the first tick.
  statusTimer_ = root_->SetTimer(
      kStatusInterval, [this] { RefreshStatus(); }, true);
  RefreshStatus();
  UpdatePreview();
}

void SearchWindow::OnShown() {
  visible_ = true;
  FocusSearchBox();
  RefreshStatus();
  // A search runs again only when there was a query and the document or name count changed since
  // it ran, and it keeps the selection.
  if (!lastQuery_.empty() &&
      (uint64_t(services_.store->LiveCount()) != documentsAtSearch_ || NameCount() != namesAtSearch_)) {
    RunSearch(true);
  }
}

void SearchWindow::FocusSearchBox() {
  if (!searchBox_) return;
  searchBox_->Focus(Toolkit::FocusReason::Keyboard);
  searchBox_->SelectAll();
}

Widget::Widget* SearchWindow::SetPreview(std::unique_ptr<Toolkit::Widget> preview) {
  if (!previewArea_) return nullptr;
  // Nulling preview_ stops UpdatePreview from writing to the window's own view once it is
  // replaced.
  preview_ = nullptr;
  return previewArea_->SetContent(std::move(preview));
}

// ---- Searching ----

void SearchWindow::ScheduleSearch() {
  // RefreshStatus reads this time to hold back automatic searches while the user types.
  lastKeyMs_ = NowMs();
  // Restarting the timer debounces typing: keys 100 ms apart give one search 150 ms after the last
  // key.
  if (searchTimer_) root_->KillTimer(searchTimer_);
  searchTimer_ = root_->SetTimer(
      kSearchDelay,
      [this] {
        // Cleared before the search, so RunSearch does not kill the timer that is already running
        // and searchPending reports false.
        searchTimer_ = 0;
        RunSearch(false);
      },
      false);
}

FilterChoice SearchWindow::Filters() const {
  FilterChoice filters;
  // An active extension set forces item 0, and a selection of −1 becomes 0; the recent sets and
  // "Choose extensions…" lie past the fixed items and are also read as 0.
  filters.formatItem = formatBox_ && settings_.extensions.empty() ? std::max(0, formatBox_->Selected()) : 0;
  if (filters.formatItem >= kFixedFormatItems) filters.formatItem = 0;
  filters.extensions = settings_.extensions;
  filters.periodItem = periodBox_ ? std::max(0, periodBox_->Selected()) : 0;
  filters.folder = scope_;
  return filters;
}

SortState SearchWindow::CurrentSort() const { return list_ ? list_->sortState() : Toolkit::List::SortState{}; }

// Without an indexer service the index counts as idle with its pass done; a negative live count is
// read as 0.
IndexerStatus SearchWindow::CurrentStatus() const {
  if (services_.indexerStatus) return services_.indexerStatus();
  IndexerStatus idle;
  idle.firstPassDone = true;
  idle.documents = uint64_t(std::max<int64_t>(0, services_.store->LiveCount()));
  idle.names = NameCount();
  return idle;
}

uint64_t SearchWindow::NameCount() const { return services_.names ? services_.names->NameCount() : 0; }

void SearchWindow::RunSearch(bool keepSelection) {
  // The indicators follow the filters at once, ahead of the AfterFilterChange timer.
  UpdateIndicators();
  if (searchTimer_) {
    root_->KillTimer(searchTimer_);
    searchTimer_ = 0;
  }
  // Composing jamo are left out, so half-typed syllables do not run a search.
  std::u16string query = QueryOfSearchBox(searchBox_->Text(), searchBox_->Composing());
  // The selection is captured by row key before the rows are cleared, so a search that keeps the
  // selection can find the same documents again.
  Toolkit::List::ListViewState state = list_->CaptureState([this](int64_t row) { return rows_.KeyOf(row); });
  lastQuery_ = query;
  lastParsedQuery_ = ParseQuery(query);
  rows_.Clear();
  truncated_ = false;
  // These counts are what OnShown and RefreshStatus compare against to tell that the index has
  // changed since this search.
  documentsAtSearch_ = uint64_t(std::max<int64_t>(0, services_.store->LiveCount()));
  namesAtSearch_ = NameCount();
  lastSearchMs_ = NowMs();

  std::u16string countText;
  // A query with no groups, such as an empty box, skips both engines: the list shows the
  // placeholder and the count label is emptied.
  if (lastParsedQuery_.groups.empty()) {
    SetEmptyText(Text(Str::ResultsPlaceholder));
  } else {
    FilterChoice filters = Filters();
    // A clock service, when given, sets "now" for the period filter.
    uint64_t now = services_.nowFileTime ? services_.nowFileTime() : Platform::Env::Default()->NowFileTime();
    lastRequest_ = BuildRequest(filters, CurrentSort(), now);
    SearchResult documents = Search::Search(*services_.store, lastParsedQuery_, lastRequest_);
    bool complete = documents.complete;
    std::vector<Hit> hits;
    if (services_.names && SearchesNames(filters, settings_.allFiles)) {
      SearchResult names = SearchNames(*services_.names, lastParsedQuery_, lastRequest_);
      // The result is complete only when both engines finished.
      complete = complete && names.complete;
      hits = MergeHits(std::move(documents.hits), std::move(names.hits), lastParsedQuery_, lastRequest_, rows_.style());
    } else {
      hits = std::move(documents.hits);
    }
    // An engine that stopped early marks the list truncated even when it has fewer rows than the
    // limit; too many hits are cut to the limit.
    if (!complete || hits.size() > kMaxResultRows) {
      hits.resize(std::min<size_t>(hits.size(), kMaxResultRows));
      truncated_ = true;
    }
    rows_.Assign(hits);
    countText = CountText(rows_.size(), truncated_);
    IndexerStatus status = CurrentStatus();
    paused_ = status.state == IndexerStatus::Paused;
    notFinished_ = IndexingNotFinished(status);
    SetEmptyText(EmptyListText(AnyFilterActive(filters), notFinished_, paused_));
  }
  countLabel_->SetText(countText);

  // Otherwise the list scrolls to the top and selects the first row.
  if (keepSelection) {
    list_->RestoreState(state, [this](const std::u16string& key) { return rows_.RowOfKey(key); });
  } else {
    list_->Refresh();
    list_->SetVerticalOffset(0, false);
    if (!rows_.empty()) list_->SelectOnly(0);
  }
  UpdatePreview();
  Trace(u"search \"" + query + u"\": " + Decimal(rows_.size()));
}

void SearchWindow::OnSearchBoxEnter() {
  // RunSearch kills a pending typing timer, so Enter searches the current text once.
  RunSearch(false);
  if (!rows_.empty()) {
    list_->SelectOnly(0);
    list_->Focus(Toolkit::FocusReason::Keyboard);
  }
}

void SearchWindow::OnSearchBoxDown() {
  // A pending search runs first, so Down moves into results for the current text rather than the
  // previous one.
  if (searchTimer_) RunSearch(false);
  if (rows_.empty()) return;
  int64_t row = list_->FocusedRow();
  // With no focused row (−1), the first row is selected.
  list_->SelectOnly(row >= 0 ? row : 0);
  list_->Focus(Toolkit::FocusReason::Keyboard);
}

void SearchWindow::OnSearchBoxEscape() {
  // The first Escape clears the box and searches, showing the placeholder; a second one hides the
  // window.
  if (!searchBox_->Text().empty()) {
    searchBox_->SetText(u"");
    RunSearch(false);
  } else if (services_.hide) {
    services_.hide();
  }
}

// ---- Selection and preview ----

void SearchWindow::OnSelectionChanged() { UpdatePreview(); }

void SearchWindow::UpdatePreview() {
  int64_t row = list_->SelectedRow();
  // Any selection outside the rows counts as no selection.
  const ResultRow* selected = row >= 0 && size_t(row) < rows_.size() ? &rows_.Row(size_t(row)) : nullptr;
  selectedHasText_ = selected && selected->HasStoredText();
  wholeButton_->SetEnabled(selectedHasText_);
  if (services_.showPreview) {
    services_.showPreview(selected, lastQuery_);
    return;
  }
  if (!preview_) return;
  if (selected) {
    PreviewRow row{selected->id, selected->path, selected->kind, selected->outcome};
    // Only rows with stored text fetch it from the store, by their id.
    std::u16string text = selected->HasStoredText() ? services_.store->GetText(uint32_t(selected->id)) : u"";
    ShowPreviewContent(*preview_, BuildPreviewContent(row, text, lastQuery_, rows_.style()));
  } else {
    // With no row selected, the preview explains why: no query, no results, a filter, a paused or
    // unfinished index.
    PreviewSituation situation;
    situation.hasQuery = !lastParsedQuery_.groups.empty();
    situation.hasResults = !rows_.empty();
    situation.filterActive = AnyFilterActive(Filters());
    situation.paused = paused_;
    situation.indexingNotFinished = notFinished_;
    preview_->ShowMessage(NoSelectionMessage(situation));
  }
  // Every update starts the preview at its top.
  previewArea_->ScrollTo(0, 0);
}

void SearchWindow::OpenWholeDocument() {
  int64_t row = list_->SelectedRow();
  // The same test that enables the button, so the list's own request for a row without text does
  // nothing; the row argument from the list is ignored and the selection is used.
  if (row < 0 || size_t(row) >= rows_.size() || !rows_.Row(size_t(row)).HasStoredText()) return;
  const ResultRow& selected = rows_.Row(size_t(row));
  if (services_.viewWholeDocument) {
    services_.viewWholeDocument(selected, lastQuery_);
  } else {
    App::OpenWholeDocument(root_->host(), visible_, selected.path, services_.store->GetText(uint32_t(selected.id)),
                           lastQuery_);
  }
}

// ---- Sorting and columns ----

void SearchWindow::OnSortRequested(Toolkit::List::SortState state) {
  // A column id below 0 means best match.
  if (state.columnId < 0 || truncated_) {
    // Best match comes from the engine, and so does any order over more than the
    // rows shown.
    RunSearch(true);
    return;
  }
  // A local sort keeps the same documents selected, found again by their keys.
  Toolkit::List::ListViewState kept = list_->CaptureState([this](int64_t row) { return rows_.KeyOf(row); });
  rows_.Sort(state);
  list_->RestoreState(kept, [this](const std::u16string& key) { return rows_.RowOfKey(key); });
}

void SearchWindow::OnListWidth(float width) {
  // Only the last width in a burst is applied once the short timer fires; the list is redrawn only
  // when the folder limit changed.
  pendingListWidth_ = width;
  if (columnTimer_) root_->KillTimer(columnTimer_);
  columnTimer_ = root_->SetTimer(
      kColumnDelay,
      [this] {
        columnTimer_ = 0;
        if (rows_.SetFolderLimit(list_->ApplyColumnWidths(pendingListWidth_))) list_->InvalidateVisual();
      },
      false);
}

void SearchWindow::OnSplitterDrag(float delta) {
  // The width shrinks as the splitter moves right: 380 − 50 = 330, while 260 − 40 is held at 240.
  previewWidth_ = std::clamp(previewWidth_ - delta, kMinPreviewWidth, kMaxPreviewWidth);
  middle_->SetColumns({GridLength::Star(), GridLength::Pixel(6), GridLength::Pixel(previewWidth_)});
}

void SearchWindow::OnSplitterReleased() {
  // Settings are saved once per drag, not on every step.
  settings_.previewWidth = previewWidth_;
  SaveSettings();
}

// ---- Filters ----

void SearchWindow::RebuildFormatList() {
  // Both SetItems and SetSelected raise the selection callback, so the flag covers both.
  rebuildingFormats_ = true;
  formatBox_->SetItems(FormatItems(settings_.recentExtensions));
  int32_t selected = ClampFormatItem(settings_.kind);
  if (!settings_.extensions.empty()) {
    // The active set selects its recent item, kFixedFormatItems plus its index; when it is not
    // among the first kMaxRecent, the stored kind stays selected.
    for (size_t i = 0; i < settings_.recentExtensions.size() && i < kMaxRecent; ++i) {
      if (settings_.recentExtensions[i] == settings_.extensions) selected = kFixedFormatItems + int32_t(i);
    }
  }
  formatBox_->SetSelected(selected);
  rebuildingFormats_ = false;
}

void SearchWindow::RebuildScopeList() {
  rebuildingScopes_ = true;
  scopeBox_->SetItems(ScopeItems(settings_.recentFolders));
  scopeBox_->SetSelected(ScopeItemOf(scope_, settings_.recentFolders));
  rebuildingScopes_ = false;
}

void SearchWindow::OnFormatChosen(int32_t item) {
  // Items are laid out as the fixed ones, then the recent sets, then "Choose extensions…": with 8
  // fixed and 2 recent, 8 and 9 are sets and 10 opens the dialog.
  int32_t recentCount = int32_t(std::min(settings_.recentExtensions.size(), kMaxRecent));
  if (item >= 0 && item < kFixedFormatItems) {
    settings_.kind = item;
    settings_.extensions.clear();
    SaveSettings();
    RunSearch(false);
  } else if (item >= kFixedFormatItems && item < kFixedFormatItems + recentCount) {
    ApplyExtensions(settings_.recentExtensions[size_t(item - kFixedFormatItems)]);
  } else if (item == kFixedFormatItems + recentCount) {
    std::optional<std::u16string> chosen;
    chosen = services_.chooseExtensions ? services_.chooseExtensions(settings_.extensions)
                                        : AskExtensions(root_->host(), settings_.extensions);
    // A cancelled dialog or text that yields no extension rebuilds the list, moving the selection
    // back from "Choose extensions…" to the active item.
    if (chosen && !ParseExtensions(*chosen).empty()) {
      ApplyExtensions(*chosen);
    } else {
      RebuildFormatList();
    }
  }
  AfterFilterChange();
}

void SearchWindow::ApplyExtensions(const std::u16string& text) {
  // The text is parsed and joined again, so spacing and separators are normalised before it is
  // compared with recent sets; if nothing is left, nothing changes.
  std::u16string set = JoinExtensions(ParseExtensions(text));
  if (set.empty()) return;
  settings_.extensions = set;
  AddRecent(settings_.recentExtensions, set, SameText);
  SaveSettings();
  RebuildFormatList();
  RunSearch(false);
  AfterFilterChange();
}

void SearchWindow::OnScopeChosen(int32_t item) {
  // Item 0 is "All folders", items 1 to n are recent folders and n + 1 opens the picker: with two
  // recent folders, item 3 picks.
  int32_t recentCount = int32_t(std::min(settings_.recentFolders.size(), kMaxRecent));
  if (item == 0) {
    scope_.clear();
    RebuildScopeList();
    RunSearch(false);
  } else if (item > 0 && item <= recentCount) {
    ApplyFolder(settings_.recentFolders[size_t(item - 1)]);
  } else if (item == recentCount + 1) {
    std::optional<std::u16string> chosen;
    chosen = services_.pickFolder ? services_.pickFolder(scope_)
                                  : PickFolder(root_->host(), Text(Str::FolderToSearch), scope_);
    // A cancelled or empty pick rebuilds the list, moving the selection back from "Choose a
    // folder…".
    if (chosen && !chosen->empty()) {
      ApplyFolder(*chosen);
    } else {
      RebuildScopeList();
    }
  }
  AfterFilterChange();
}

void SearchWindow::ApplyFolder(const std::u16string& folder) {
  // Settings are saved only when the folder was new to the recent list.
  scope_ = TrimFolder(folder);
  if (AddRecent(settings_.recentFolders, scope_, SameFolderIgnoringCase)) SaveSettings();
  RebuildScopeList();
  RunSearch(false);
  AfterFilterChange();
}

void SearchWindow::ClearFilters() {
  settings_.kind = 0;
  settings_.extensions.clear();
  SaveSettings();
  RebuildFormatList();
  scope_.clear();
  RebuildScopeList();
  // Setting the period box raises its callback, which searches, so only one search runs in either
  // branch.
  if (periodBox_->Selected() != 0) {
    periodBox_->SetSelected(0);  // its change runs the search
  } else {
    RunSearch(false);
  }
  AfterFilterChange();
}

void SearchWindow::AfterFilterChange() {
  // Without a host there are no timers, so the indicators are updated directly.
  if (!root_ || !root_->host()) {
    UpdateIndicators();
    return;
  }
  // Calls in a burst, such as ApplyExtensions followed by OnFormatChosen, give one update after
  // the short delay.
  if (indicatorTimer_) root_->KillTimer(indicatorTimer_);
  indicatorTimer_ = root_->SetTimer(
      kIndicatorDelay,
      [this] {
        indicatorTimer_ = 0;
        UpdateIndicators();
      },
      false);
}

void SearchWindow::UpdateIndicators() {
  FilterChoice filters = Filters();
  // The format counts as narrowing for any fixed item but "All files" or for any extension set.
  bool format = filters.formatItem != 0 || !filters.extensions.empty();
  bool period = filters.periodItem != 0;
  bool scope = !filters.folder.empty();
  formatBox_->SetActive(format);
  periodBox_->SetActive(period);
  scopeBox_->SetActive(scope);
  clearButton_->SetVisible(format || period || scope);
}

// ---- Status ----

void SearchWindow::RefreshStatus() {
  IndexerStatus status = CurrentStatus();
  // The first finished pass is written to settings once, so later runs report a rescan rather than
  // a first build.
  if (status.firstPassDone && !settings_.firstPassDone) {
    settings_.firstPassDone = true;
    SaveSettings();
  }
  paused_ = status.state == IndexerStatus::Paused;
  notFinished_ = IndexingNotFinished(status);
  StatusInput input;
  input.status = status;
  input.firstPassRecorded = settings_.firstPassDone;
  input.saveFailed = services_.store->SaveFailed();
  input.indexFolder = services_.store->Folder();
  std::u16string text = StatusText(input);
  // The label is set only when the text changed, avoiding a redraw every second.
  if (text != statusLabel_->text()) statusLabel_->SetText(text);

  double now = NowMs();
  bool indexChanged = uint64_t(std::max<int64_t>(0, services_.store->LiveCount())) != documentsAtSearch_ ||
                      NameCount() != namesAtSearch_;
  // Automatic searches wait 5 s after the last search and 3 s after the last key: with the index
  // changed at 10 s and the last search at 7 s, none runs until the tick after 12 s. Both times
  // start far in the past, so the first check is never held back.
  if (visible_ && !lastQuery_.empty() && indexChanged && now - lastSearchMs_ > kResearchAfterSearchMs &&
      now - lastKeyMs_ > kResearchAfterTypingMs) {
    RunSearch(true);
  }
}

void SearchWindow::SetEmptyText(std::u16string text) {
  emptyText_ = std::move(text);
  list_->SetEmptyText(emptyText_);
}

void SearchWindow::SaveSettings() {
  // Without a save service, settings change only in memory.
  if (services_.saveSettings) services_.saveSettings();
}

void SearchWindow::Trace(const std::u16string& line) {
  if (services_.trace) services_.trace(line);
}

}  // namespace Corvan::Search::App
