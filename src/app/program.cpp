/*
 * Runs the search program around an engine, window, tray icon, tray menu and hotkey table handed
 * in as parts. Start opens the index and the window, starts the indexer, adds the tray and hotkey,
 * and sets a repeating tick. The tick keeps the tooltip, save-failure balloon and drive list
 * current. Commands from later starts come through RunCommand. Close requests only hide the
 * window, and Exit saves state and asks the desktop to quit. Settings are held in memory and
 * written through the desktop when the window state or the close notice changes.
 */
#include "app/program.h"

#include <string>

#include "app/launch.h"
#include "app/trace.h"
#include "kit/update_text.h"
#include "widget/toolkit_text.h"

namespace Corvan::Search::App {

using Widget::Input::MenuItem;
using Widget::Kit::ScreenPoint;

namespace {

constexpr int kHotkeyId = 1;
constexpr uint32_t kHotkeyModifiers = 0x2 | 0x1;  // Ctrl+Alt
constexpr uint32_t kHotkeyKey = 0x46;             // F
constexpr double kTickSeconds = 2.0;

// std::to_string gives ASCII digits only, so widening each char to char16_t is exact.
std::u16string Decimal(uint64_t n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// Case-sensitive, exact prefix. "search" without a space does not match, while "search " matches
// with an empty rest.
bool TakePrefix(const std::u16string& text, std::u16string_view prefix, std::u16string& rest) {
  if (text.size() < prefix.size() || std::u16string_view(text).substr(0, prefix.size()) != prefix) return false;
  rest = text.substr(prefix.size());
  return true;
}

}  // namespace

// The window is built over the already moved-in engine and the settings member, so both must be
// initialised before the body runs. desktop_ is not deleted by Program.
Program::Program(const ProgramConfig& config, Settings settings, ProgramParts parts)
    : config_(config), settings_(std::move(settings)), engine_(std::move(parts.engine)), desktop_(parts.desktop) {
  window_ = parts.newWindow(*engine_, settings_);
  tray_ = std::make_unique<Widget::Kit::TrayIcon>(std::move(parts.trayBackend));
  tray_->SetMenuHostFactory(std::move(parts.trayMenuHost));
  trayMenu_ = std::move(parts.trayMenu);
  hotkeys_ = std::move(parts.hotkeys);
}

Program::~Program() {
  // The indexer's threads use the store: they end before it closes, and the store's
  // last flush commits its manifest before anything else goes away.
  engine_->StopIndexer();
  engine_->Close();
  // Hotkeys, menu and tray callbacks capture this and reach the window and engine, so they are
  // released before the window. The window, built over the engine, goes before the engine.
  hotkeys_.reset();
  trayMenu_.reset();
  tray_.reset();
  window_.reset();
  engine_.reset();
}

bool Program::Start(bool showWindow, Str& error) {
  // The index is opened before the window exists; either failure returns early with the message to
  // show and leaves the rest unstarted.
  if (!engine_->Open(config_.indexFolder)) {
    error = Str::StartNoIndex;
    return false;
  }
  if (!window_->Create()) {
    error = Str::StartNoWindow;
    return false;
  }
  // Handlers are attached only after Create succeeds, and before the indexer, tray and timer can
  // trigger them.
  window_->SetMenuHandler([this](ScreenPoint point) { ShowTrayMenu(point); });
  window_->SetCloseHandler([this] { return OnCloseRequest(); });
  engine_->StartIndexer(IndexerOptionsFrom(settings_, config_.indexFolder));
  AddTray();
  ApplyHotkey();
  window_->StartRepeatingTimer(kTickSeconds, [this] { Tick(); });
  if (showWindow) ShowWindow();
  Trace(u"started");
  return true;
}

void Program::RunCommand(const std::u16string& command) {
  Trace(u"command " + command);
  std::u16string rest;
  // "quit" wins over everything. A "search " command shows the window first, then searches and
  // traces the result count and status line.
  if (command == u"quit") return Exit();
  if (TakePrefix(command, u"search ", rest)) {
    ShowWindow();
    size_t count = window_->SearchNow(rest);
    Trace(u"results " + Decimal(count) + u"; status " + window_->StatusLine());
    return;
  }
  // The screenshot and scope commands are honoured only in automation mode. Otherwise they, like
  // "show" and any unknown text, just show the window.
  if (config_.automation) {
    if (TakePrefix(command, u"shot ", rest)) return RunAutomationShot(rest, false);
    if (TakePrefix(command, u"shotdark ", rest)) return RunAutomationShot(rest, true);
    if (TakePrefix(command, u"ext ", rest)) {
      window_->SetExtensions(rest);
      Trace(u"ext set");
      return;
    }
    if (TakePrefix(command, u"scope ", rest)) {
      window_->SetScope(rest);
      Trace(u"scope set");
      return;
    }
    if (TakePrefix(command, u"docshot ", rest)) {
      // The shot path is set only for the duration of the call. A dialog shown during it is
      // captured by OnDialogShown, and dialogs shown later are not.
      shotPath_ = rest;
      window_->OpenWholeDocument();
      shotPath_.clear();
      return;
    }
    if (TakePrefix(command, u"dialogshot ", rest)) {
      shotPath_ = rest;
      OpenSettings();
      shotPath_.clear();
      return;
    }
    if (command == u"close") return window_->RequestClose();
  }
  ShowWindow();
}

void Program::RunAutomationShot(const std::u16string& path, bool dark) {
  bool saved = window_->SaveShot(path, dark);
  Trace(u"shot " + path + (saved ? u" saved" : u" failed"));
}

void Program::OnDialogShown(const std::u16string& name, const std::function<bool(const std::u16string& path)>& capture,
                            const std::function<void()>& close) {
  // With no shot path this does nothing. Otherwise the dialog is captured, the outcome is traced
  // and the dialog is closed even when the capture failed.
  if (shotPath_.empty()) return;
  bool saved = capture(shotPath_);
  Trace(u"dialog " + name + (saved ? u" saved" : u" failed"));
  close();
}

void Program::ShowWindow() { window_->Show(); }

void Program::AddTray() {
  Widget::Kit::TrayIconDescription description;
  description.tooltip = TrayTooltip();
  // In park mode the icon is added hidden and without shell interaction, and the tooltip sent is
  // remembered so Tick only pushes changes.
  description.hidden = config_.park;
  description.shellEnabled = !config_.park;
  lastTooltip_ = description.tooltip;
  tray_->SetOnClick([this](ScreenPoint) { ShowWindow(); });
  tray_->SetOnContextMenu([this](ScreenPoint point) { ShowTrayMenu(point); });
  // A tray icon that cannot be added leaves the hotkey and later starts to reach the window.
  tray_->Add(description);
}

void Program::ApplyHotkey() {
  // The conflict flag is cleared first, so turning the hotkey off or entering automation drops an
  // old conflict. Automation runs never register the global key.
  hotkeyConflict_ = false;
  if (!settings_.hotkey || config_.automation) {
    hotkeys_->Unregister(kHotkeyId);
    return;
  }
  int answer = hotkeys_->Register(kHotkeyId, kHotkeyModifiers, kHotkeyKey, [this] { ShowWindow(); });
  // A return of 1 counts as a conflict; any non-zero answer is traced as not registered.
  hotkeyConflict_ = answer == 1;
  Trace(answer == 0 ? u"hotkey registered" : u"hotkey not registered");
}

std::vector<MenuItem> Program::TrayMenuItems() {
  std::vector<MenuItem> items;
  // The shortcut is shown only when the hotkey is wanted and did not conflict.
  std::u16string shortcut = settings_.hotkey && !hotkeyConflict_ ? u"Ctrl+Alt+F" : u"";
  items.push_back(MenuItem::Command(
      Text(Str::TrayOpenSearch), TrayCommand::Open, [this] { ShowWindow(); }, shortcut));
  items.push_back(MenuItem::Separator());
  // The menu is rebuilt on each showing, so it offers Resume or Pause to match the indexer's state
  // at that moment.
  if (engine_->Status().state == IndexerStatus::Paused) {
    items.push_back(
        MenuItem::Command(Text(Str::TrayResume), TrayCommand::Resume, [this] { engine_->SetPaused(false); }));
  } else {
    items.push_back(MenuItem::Command(Text(Str::TrayPause), TrayCommand::Pause, [this] { engine_->SetPaused(true); }));
  }
  items.push_back(MenuItem::Command(Text(Str::TrayRescan), TrayCommand::Rescan, [this] { engine_->RequestRescan(); }));
  items.push_back(MenuItem::Command(Text(Str::TraySettings), TrayCommand::Settings, [this] { OpenSettings(); }));
  std::u16string updates(
      Widget::Kit::UpdateText(Widget::Kit::UpdateTextId::CheckForUpdates, Widget::CurrentUiLanguage()));
  items.push_back(MenuItem::Command(updates, TrayCommand::CheckUpdates, [this] { desktop_->CheckForUpdateByHand(); }));
  items.push_back(MenuItem::Separator());
  items.push_back(MenuItem::Command(Text(Str::TrayExit), TrayCommand::Exit, [this] { Exit(); }));
  return items;
}

void Program::ShowTrayMenu(ScreenPoint point) {
  trayMenu_->SetItems(TrayMenuItems());
  tray_->ShowMenu(*trayMenu_, point, {});
}

void Program::OpenSettings() {
  // Guards against reentry, for example choosing Settings from the tray while the dialog is
  // already running.
  if (settingsOpen_) return;
  settingsOpen_ = true;
  bool scopeChanged = window_->RunSettingsDialog(settings_, hotkeyConflict_);
  settingsOpen_ = false;
  // The hotkey is reapplied after every dialog so a changed hotkey setting takes effect. The
  // indexer restarts only when the dialog reports a changed scope.
  ApplyHotkey();
  if (scopeChanged) {
    RestartIndexer();
    Trace(u"settings changed");
  }
}

bool Program::OnCloseRequest() {
  SaveWindowState();
  window_->Hide();
  Trace(u"window hidden");
  // The notice flag is saved at once, so the notice appears on the first close only, across runs.
  // In park mode the icon is hidden, so only a trace is written.
  if (!settings_.closeNoticeShown) {
    settings_.closeNoticeShown = true;
    desktop_->SaveSettings(settings_);
    if (config_.park) {
      Trace(u"notice keeps running");
    } else {
      std::u16string text = Text(Str::CloseNotice);
      if (settings_.hotkey && !hotkeyConflict_) text += u" " + std::u16string(Text(Str::HotkeyHint));
      ShowBalloon(text);
    }
  }
  // Always false after hiding; closing the window never ends the program here.
  return false;
}

void Program::Exit() {
  // Placement and settings are saved and the icon removed before the indexer stops and the desktop
  // is asked to quit with code 0.
  SaveWindowState();
  tray_->Remove();
  engine_->StopIndexer();
  desktop_->Quit(0);
}

void Program::SaveWindowState() {
  // Placement is copied only when the window reports one; the settings are saved either way.
  if (std::optional<SavedPlacement> placement = window_->Placement()) {
    settings_.windowX = placement->x;
    settings_.windowY = placement->y;
    settings_.windowWidth = placement->width;
    settings_.windowHeight = placement->height;
    settings_.windowMaximized = placement->maximized;
  }
  desktop_->SaveSettings(settings_);
}

void Program::RestartIndexer() {
  engine_->StopIndexer();
  engine_->StartIndexer(IndexerOptionsFrom(settings_, config_.indexFolder));
}

void Program::ShowBalloon(const std::u16string& text) { tray_->Balloon({Text(Str::AppName), text, false}, {}); }

std::u16string Program::SaveFailureText() const {
  return Format(Str::SaveFailed, {std::u16string_view(config_.indexFolder).substr(0, 2)});
}

std::u16string Program::TrayTooltip() const {
  // A save failure outranks every other state. Otherwise the count is grouped, for example 1234567
  // as "1,234,567", and a first pass remembered in the settings also counts as done.
  if (engine_->SaveFailed()) return std::u16string(Text(Str::AppName)) + u": " + SaveFailureText();
  IndexerStatus status = engine_->Status();
  std::u16string documents = GroupDigits(status.documents);
  if (status.state == IndexerStatus::Paused) return Format(Str::TooltipPaused, {documents});
  if (status.firstPassDone || settings_.firstPassDone) return Format(Str::TooltipDocuments, {documents});
  return Format(Str::TooltipBuilding, {documents});
}

void Program::Tick() {
  // The shown flag resets while saving works, so each new failure shows one balloon. Automation
  // never shows it.
  if (!engine_->SaveFailed()) {
    saveFailureShown_ = false;
  } else if (!saveFailureShown_) {
    saveFailureShown_ = true;
    if (!config_.automation) ShowBalloon(SaveFailureText());
  }
  if (settings_.allDisks && !config_.automation) {
    std::vector<std::u16string> drives = desktop_->FixedDrives();
    // The first non-empty drive list is only recorded. A later differing list restarts the indexer
    // with the same options, and an empty list counts as not yet recorded.
    if (knownDrives_.empty()) {
      knownDrives_ = std::move(drives);
    } else if (drives != knownDrives_) {
      knownDrives_ = std::move(drives);
      RestartIndexer();
    }
  }
  std::u16string tooltip = TrayTooltip();
  // The tray is updated only when the text changed since the last one sent.
  if (tooltip != lastTooltip_) {
    lastTooltip_ = tooltip;
    tray_->SetTooltip(tooltip);
  }
}

}  // namespace Corvan::Search::App
