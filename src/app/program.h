// Program: the running search program. It owns, in this order, the settings, the
// engine (index store, name index, indexer), the search window, the tray icon,
// the tray menu and the hotkey table, starts them in a fixed order, interprets the
// commands later starts send, keeps the tray and the hotkey current and takes
// everything down in a fixed order when destroyed:
//   indexer stopped and joined, store closed, hotkeys released, tray menu, tray
//   icon, window, then the engine's objects.
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/program_parts.h"
#include "app/settings.h"

namespace Corvan::Search::App {

struct ProgramConfig {
  bool automation = false;  // a settings key was given: tests and scripted screenshots
  bool park = false;        // windows off screen, the tray icon hidden
  std::u16string indexFolder;
};

// The tray menu's command ids.
namespace TrayCommand {
constexpr int32_t Open = 1;
constexpr int32_t Pause = 2;
constexpr int32_t Resume = 3;
constexpr int32_t Rescan = 4;
constexpr int32_t Settings = 5;
constexpr int32_t CheckUpdates = 6;
constexpr int32_t Exit = 7;
}  // namespace TrayCommand

class Program {
 public:
  // `settings` is the record loaded from the store.
  Program(const ProgramConfig& config, Settings settings, ProgramParts parts);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Opens the index, creates the window, starts the indexer, adds the tray icon,
  // applies the hotkey and starts the 2-second tick; shows the window when asked.
  // On failure `error` names the message to show.
  bool Start(bool showWindow, Str& error);

  // A command from a later start (or "--search" at start).
  void RunCommand(const std::u16string& command);

  // Tray and background running.
  void ShowWindow();
  void ShowTrayMenu(Widget::Kit::ScreenPoint point);
  std::vector<Widget::Input::MenuItem> TrayMenuItems();
  void OpenSettings();
  bool OnCloseRequest();
  void Exit();
  void Tick();
  std::u16string TrayTooltip() const;
  void SaveWindowState();
  void ApplyHotkey();

  // A toolkit dialog is being shown: while a shot path is set it is captured to
  // that path with `capture` and closed with `close`.
  void OnDialogShown(const std::u16string& name, const std::function<bool(const std::u16string& path)>& capture,
                     const std::function<void()>& close);
  const std::u16string& shotPath() const { return shotPath_; }

  const Settings& settings() const { return settings_; }
  bool hotkeyConflict() const { return hotkeyConflict_; }
  ISearchWindow* window() const { return window_.get(); }
  IEngine& engine() const { return *engine_; }

 private:
  void AddTray();
  void RestartIndexer();
  void RunAutomationShot(const std::u16string& path, bool dark);
  void ShowBalloon(const std::u16string& text);
  std::u16string SaveFailureText() const;

  ProgramConfig config_;
  Settings settings_;
  std::unique_ptr<IEngine> engine_;
  std::unique_ptr<ISearchWindow> window_;
  std::unique_ptr<Widget::Kit::TrayIcon> tray_;
  std::unique_ptr<ITrayMenuPart> trayMenu_;
  std::unique_ptr<IHotkeyTable> hotkeys_;
  IDesktop* desktop_;

  bool settingsOpen_ = false;
  bool hotkeyConflict_ = false;
  bool saveFailureShown_ = false;
  std::u16string lastTooltip_;
  std::vector<std::u16string> knownDrives_;
  std::u16string shotPath_;
};

}  // namespace Corvan::Search::App
