/*
 * A simpler search window that builds its own widget tree (a search box, a menu button, a
 * two-column result list, and a count and status bar) and runs searches itself against the
 * engine's store and name index. It answers the same ISearchWindow calls as the full window;
 * extensions and scope are kept in request_ and take effect on the next search. Typing schedules a
 * search 0.15 s later, while Enter, SearchNow or the timer run it at once; each run rebuilds the
 * hits, refreshes the list and the status line. A repeating one-second timer keeps the status line
 * current, and dialogs are built on demand and shown modally.
 */
#include "app/win32/stand_in_window.h"

#include <windows.h>

#include "app/launch.h"
#include "app/messages.h"
#include "index/index_store.h"
#include "index/name_index.h"
#include "search/name_search.h"
#include "search/query.h"
#include "search/search.h"
#include "widget/button.h"
#include "widget/grid.h"
#include "widget/input/text_box.h"
#include "widget/label.h"
#include "widget/list/list_view.h"
#include "widget/stack.h"
#include "widget/toolkit_text.h"
#include "widget/win32/dialog.h"
#include "widget/win32/image_codec.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/window.h"

namespace Corvan::Search::App {

namespace {

using Widget::Alignment;
using Widget::Button;
using Widget::Grid;
using Widget::GridLength;
using Widget::Label;
using Widget::Thickness;

// Used for both the window's client size and every shot, so shots come out at this size whatever
// the window's size.
constexpr Widget::Size kDefaultSize = {1080, 680};
constexpr Widget::Color kShotAccent = Widget::Color::Rgb(0x0078D4);

// Splits at the last slash of either kind: "C:\a\b.txt" gives "b.txt", and a path with no slash is
// returned whole.
std::u16string_view FileName(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// "C:\a\b.txt" gives "C:\a"; a path with no slash has an empty folder.
std::u16string_view Folder(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

// Comma, semicolon and space all separate, empty pieces are skipped, and a dot is dropped only as
// an extension's first character: ".java, kt;;.x.y" gives {"java", "kt", "x.y"}.
std::vector<std::u16string> SplitExtensions(std::u16string_view list) {
  std::vector<std::u16string> extensions;
  std::u16string current;
  for (char16_t c : list) {
    if (c == u',' || c == u';' || c == u' ') {
      if (!current.empty()) extensions.push_back(std::move(current));
      current.clear();
    } else if (c != u'.' || !current.empty()) {
      current += c;
    }
  }
  if (!current.empty()) extensions.push_back(std::move(current));
  return extensions;
}

class ResultRows : public Widget::List::IListDataSource {
 public:
  int64_t RowCount() override { return int64_t(hits.size()); }
  // Views point into hits' paths and stay valid only until hits changes; rows out of range give
  // empty text, column 0 the file name and any other column the folder.
  std::u16string_view CellText(int64_t row, int32_t column) override {
    if (row < 0 || row >= RowCount()) return {};
    const std::u16string& path = hits[size_t(row)].path;
    return column == 0 ? FileName(path) : Folder(path);
  }
  std::vector<Hit> hits;
};

class StandInWindow : public ISearchWindow, private Widget::Window {
 public:
  StandInWindow(IEngine& engine, Settings& settings, bool park, std::u16string indexFolder)
      : engine_(engine), settings_(settings), park_(park), indexFolder_(std::move(indexFolder)) {}

  // Build runs before the platform window exists, so the root and its widgets are ready when
  // Create attaches them.
  bool Create() override {
    Build();
    Widget::WindowOptions options;
    options.title = Text(Str::AppName);
    options.clientSize = kDefaultSize;
    if (!Widget::Window::Create(options)) return false;
    SetMinimumSize({640, 400});
    Widget::FollowThemeChoice(*this, {});
    Widget::Window::SetCloseHandler([this] { return closeHandler_ ? closeHandler_() : true; });
    // Refreshes the status every second whether or not a search runs; the call below fills it at
    // once.
    statusTimer_ = root_->SetTimer(1.0, [this] { RefreshStatus(); }, true);
    RefreshStatus();
    return true;
  }

  void Show() override {
    if (IsIconic(handle())) ShowWindow(handle(), SW_RESTORE);
    Widget::Window::Show();
    if (!park_) SetForegroundWindow(handle());
    // Focusing the box and selecting all lets the next typing replace the last query.
    box_->Focus(Widget::FocusReason::Programmatic);
    box_->SelectAll();
    RefreshStatus();
  }
  void Hide() override { Widget::Window::Hide(); }
  bool IsVisible() const override { return IsWindowVisible(handle()) != FALSE; }
  void RequestClose() override { Widget::Window::Close(); }
  void SetCloseHandler(std::function<bool()> handler) override { closeHandler_ = std::move(handler); }
  void SetMenuHandler(std::function<void(Widget::Kit::ScreenPoint)> handler) override {
    menuHandler_ = std::move(handler);
  }

  size_t SearchNow(std::u16string_view text) override {
    box_->SetText(text);
    RunSearch();
    return rows_.hits.size();
  }
  std::u16string StatusLine() const override { return status_->text(); }
  // Replaces the list but does not search again; the next RunSearch uses it.
  void SetExtensions(std::u16string_view list) override { request_.extensions = SplitExtensions(list); }
  void SetScope(std::u16string_view folder) override { request_.folder = std::u16string(folder); }

  bool SaveShot(const std::u16string& path, bool dark) override {
    Widget::Theme theme = dark ? Widget::DarkTheme(kShotAccent) : Widget::LightTheme(kShotAccent);
    Widget::PixelImage image = Widget::RenderOffscreen(*this, kDefaultSize, theme, 1.0f);
    return !image.Empty() && Widget::WritePngFile(image, path);
  }

  void OpenWholeDocument() override {
    int64_t row = list_->FocusedRow();
    // Works only on the focused row, and a hit without a document id has no stored text to show,
    // so it returns.
    if (row < 0 || row >= rows_.RowCount() || rows_.hits[size_t(row)].id == kNoDocument) return;
    const Hit& hit = rows_.hits[size_t(row)];
    std::u16string text = engine_.store()->GetText(hit.id);
    Widget::Dialog dialog;
    Widget::WindowOptions options;
    options.title = std::u16string(FileName(hit.path));
    options.clientSize = {720, 480};
    dialog.SetOptions(options);
    auto root = std::make_unique<Grid>();
    root->SetMargin(Thickness::Uniform(16));
    root->AddRow(GridLength::Star());
    root->AddRow(GridLength::Auto());
    root->SetSpacing(12, 0);
    auto* view = root->AddCell(std::make_unique<Widget::Input::TextBox>(), 0, 0);
    view->SetMultiLine(true);
    view->SetReadOnly(true);
    view->SetText(text);
    Button* close = AddButtons(*root, 1, false);
    dialog.SetRoot(std::move(root));
    dialog.SetCancelButton(close);
    // The one Close button is both default and cancel, so Enter and Escape both close the dialog.
    dialog.SetDefaultButton(close);
    dialog.SetThemeProvider([this] { return theme(); });
    dialog.ShowModal(this);
  }

  bool RunSettingsDialog(Settings& settings, bool hotkeyConflict) override {
    Widget::Dialog dialog;
    Widget::WindowOptions options;
    options.title = Text(Str::TraySettings);
    options.clientSize = {480, 200};
    options.resizable = false;
    options.minimizeBox = false;
    options.maximizeBox = false;
    dialog.SetOptions(options);
    auto root = std::make_unique<Widget::Stack>(true, 12);
    root->SetMargin(Thickness::Uniform(20));
    // Shows only where the index looks, either all disks or the chosen folders one per line.
    std::u16string where;
    if (settings.allDisks) {
      where = u"All local disks";
    } else {
      for (const std::u16string& folder : settings.folders) where += (where.empty() ? u"" : u"\n") + folder;
    }
    root->AddChild(std::make_unique<Label>(where))->SetWrap(true);
    if (hotkeyConflict) root->AddChild(std::make_unique<Label>(Text(Str::SettingsHotkeyTaken)))->SetWrap(true);
    auto grid = std::make_unique<Grid>();
    Button* ok = AddButtons(*grid, 0, true);
    root->AddChild(std::move(grid));
    dialog.SetRoot(std::move(root));
    dialog.SetDefaultButton(ok);
    dialog.SetCancelButton(ok);
    dialog.SetThemeProvider([this] { return theme(); });
    dialog.ShowModal(IsCreated() ? this : nullptr);
    // Always false: this dialog changes nothing in settings.
    return false;
  }

  std::optional<SavedPlacement> Placement() const override {
    std::optional<Widget::WindowPlacement> placement = Widget::Window::Placement();
    if (!placement) return std::nullopt;
    return SavedPlacement{placement->x, placement->y, placement->width, placement->height, placement->maximized};
  }

  void StartRepeatingTimer(double seconds, std::function<void()> tick) override {
    root_->SetTimer(seconds, std::move(tick), true);
  }
  void* NativeHandle() const override { return handle(); }

 private:
  // Adds a right-aligned stack holding one OK or Close button with result 1 and a minimum width of
  // 92 to the grid's given row, and returns that button.
  static Button* AddButtons(Grid& grid, int32_t row, bool ok) {
    auto buttons = std::make_unique<Widget::Stack>(false, 8);
    buttons->SetHorizontalAlignment(Alignment::End);
    auto* button = buttons->AddChild(std::make_unique<Button>(
        std::u16string(Widget::ToolkitText(ok ? Widget::ToolkitTextId::Ok : Widget::ToolkitTextId::Close))));
    button->SetMinWidth(92);
    button->SetResult(1);
    grid.AddCell(std::move(buttons), row, 0);
    return button;
  }

  void Build() {
    auto root = std::make_unique<Grid>();
    root->SetMargin({16, 14, 16, 10});
    // Three rows: the search bar and the status bar take their natural heights and the list fills
    // the rest.
    root->AddRow(GridLength::Auto());
    root->AddRow(GridLength::Star());
    root->AddRow(GridLength::Auto());
    root->SetSpacing(10, 0);

    auto top = std::make_unique<Grid>();
    top->SetColumns({GridLength::Star(), GridLength::Auto()});
    top->SetSpacing(0, 8);
    box_ = top->AddCell(std::make_unique<Widget::Input::TextBox>(), 0, 0);
    box_->SetPlaceholder(Text(Str::SearchPrompt));
    box_->SetName(u"search.box");
    box_->onTextChanged = [this] { ScheduleSearch(); };
    box_->onEnter = [this] { RunSearch(); };
    auto* menu = top->AddCell(std::make_unique<Button>(u"Menu"), 0, 1);
    menu->onClick = [this, menu] {
      if (!menuHandler_) return;
      // Opens the menu at the button's bottom-left corner in screen coordinates: a button 28 high
      // maps its local point (0, 28).
      Widget::Point corner = ToScreen(menu->LocalToWindow({0, menu->Bounds().height}));
      menuHandler_({int32_t(corner.x), int32_t(corner.y)});
    };
    root->AddCell(std::move(top), 0, 0);

    auto list = std::make_unique<Widget::List::ListView>();
    list->AddColumn({0, u"Name", 360});
    list->AddColumn({1, u"Folder", 560});
    list->SetEmptyText(Text(Str::ResultsPlaceholder));
    // The list reads rows_ directly, so rows_ must outlive it; both belong to this window.
    list->SetDataSource(&rows_);
    // The activated row's index is ignored; OpenWholeDocument uses the focused row.
    list->onActivate = [this](int64_t) { OpenWholeDocument(); };
    list_ = root->AddCell(std::move(list), 1, 0);

    auto bottom = std::make_unique<Grid>();
    bottom->SetColumns({GridLength::Auto(), GridLength::Star()});
    bottom->SetSpacing(0, 14);
    count_ = bottom->AddCell(std::make_unique<Label>(), 0, 0);
    status_ = bottom->AddCell(std::make_unique<Label>(), 0, 1);
    status_->SetTrimming(true);
    root->AddCell(std::move(bottom), 2, 0);
    root_ = SetRoot(std::move(root));
  }

  // Each change kills the pending timer and starts a new one, so a burst of keystrokes runs a
  // single search 0.15 s after the last.
  void ScheduleSearch() {
    if (searchTimer_) root_->KillTimer(searchTimer_);
    searchTimer_ = root_->SetTimer(0.15, [this] {
      // Cleared before RunSearch so that it does not try to kill the timer that is firing.
      searchTimer_ = 0;
      RunSearch();
    }, false);
  }

  void RunSearch() {
    // Enter or SearchNow cancels a scheduled run, so the same text is not searched twice.
    if (searchTimer_) root_->KillTimer(searchTimer_);
    searchTimer_ = 0;
    std::u16string query = box_->Text();
    rows_.hits.clear();
    // A query that parses to no groups, or no store, leaves the list empty and the count blank.
    if (!ParseQuery(query).groups.empty() && engine_.store()) {
      SearchResult documents = Search(*engine_.store(), query, request_);
      std::vector<Hit> names;
      // File names are searched only when allFiles is set and a name index exists.
      if (settings_.allFiles && engine_.names()) names = SearchNames(*engine_.names(), query, request_).hits;
      rows_.hits = MergeHits(std::move(documents.hits), std::move(names), query, request_, engine_.store()->style());
      // The cap applies after merging: with maxResults 1000 and 1200 merged hits, 1000 are kept
      // and the count says 1000.
      if (rows_.hits.size() > request_.maxResults) rows_.hits.resize(request_.maxResults);
      std::u16string count = GroupDigits(rows_.hits.size());
      count_->SetText(Format(rows_.hits.size() == 1 ? Str::FileFound : Str::FilesFound, {count}));
    } else {
      count_->SetText({});
    }
    list_->Refresh();
    // The first hit is selected after each search that finds something.
    if (!rows_.hits.empty()) list_->SelectOnly(0);
    RefreshStatus();
  }

  // Picks the first case that holds: a save failure, then paused, then the first pass (only while
  // neither the engine nor the settings say it is done), then indexed once nothing is pending,
  // otherwise checking.
  void RefreshStatus() {
    IndexerStatus status = engine_.Status();
    std::u16string documents = GroupDigits(status.documents);
    std::u16string text;
    if (engine_.SaveFailed()) {
      // Names only the first two characters of the index folder, such as "D:" for "D:\index".
      text = Format(Str::SaveFailed, {std::u16string_view(indexFolder_).substr(0, 2)});
    } else if (status.state == IndexerStatus::Paused) {
      text = Format(Str::StatusPaused, {documents});
    } else if (!status.firstPassDone && !settings_.firstPassDone) {
      text = Format(Str::StatusFirstPass, {documents});
    } else if (status.firstPassDone && status.pending == 0) {
      text = status.names > 0 ? Format(Str::StatusIndexedWithFiles, {documents, GroupDigits(status.names)})
                              : Format(Str::StatusIndexed, {documents});
    } else {
      text = Format(Str::StatusChecking, {documents});
    }
    // Only a changed text is set, so the one-second tick leaves an unchanged label alone.
    if (text != status_->text()) status_->SetText(text);
  }

  IEngine& engine_;
  Settings& settings_;
  bool park_;
  std::u16string indexFolder_;
  SearchRequest request_;
  ResultRows rows_;
  Widget::Widget* root_ = nullptr;
  Widget::Input::TextBox* box_ = nullptr;
  Widget::List::ListView* list_ = nullptr;
  Label* count_ = nullptr;
  Label* status_ = nullptr;
  // Zero means no search is scheduled.
  uint64_t searchTimer_ = 0;
  uint64_t statusTimer_ = 0;
  std::function<bool()> closeHandler_;
  std::function<void(Widget::Kit::ScreenPoint)> menuHandler_;
};

}  // namespace

std::unique_ptr<ISearchWindow> NewStandInSearchWindow(IEngine& engine, Settings& settings, bool park,
                                                      std::u16string indexFolder) {
  return std::make_unique<StandInWindow>(engine, settings, park, std::move(indexFolder));
}

}  // namespace Corvan::Search::App
