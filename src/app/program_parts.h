// The parts Program owns and talks to, each behind a small interface so that the
// program's own logic (start, commands, tray, hotkey, tick, shut-down order) runs
// natively with stand-ins. The Windows program fills them with the real window,
// hotkeys, tray menu and desktop; the engine part is real on both systems.
// UI thread only, unless a method says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "indexer/indexer.h"
#include "kit/tray_icon.h"
#include "widget/input/menu_item.h"

namespace Corvan::Search {
class IndexStore;
class NameIndex;
}  // namespace Corvan::Search

namespace Corvan::Search::App {

// The index store, the name index and the indexer, created together and destroyed
// together (indexer first, then the name index, then the store).
class IEngine {
 public:
  virtual ~IEngine() = default;
  // Opens (creating) the index folder; false when it cannot be used.
  virtual bool Open(std::u16string_view folder) = 0;
  // Flushes and closes the store (its last flush commits the manifest).
  virtual void Close() = 0;
  virtual bool StartIndexer(const IndexerOptions& options) = 0;
  // Stops and joins the indexer's threads; idempotent.
  virtual void StopIndexer() = 0;
  virtual IndexerStatus Status() const = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual void RequestRescan() = 0;
  virtual bool SaveFailed() const = 0;
  // The real parts for the search window; null in stand-ins.
  virtual IndexStore* store() = 0;
  virtual NameIndex* names() = 0;
  virtual Indexer* indexer() = 0;
};

// The real engine on the platform's files.
std::unique_ptr<IEngine> NewEngine();

struct SavedPlacement {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool maximized = false;
};

// The search window as the program uses it.
class ISearchWindow {
 public:
  virtual ~ISearchWindow() = default;
  // Makes the platform window (hidden); false when it cannot be drawn.
  virtual bool Create() = 0;
  // Shows, restores and activates it and focuses the search box.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  // A close request as from the close button: it goes to the close handler.
  virtual void RequestClose() = 0;
  // Answers whether the window may be destroyed.
  virtual void SetCloseHandler(std::function<bool()> handler) = 0;
  // The window's Menu button asks for the program's menu at a screen point.
  virtual void SetMenuHandler(std::function<void(Widget::Kit::ScreenPoint)> handler) = 0;
  // Puts `text` into the search box and runs the search at once; the number of
  // results shown.
  virtual size_t SearchNow(std::u16string_view text) = 0;
  virtual std::u16string StatusLine() const = 0;
  virtual void SetExtensions(std::u16string_view list) = 0;
  virtual void SetScope(std::u16string_view folder) = 0;
  // Renders the window off screen at 1080 x 680 with the light or dark theme and
  // writes a PNG file.
  virtual bool SaveShot(const std::u16string& path, bool dark) = 0;
  // Opens the whole-document view of the selected result (modal); nothing when no
  // document with text is selected.
  virtual void OpenWholeDocument() = 0;
  // Runs the settings dialog owned by this window; true when the indexer's scope
  // (all disks, all files, folders or skipped folders) changed.
  virtual bool RunSettingsDialog(Settings& settings, bool hotkeyConflict) = 0;
  // The normal-state rectangle and the maximized state, when the window has one.
  virtual std::optional<SavedPlacement> Placement() const = 0;
  // Runs `tick` every `seconds` on the UI thread while the window exists.
  virtual void StartRepeatingTimer(double seconds, std::function<void()> tick) = 0;
  // The platform window (an HWND), null before Create.
  virtual void* NativeHandle() const = 0;
};

// Registration of system-wide hotkeys (answers as Widget::Kit::Hotkeys: 0
// registered, 1 held by another program, 2 failed). Destruction unregisters all.
class IHotkeyTable {
 public:
  virtual ~IHotkeyTable() = default;
  virtual int Register(int id, uint32_t modifiers, uint32_t key, std::function<void()> action) = 0;
  virtual bool Unregister(int id) = 0;
};

// The tray menu: a toolkit context menu whose items are replaced before each
// opening.
class ITrayMenuPart : public Widget::Kit::ITrayMenu {
 public:
  virtual void SetItems(std::vector<Widget::Input::MenuItem> items) = 0;
};

// What the program needs of the desktop beyond its parts.
class IDesktop {
 public:
  virtual ~IDesktop() = default;
  virtual void SaveSettings(const Settings& settings) = 0;
  // The roots of the fixed disks, in drive order.
  virtual std::vector<std::u16string> FixedDrives() = 0;
  // "Check for updates" from the tray menu.
  virtual void CheckForUpdateByHand() = 0;
  // The start-up failure message; the program then shuts down.
  virtual void ShowStartError(const std::u16string& message) = 0;
  // Ends the message loop with `exitCode`.
  virtual void Quit(int exitCode) = 0;
};

struct ProgramParts {
  std::unique_ptr<IEngine> engine;
  // Creates the window object (no platform window yet) on the engine and settings.
  std::function<std::unique_ptr<ISearchWindow>(IEngine& engine, Settings& settings)> newWindow;
  std::unique_ptr<Widget::Kit::ITrayBackend> trayBackend;
  std::function<std::unique_ptr<Widget::Kit::ITrayMenuHost>()> trayMenuHost;
  std::unique_ptr<ITrayMenuPart> trayMenu;
  std::unique_ptr<IHotkeyTable> hotkeys;
  IDesktop* desktop = nullptr;  // outlives the program
};

}  // namespace Corvan::Search::App
