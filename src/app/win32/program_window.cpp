/*
 * Builds the program's search window: a platform window that hosts the SearchWindow widget tree
 * and answers ISearchWindow calls by forwarding them to that tree. The constructor hands
 * SearchWindow a bundle of callbacks back into the engine, the settings store, the shell and the
 * dialogs, so the widget code reaches the platform only through them. Create mounts the tree and
 * plugs in the preview view; until then preview_ is null and ShowPreview does nothing. The
 * Settings object is shared by reference with the caller and written through a store opened at the
 * configured key.
 */
#include "app/win32/program_window.h"

#include <windows.h>

#include <chrono>

#include "app/messages.h"
#include "app/trace.h"
#include "app/win32/executable_path.h"
#include "kit/win32/desktop_services.h"
#include "kit/win32/system_registry.h"
#include "platform/env.h"
#include "ui/document_dialog.h"
#include "ui/extension_dialog.h"
#include "ui/folder_list.h"
#include "ui/preview_view.h"
#include "ui/search_widgets.h"
#include "ui/search_window.h"
#include "ui/settings_dialog.h"
#include "ui/win32/desktop_shell.h"
#include "widget/button.h"
#include "widget/label.h"
#include "widget/win32/image_codec.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/window.h"

namespace Corvan::Search::App {

namespace {

// Shots do not follow the system's accent colour.
constexpr Widget::Color kShotAccent = Widget::Color::Rgb(0x0078D4);
// The wait handed to StopUsageStats through the settings dialog's stopUsageStats service.
constexpr std::chrono::milliseconds kUsageFlush{1500};

// The search window in its platform window, with the preview, the dialogs and the
// shell commands plugged in.
class ProgramWindow : public ISearchWindow, private Widget::Window {
 public:
  // store_ and shell_ are declared before search_, so both are constructed by the time Services()
  // takes their addresses; moving search_ above them would hand SearchWindow pointers to objects
  // not yet built.
  ProgramWindow(IEngine& engine, Settings& settings, ProgramWindowConfig config)
      : engine_(engine),
        settings_(settings),
        config_(std::move(config)),
        store_(Widget::Kit::SystemRegistry(), SettingsLocation::For(config_.settingsKey), ExecutablePath()),
        search_(Services()) {}

  bool Create() override {
    Widget::WindowOptions options;
    options.title = Text(Str::AppName);
    options.clientSize = SearchWindow::kDefaultSize;
    // On failure nothing else is set up and preview_ stays null.
    if (!Widget::Window::Create(options)) return false;
    SetMinimumSize(SearchWindow::kMinimumSize);
    Widget::FollowThemeChoice(*this, {});
    shell_.SetOwner(this);
    search_.Mount(*this);
    // preview_ is a raw pointer to a view whose ownership moves into search_, so it stays valid
    // exactly as long as search_ does.
    auto preview = std::make_unique<PreviewView>();
    preview_ = preview.get();
    search_.SetPreview(std::move(preview));
    // The closeHandler_ member is read at close time, so SetCloseHandler may be called before or
    // after Create; with no handler the close goes ahead.
    Widget::Window::SetCloseHandler([this] { return closeHandler_ ? closeHandler_() : true; });
    // Start-up measurements and scripts wait for this line.
    SetFrameObserver([](uint64_t frames) {
      // Only the count of 1 is traced, so the line appears once per window.
      if (frames == 1) Trace(u"first frame");
    });
    return true;
  }

  void Show() override {
    if (!shownOnce_) {
      shownOnce_ = true;
      // The saved placement is used only on the first show and only if it is at least 200 by 150;
      // smaller values, such as zeros from fresh settings, leave the default client size.
      if (settings_.windowWidth >= 200 && settings_.windowHeight >= 150) {
        RestorePlacement({settings_.windowX, settings_.windowY, settings_.windowWidth, settings_.windowHeight,
                          settings_.windowMaximized},
                         config_.park ? SW_SHOWNOACTIVATE : SW_SHOW);
      }
    }
    // In park mode every show skips activation and the foreground call below, so the test's window
    // never takes focus.
    if (IsIconic(handle())) ShowWindow(handle(), config_.park ? SW_SHOWNOACTIVATE : SW_RESTORE);
    // RestorePlacement may already have shown the window; this check keeps it from being shown a
    // second time.
    if (!IsWindowVisible(handle())) ShowWindow(handle(), config_.park ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (!config_.park) SetForegroundWindow(handle());
    search_.OnShown();
  }

  void Hide() override {
    Widget::Window::Hide();
    search_.OnHidden();
  }

  bool IsVisible() const override { return IsWindowVisible(handle()) != FALSE; }
  void RequestClose() override { Widget::Window::Close(); }
  void SetCloseHandler(std::function<bool()> handler) override { closeHandler_ = std::move(handler); }
  void SetMenuHandler(std::function<void(Widget::Kit::ScreenPoint)> handler) override {
    menuHandler_ = std::move(handler);
  }

  size_t SearchNow(std::u16string_view text) override {
    search_.searchBox()->SetText(text);
    search_.RunSearch(false);
    return search_.rows().size();
  }
  std::u16string StatusLine() const override { return search_.statusLabel()->text(); }
  void SetExtensions(std::u16string_view list) override { search_.ApplyExtensions(std::u16string(list)); }
  void SetScope(std::u16string_view folder) override { search_.ApplyFolder(std::u16string(folder)); }

  // Renders off screen at the default size with a fixed accent, whatever the window's current size
  // or theme; false when the render is empty or the PNG cannot be written.
  bool SaveShot(const std::u16string& path, bool dark) override {
    Widget::Theme theme = dark ? Widget::DarkTheme(kShotAccent) : Widget::LightTheme(kShotAccent);
    Widget::PixelImage image = Widget::RenderOffscreen(*this, SearchWindow::kDefaultSize, theme, 1.0f);
    return !image.Empty() && Widget::WritePngFile(image, path);
  }

  void OpenWholeDocument() override {
    Widget::Button* whole = search_.wholeDocumentButton();
    // Acts only as a click the user could make: the button must exist, be enabled through its
    // whole tree and have a handler.
    if (whole && whole->IsEnabledInTree() && whole->onClick) whole->onClick();
  }

  bool RunSettingsDialog(Settings& settings, bool hotkeyConflict) override {
    SettingsDialogServices services;
    services.store = &store_;
    services.indexFolder = config_.indexFolder;
    services.stopUsageStats = [] { Widget::Kit::StopUsageStats(kUsageFlush); };
    // The dialog gets this window as owner only once it has been created.
    return App::RunSettingsDialog(IsCreated() ? this : nullptr, settings, hotkeyConflict, services);
  }

  std::optional<SavedPlacement> Placement() const override {
    std::optional<Widget::WindowPlacement> placement = Widget::Window::Placement();
    if (!placement) return std::nullopt;
    return SavedPlacement{placement->x, placement->y, placement->width, placement->height, placement->maximized};
  }

  void StartRepeatingTimer(double seconds, std::function<void()> tick) override {
    search_.root()->SetTimer(seconds, std::move(tick), true);
  }
  void* NativeHandle() const override { return handle(); }

 private:
  // Every lambda here captures this, so none may be called after the window is destroyed.
  SearchWindowServices Services() {
    SearchWindowServices services;
    services.settings = &settings_;
    services.store = engine_.store();
    services.names = engine_.names();
    services.shell = &shell_;
    services.automation = config_.automation;
    services.indexerStatus = [this] { return engine_.Status(); };
    services.saveSettings = [this] { store_.Save(settings_); };
    services.trace = [](std::u16string_view line) { Trace(line); };
    services.nowFileTime = [] { return Platform::Env::Default()->NowFileTime(); };
    services.pickFolder = [this](const std::u16string& start) {
      return PickFolder(this, Text(Str::FolderToSearch), start);
    };
    services.chooseExtensions = [this](const std::u16string& current) { return AskExtensions(this, current); };
    services.hide = [this] { RequestClose(); };
    services.showMenu = [this](Widget::Rect anchor) {
      // The menu opens at the anchor's bottom-left corner: an anchor at (100, 20) with height 30
      // gives the point (100, 50).
      if (menuHandler_) menuHandler_({int32_t(anchor.x), int32_t(anchor.y + anchor.height)});
    };
    services.showPreview = [this](const ResultRow* row, const std::u16string& query) { ShowPreview(row, query); };
    services.makePreviewArea = [] { return std::make_unique<PreviewScroller>(); };
    services.viewWholeDocument = [this](const ResultRow& row, const std::u16string& query) {
      // Rows without stored text open with an empty string; the document view is activated only
      // outside park mode.
      std::u16string text = row.HasStoredText() ? engine_.store()->GetText(uint32_t(row.id)) : std::u16string();
      App::OpenWholeDocument(this, !config_.park, row.path, text, query);
    };
    return services;
  }

  void ShowPreview(const ResultRow* row, const std::u16string& query) {
    if (!preview_) return;
    if (!row) {
      IndexerStatus status = engine_.Status();
      PreviewSituation situation;
      situation.hasQuery = !query.empty();
      situation.hasResults = search_.rows().size() > 0;
      situation.filterActive = AnyFilterActive(search_.Filters());
      situation.paused = status.state == IndexerStatus::Paused;
      // Indexing counts as unfinished while paused even if the first pass is done.
      situation.indexingNotFinished = situation.paused || !status.firstPassDone;
      preview_->ShowMessage(NoSelectionMessage(situation));
      return;
    }
    std::u16string text = row->HasStoredText() ? engine_.store()->GetText(uint32_t(row->id)) : std::u16string();
    ShowPreviewContent(*preview_, BuildPreviewContent({row->id, row->path, row->kind, row->outcome}, text, query));
  }

  IEngine& engine_;
  Settings& settings_;
  ProgramWindowConfig config_;
  SettingsStore store_;
  DesktopShell shell_;
  SearchWindow search_;
  PreviewView* preview_ = nullptr;
  bool shownOnce_ = false;
  std::function<bool()> closeHandler_;
  std::function<void(Widget::Kit::ScreenPoint)> menuHandler_;
};

}  // namespace

std::unique_ptr<ISearchWindow> NewProgramWindow(IEngine& engine, Settings& settings, ProgramWindowConfig config) {
  return std::make_unique<ProgramWindow>(engine, settings, std::move(config));
}

}  // namespace Corvan::Search::App
