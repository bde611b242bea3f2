/*
 * Tests the Program's start-up, command handling, tray, hotkey, settings, tick and shut-down logic
 * by handing it fake parts that write each call they receive into one shared log, then comparing
 * that log and the trace file with the expected sequences. The fixture builds a new Program with
 * fresh fakes on each Make, keeps raw pointers to the fakes so tests can steer their answers and
 * call the handlers the Program installed, and points the trace at a temporary file. Destructors
 * also log, so the order of shut-down is checked the same way as the order of start-up. A final
 * test opens the real engine on real folders.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/trace.h"
#include "base/utf.h"
#include "testing/temp_folder.h"

namespace Corvan::Search::App {
namespace {

using Widget::Input::MenuItem;
using Widget::Input::MenuItemKind;
using Widget::Kit::ScreenPoint;
using Widget::Kit::TrayShellCall;
using Widget::Kit::TrayShellRecord;
using Log = std::vector<std::string>;

// Log lines are UTF-8 std::string, so every UTF-16 argument a fake records is converted here
// first.
std::string Narrow(std::u16string_view text) { return Utf16ToUtf8(text); }

// Records Open, Close, indexer and pause calls. Open answers with openWorks, StartIndexer keeps
// the options it was given so tests can check roots and skipped folders, and Status and SaveFailed
// return whatever the test last set.
class FakeEngine : public IEngine {
 public:
  explicit FakeEngine(Log& log) : log_(log) {}
  // Logging on destruction lets tests see when the Program releases its engine relative to its
  // other parts.
  ~FakeEngine() override { log_.push_back("engine destroyed"); }
  bool Open(std::u16string_view folder) override {
    log_.push_back("open " + Narrow(folder));
    return openWorks;
  }
  void Close() override { log_.push_back("store closed"); }
  bool StartIndexer(const IndexerOptions& options) override {
    log_.push_back("indexer started");
    lastOptions = options;
    return true;
  }
  void StopIndexer() override { log_.push_back("indexer stopped"); }
  IndexerStatus Status() const override { return status; }
  void SetPaused(bool paused) override { log_.push_back(paused ? "pause" : "resume"); }
  void RequestRescan() override { log_.push_back("rescan"); }
  bool SaveFailed() const override { return saveFailed; }
  IndexStore* store() override { return nullptr; }
  NameIndex* names() override { return nullptr; }
  // The real-part accessors answer null, so code under test must not depend on them.
  Indexer* indexer() override { return nullptr; }

  bool openWorks = true;
  bool saveFailed = false;
  IndexerStatus status;
  IndexerOptions lastOptions;

 private:
  Log& log_;
};

// Records window calls and holds every handler the Program installs (close, menu, timer), so tests
// can fire them as the platform would.
class FakeWindow : public ISearchWindow {
 public:
  explicit FakeWindow(Log& log) : log_(log) {}
  ~FakeWindow() override { log_.push_back("window released"); }
  bool Create() override {
    log_.push_back("window created");
    return createWorks;
  }
  void Show() override {
    log_.push_back("show");
    visible = true;
  }
  void Hide() override {
    log_.push_back("hide");
    visible = false;
  }
  bool IsVisible() const override { return visible; }
  void RequestClose() override {
    log_.push_back("close requested");
    // Logs "window destroyed" only when the close handler agrees, so any expected log without that
    // line proves the Program refused the close and kept the window.
    if (closeHandler && closeHandler()) log_.push_back("window destroyed");
  }
  void SetCloseHandler(std::function<bool()> handler) override { closeHandler = std::move(handler); }
  void SetMenuHandler(std::function<void(ScreenPoint)> handler) override { menuHandler = std::move(handler); }
  size_t SearchNow(std::u16string_view text) override {
    log_.push_back("search " + Narrow(text));
    return results;
  }
  std::u16string StatusLine() const override { return u"12 documents indexed"; }
  void SetExtensions(std::u16string_view list) override { log_.push_back("ext " + Narrow(list)); }
  void SetScope(std::u16string_view folder) override { log_.push_back("scope " + Narrow(folder)); }
  bool SaveShot(const std::u16string& path, bool dark) override {
    log_.push_back(std::string(dark ? "dark " : "light ") + Narrow(path));
    return shotWorks;
  }
  void OpenWholeDocument() override {
    log_.push_back("whole document");
    // onDialog lets a test act while the whole-document dialog is "open", for example by calling
    // OnDialogShown or asking for a nested dialog.
    if (onDialog) onDialog(u"Document");
  }
  bool RunSettingsDialog(Settings& settings, bool conflict) override {
    log_.push_back(std::string("settings dialog") + (conflict ? " conflict" : ""));
    if (onDialog) onDialog(u"Settings");
    // editSettings stands for the user's edits in the dialog; the return value scopeChanged
    // decides whether the Program must restart the indexer.
    if (editSettings) editSettings(settings);
    return scopeChanged;
  }
  std::optional<SavedPlacement> Placement() const override { return placement; }
  void StartRepeatingTimer(double seconds, std::function<void()> tick) override {
    // The interval is logged in whole milliseconds, truncated: 2.0 seconds gives "timer 2000".
    log_.push_back("timer " + std::to_string(int(seconds * 1000)));
    timer = std::move(tick);
  }
  void* NativeHandle() const override { return nullptr; }

  bool createWorks = true;
  bool visible = false;
  bool shotWorks = true;
  bool scopeChanged = false;
  size_t results = 0;
  std::optional<SavedPlacement> placement;
  std::function<bool()> closeHandler;
  std::function<void(ScreenPoint)> menuHandler;
  std::function<void()> timer;
  std::function<void(const std::u16string& name)> onDialog;
  std::function<void(Settings&)> editSettings;

 private:
  Log& log_;
};

// Answers every shell call with success and writes into the fixture's balloons and tooltip, so
// tests read what the tray shows without a taskbar.
class FakeTrayBackend : public Widget::Kit::ITrayBackend {
 public:
  FakeTrayBackend(Log& log, std::vector<TrayShellRecord>& balloons, std::u16string& tooltip)
      : log_(log), balloons_(balloons), tooltip_(tooltip) {}
  bool EnsureWindow(Widget::Kit::TrayIcon&) override { return true; }
  bool Shell(TrayShellCall call, const TrayShellRecord& record) override {
    switch (call) {
      case TrayShellCall::Add:
        // " hidden" is added only when the record asks for a hidden icon.
        log_.push_back(std::string("tray added") + (record.hidden ? " hidden" : ""));
        tooltip_ = record.tooltip;
        break;
      case TrayShellCall::Delete: log_.push_back("tray removed"); break;
      case TrayShellCall::Modify:
        // Only modifications carrying the Info flag count as balloons, and only those carrying the
        // Tip flag change the tooltip; a tick that sends neither leaves both untouched.
        if (record.flags & Widget::Kit::TrayFlag::Info) balloons_.push_back(record);
        if (record.flags & Widget::Kit::TrayFlag::Tip) tooltip_ = record.tooltip;
        break;
      case TrayShellCall::SetVersion: break;
    }
    return true;
  }
  void* DefaultIcon() override { return &icon_; }
  uint32_t DoubleClickTimeMs() override { return 500; }
  uint64_t TickMs() override { return 1000; }
  void StartClickTimer(uint32_t) override {}
  void StopClickTimer() override {}

 private:
  Log& log_;
  std::vector<TrayShellRecord>& balloons_;
  std::u16string& tooltip_;
  int icon_ = 0;
};

class FakeMenuHost : public Widget::Kit::ITrayMenuHost {
 public:
  void MoveToMonitorOf(ScreenPoint) override {}
  void ShowInForeground() override {}
  void Hide() override {}
};

// Keeps the last item list the Program set, so tests can inspect and trigger the menu that would
// have been opened.
class FakeTrayMenu : public ITrayMenuPart {
 public:
  explicit FakeTrayMenu(Log& log) : log_(log) {}
  ~FakeTrayMenu() override { log_.push_back("menu released"); }
  void SetOnClosed(std::function<void()>) override {}
  void OpenAt(Widget::Kit::ITrayMenuHost&, ScreenPoint point) override {
    log_.push_back("menu at " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void SetItems(std::vector<MenuItem> newItems) override { items = std::move(newItems); }
  std::vector<MenuItem> items;

 private:
  Log& log_;
};

// Register keeps only the most recent action and answers with `answer` (0, 1 or 2 as in
// IHotkeyTable), letting tests simulate a conflict or a failure.
class FakeHotkeys : public IHotkeyTable {
 public:
  explicit FakeHotkeys(Log& log) : log_(log) {}
  ~FakeHotkeys() override { log_.push_back("hotkeys released"); }
  int Register(int id, uint32_t modifiers, uint32_t key, std::function<void()> newAction) override {
    log_.push_back("hotkey " + std::to_string(id) + " " + std::to_string(modifiers) + " " + std::to_string(key));
    action = std::move(newAction);
    return answer;
  }
  bool Unregister(int id) override {
    log_.push_back("unregister " + std::to_string(id));
    return true;
  }
  int answer = 0;
  std::function<void()> action;

 private:
  Log& log_;
};

// SaveSettings copies the settings into `saved`, so tests can check what would have been stored.
// drives starts as a single disk and is changed by the drive-watching test.
class FakeDesktop : public IDesktop {
 public:
  explicit FakeDesktop(Log& log) : log_(log) {}
  void SaveSettings(const Settings& settings) override {
    log_.push_back("save");
    saved = settings;
  }
  std::vector<std::u16string> FixedDrives() override { return drives; }
  void CheckForUpdateByHand() override { log_.push_back("update check"); }
  void ShowStartError(const std::u16string& message) override { log_.push_back("error " + Narrow(message)); }
  void Quit(int exitCode) override { log_.push_back("quit " + std::to_string(exitCode)); }

  Settings saved;
  std::vector<std::u16string> drives = {u"C:\\"};

 private:
  Log& log_;
};

class ProgramTest : public ::testing::Test {
 protected:
  // Every test traces into its own temporary file, read back with TraceLines.
  ProgramTest() : desktop(log) {
    tracePath = Utf16ToUtf8(traceFolder.Join(u"trace.txt"));
    SetTraceFile(traceFolder.Join(u"trace.txt"));
  }
  ~ProgramTest() override {
    // The Program is destroyed here, before the trace file is unset, so anything it traces while
    // shutting down still reaches the file.
    program.reset();
    SetTraceFile(std::nullopt);
  }

  // Each call builds new fakes and replaces `program`; destroying the previous Program logs its
  // shut-down, which is why tests clear the log after a second Make. The first config field turns
  // on automation mode and the second parks the icon, as the tests below use them.
  void Make(ProgramConfig config = {false, false, u"C:\\Local\\CorvanSearch\\Index"}, Settings settings = {}) {
    ProgramParts parts;
    auto ownedEngine = std::make_unique<FakeEngine>(log);
    engine = ownedEngine.get();
    parts.engine = std::move(ownedEngine);
    // The window pointer is recorded when the Program asks for its window through this factory.
    parts.newWindow = [this](IEngine&, Settings&) {
      auto owned = std::make_unique<FakeWindow>(log);
      window = owned.get();
      return owned;
    };
    parts.trayBackend = std::make_unique<FakeTrayBackend>(log, balloons, tooltip);
    parts.trayMenuHost = [] { return std::make_unique<FakeMenuHost>(); };
    auto ownedMenu = std::make_unique<FakeTrayMenu>(log);
    menu = ownedMenu.get();
    parts.trayMenu = std::move(ownedMenu);
    auto ownedHotkeys = std::make_unique<FakeHotkeys>(log);
    hotkeys = ownedHotkeys.get();
    parts.hotkeys = std::move(ownedHotkeys);
    parts.desktop = &desktop;
    program = std::make_unique<Program>(config, std::move(settings), std::move(parts));
  }

  void StartShown() {
    // error starts at a value Start is not expected to leave, so a wrong report would show.
    Str error = Str::StartNoWindow;
    ASSERT_TRUE(program->Start(true, error));
    // Start's own log and trace lines are dropped so each test checks only what follows.
    log.clear();
    ClearTrace();
  }

  std::vector<std::string> TraceLines() {
    std::ifstream in(tracePath, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Opening with trunc empties the file; the temporary stream closes at once.
  void ClearTrace() { std::ofstream(tracePath, std::ios::binary | std::ios::trunc); }

  // Looks only at command items, since separators carry no usable id; an unknown id fails the test
  // and returns an empty item.
  MenuItem ItemWithId(int32_t id) {
    for (const MenuItem& item : program->TrayMenuItems())
      if (item.kind == MenuItemKind::Command && item.id == id) return item;
    ADD_FAILURE() << "no item " << id;
    return {};
  }

  Testing::TempFolder traceFolder;
  std::string tracePath;
  Log log;
  std::vector<TrayShellRecord> balloons;
  std::u16string tooltip;
  FakeDesktop desktop;
  FakeEngine* engine = nullptr;
  FakeWindow* window = nullptr;
  FakeTrayMenu* menu = nullptr;
  FakeHotkeys* hotkeys = nullptr;
  std::unique_ptr<Program> program;
};

TEST_F(ProgramTest, StartRunsItsStepsInOrderAndShutDownUndoesThemInOrder) {
  Settings settings;
  settings.skipped = {u"D:\\Skip"};
  Make({false, false, u"C:\\Local\\CorvanSearch\\Index"}, settings);
  // Construction alone must not open, create or register anything.
  EXPECT_EQ(log, Log{}) << "nothing runs before Start";
  Str error = Str::StartNoWindow;
  ASSERT_TRUE(program->Start(true, error));
  EXPECT_EQ(log, (Log{"open C:\\Local\\CorvanSearch\\Index", "window created", "indexer started", "tray added",
                      "hotkey 1 3 70", "timer 2000", "show"}));
  // The index folder is appended after the user's skipped folders.
  EXPECT_EQ(engine->lastOptions.skipped, (std::vector<std::u16string>{u"D:\\Skip", u"C:\\Local\\CorvanSearch\\Index"}));
  EXPECT_EQ(tooltip, u"CorvanSearch: building the index (0 documents)");
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"hotkey registered", "started"}));

  log.clear();
  program.reset();
  // Shut-down runs in the opposite order to start-up, with the indexer stopped and the store
  // closed before the hotkeys, menu, icon and window are released.
  EXPECT_EQ(log, (Log{"indexer stopped", "store closed", "hotkeys released", "menu released", "tray removed",
                      "window released", "engine destroyed"}));
}

TEST_F(ProgramTest, StartFailuresNameTheirMessageAndStillShutDown) {
  Make();
  engine->openWorks = false;
  Str error = Str::StartNoWindow;
  EXPECT_FALSE(program->Start(true, error));
  // A failed Open is reported as StartNoIndex, and no later step runs.
  EXPECT_EQ(error, Str::StartNoIndex);
  EXPECT_EQ(log, Log{"open C:\\Local\\CorvanSearch\\Index"});

  Make();
  window->createWorks = false;
  log.clear();
  error = Str::StartNoIndex;
  EXPECT_FALSE(program->Start(true, error));
  EXPECT_EQ(error, Str::StartNoWindow);
  EXPECT_EQ(log, (Log{"open C:\\Local\\CorvanSearch\\Index", "window created"}));
  log.clear();
  program.reset();
  // Even after a failed window creation the indexer is stopped and the store is closed, but "tray
  // removed" is missing because the icon was never added. No trace lines are written for a failed
  // start.
  EXPECT_EQ(log, (Log{"indexer stopped", "store closed", "hotkeys released", "menu released", "window released",
                      "engine destroyed"}));
  EXPECT_TRUE(TraceLines().empty());
}

TEST_F(ProgramTest, TrayStartDoesNotShowAndParkHidesTheIcon) {
  Make({true, true, u"C:\\I"});
  Str error = Str::StartNoWindow;
  // Start(false) leaves the window hidden, so no "show" is logged.
  ASSERT_TRUE(program->Start(false, error));
  // Automation: no hotkey; park: the icon is created hidden.
  EXPECT_EQ(log, (Log{"open C:\\I", "window created", "indexer started", "unregister 1", "timer 2000"}));
  EXPECT_EQ(TraceLines(), std::vector<std::string>{"started"});
}

TEST_F(ProgramTest, CommandsAndTheirTraceLines) {
  struct Case {
    std::u16string command;
    bool automation;
    Log effects;
    std::vector<std::string> trace;
  };
  // Each case gives the command text, whether automation mode is on, the fake calls expected, and
  // the trace lines expected. Command names are matched exactly: a capitalised name, a missing
  // argument or an empty command only shows the window.
  const Case cases[] = {
      {u"search 보고서 -초안",
       false,
       {"show", "search 보고서 -초안"},
       {"command search 보고서 -초안", "results 3; status 12 documents indexed"}},
      {u"search ", false, {"show", "search "}, {"command search ", "results 3; status 12 documents indexed"}},
      {u"shot C:\\s.png", true, {"light C:\\s.png"}, {"command shot C:\\s.png", "shot C:\\s.png saved"}},
      {u"shotdark C:\\d.png", true, {"dark C:\\d.png"}, {"command shotdark C:\\d.png", "shot C:\\d.png saved"}},
      {u"ext java, kt", true, {"ext java, kt"}, {"command ext java, kt", "ext set"}},
      {u"scope D:\\Docs", true, {"scope D:\\Docs"}, {"command scope D:\\Docs", "scope set"}},
      {u"close",
       true,
       {"close requested", "save", "hide", "save"},
       {"command close", "window hidden", "notice keeps running"}},
      // Without automation mode the automation commands only show the window.
      {u"shot C:\\s.png", false, {"show"}, {"command shot C:\\s.png"}},
      {u"ext java", false, {"show"}, {"command ext java"}},
      {u"close", false, {"show"}, {"command close"}},
      {u"show", false, {"show"}, {"command show"}},
      {u"Search x", true, {"show"}, {"command Search x"}},
      {u"shot", true, {"show"}, {"command shot"}},
      {u"", true, {"show"}, {"command "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.command));
    // A new Program for every case, so no state carries over from one command to the next.
    Make({c.automation, true, u"C:\\I"});
    StartShown();
    // Three results make the search trace line predictable.
    window->results = 3;
    program->RunCommand(c.command);
    EXPECT_EQ(log, c.effects);
    EXPECT_EQ(TraceLines(), c.trace);
  }
}

TEST_F(ProgramTest, QuitSavesThePlacementRemovesTheIconStopsTheIndexerAndEndsTheLoop) {
  Make();
  StartShown();
  window->placement = SavedPlacement{40, 50, 1080, 680, true};
  program->RunCommand(u"quit");
  // Quit saves the settings, with the window's placement copied into them, removes the icon before
  // stopping the indexer, and ends the loop with exit code 0.
  EXPECT_EQ(log, (Log{"save", "tray removed", "indexer stopped", "quit 0"}));
  EXPECT_EQ(desktop.saved.windowX, 40);
  EXPECT_EQ(desktop.saved.windowY, 50);
  EXPECT_EQ(desktop.saved.windowWidth, 1080);
  EXPECT_EQ(desktop.saved.windowHeight, 680);
  EXPECT_TRUE(desktop.saved.windowMaximized);
}

TEST_F(ProgramTest, ShotFailureIsTraced) {
  Make({true, true, u"C:\\I"});
  StartShown();
  window->shotWorks = false;
  program->RunCommand(u"shot Z:\\no\\s.png");
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"command shot Z:\\no\\s.png", "shot Z:\\no\\s.png failed"}));
}

TEST_F(ProgramTest, DialogShotsCaptureTheDialogsOpenedByTheirCommandOnly) {
  Make({true, true, u"C:\\I"});
  StartShown();
  std::vector<std::string> captured;
  int closes = 0;
  bool captureWorks = true;
  // Simulates the platform telling the Program that a dialog appeared; the Program may capture it
  // to the path of the pending shot and then close it through the second callback.
  window->onDialog = [&](const std::u16string& name) {
    program->OnDialogShown(
        name,
        [&](const std::u16string& path) {
          captured.push_back(Narrow(path));
          return captureWorks;
        },
        [&] { ++closes; });
  };
  program->RunCommand(u"dialogshot C:\\settings.png");
  program->RunCommand(u"docshot C:\\doc.png");
  captureWorks = false;
  program->RunCommand(u"dialogshot C:\\again.png");
  EXPECT_EQ(captured, (std::vector<std::string>{"C:\\settings.png", "C:\\doc.png", "C:\\again.png"}));
  // Every dialog opened by a shot command is closed after its capture, whether the capture worked
  // or not.
  EXPECT_EQ(closes, 3);
  // The pending shot path is cleared after use, so a later dialog is not captured.
  EXPECT_TRUE(program->shotPath().empty());
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"command dialogshot C:\\settings.png", "dialog Settings saved",
                                                    "command docshot C:\\doc.png", "dialog Document saved",
                                                    "command dialogshot C:\\again.png", "dialog Settings failed"}));
  // The same dialog opened from the tray menu is left alone.
  ClearTrace();
  // With no shot pending, the Settings dialog opened from the tray is neither captured nor closed.
  ItemWithId(TrayCommand::Settings).action();
  EXPECT_EQ(closes, 3);
  EXPECT_TRUE(TraceLines().empty());
}

TEST_F(ProgramTest, HotkeyFollowsTheSettingAndAConflictIsRemembered) {
  Settings off;
  off.hotkey = false;
  Make({false, false, u"C:\\I"}, off);
  StartShown();
  EXPECT_EQ(ItemWithId(TrayCommand::Open).shortcut, u"");
  program->ApplyHotkey();
  // With the hotkey turned off, ApplyHotkey unregisters id 1 and traces nothing.
  EXPECT_EQ(log, Log{"unregister 1"});
  EXPECT_TRUE(TraceLines().empty());

  Make();
  hotkeys->answer = 1;
  StartShown();
  // A Register answer of 1 is kept as a conflict, and the Open item then shows no shortcut.
  EXPECT_TRUE(program->hotkeyConflict());
  EXPECT_EQ(ItemWithId(TrayCommand::Open).shortcut, u"");
  window->RequestClose();
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0].balloonText, Text(Str::CloseNotice)) << "no shortcut hint while another program holds it";
  hotkeys->answer = 2;
  program->ApplyHotkey();
  // An answer of 2 is a failure, not a conflict, so the conflict flag is cleared and "hotkey not
  // registered" is traced.
  EXPECT_FALSE(program->hotkeyConflict());
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"window hidden", "hotkey not registered"}));

  Make();
  StartShown();
  EXPECT_EQ(ItemWithId(TrayCommand::Open).shortcut, u"Ctrl+Alt+F");
  window->visible = false;
  // Firing the registered action shows a hidden window.
  hotkeys->action();
  EXPECT_TRUE(window->visible);
}

TEST_F(ProgramTest, TrayMenuIsRebuiltOnEveryOpeningAndItsItemsAct) {
  Make();
  StartShown();
  window->menuHandler({300, 400});
  EXPECT_EQ(log, Log{"menu at 300,400"});
  std::vector<int32_t> ids;
  // Separators are written as -1 so the whole layout can be compared in one step.
  for (const MenuItem& item : menu->items) ids.push_back(item.kind == MenuItemKind::Separator ? -1 : item.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, -1, 2, 4, 5, 6, -1, 7}));
  EXPECT_EQ(menu->items[0].text, u"Open search");
  EXPECT_EQ(menu->items[5].text, u"Check for updates");

  engine->status.state = IndexerStatus::Paused;
  window->menuHandler({1, 2});
  // The pause item is chosen from the indexer state at each opening: while paused, the third item
  // becomes Resume.
  EXPECT_EQ(menu->items[2].id, TrayCommand::Resume);
  EXPECT_EQ(menu->items[2].text, u"Resume indexing");

  log.clear();
  // Each item acts on the part it names, in order; Exit runs the same steps as the quit command.
  for (int32_t id : {TrayCommand::Resume, TrayCommand::Rescan, TrayCommand::CheckUpdates}) ItemWithId(id).action();
  engine->status.state = IndexerStatus::Working;
  ItemWithId(TrayCommand::Pause).action();
  window->visible = false;
  ItemWithId(TrayCommand::Open).action();
  ItemWithId(TrayCommand::Exit).action();
  EXPECT_EQ(log, (Log{"resume", "rescan", "update check", "pause", "show", "save", "tray removed", "indexer stopped",
                      "quit 0"}));
}

TEST_F(ProgramTest, FirstCloseShowsTheNoticeOnceAndSavesThatItDid) {
  Make();
  StartShown();
  window->placement = SavedPlacement{10, 20, 900, 600, false};
  window->RequestClose();
  // The first close saves, hides and then saves again; the second save records that the notice was
  // shown.
  EXPECT_EQ(log, (Log{"close requested", "save", "hide", "save"})) << "the window is hidden, never destroyed";
  EXPECT_TRUE(desktop.saved.closeNoticeShown);
  EXPECT_EQ(desktop.saved.windowWidth, 900);
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0].balloonTitle, u"CorvanSearch");
  // While the hotkey is registered, the balloon text is the close notice followed by the hotkey
  // hint, joined by a space.
  EXPECT_EQ(balloons[0].balloonText, std::u16string(Text(Str::CloseNotice)) + u" " + Text(Str::HotkeyHint));
  EXPECT_EQ(balloons[0].balloonIcon, 1u);

  window->Show();
  window->RequestClose();
  // No second balloon appears, because closeNoticeShown is already set.
  EXPECT_EQ(balloons.size(), 1u);
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"window hidden", "window hidden"}));

  Settings seen;
  seen.closeNoticeShown = true;
  Make({false, false, u"C:\\I"}, seen);
  StartShown();
  window->RequestClose();
  EXPECT_EQ(balloons.size(), 1u);
  // With the notice already shown in the loaded settings, only one save happens and no balloon is
  // sent.
  EXPECT_EQ(log, (Log{"close requested", "save", "hide"}));
}

TEST_F(ProgramTest, SettingsOpenOnceAtATimeAndAScopeChangeRestartsTheIndexer) {
  Make();
  StartShown();
  int nested = 0;
  window->onDialog = [&](const std::u16string&) {
    // A second request while the dialog is open (from the tray menu) is ignored.
    if (nested++ == 0) ItemWithId(TrayCommand::Settings).action();
  };
  window->editSettings = [](Settings& settings) {
    settings.allDisks = false;
    settings.folders = {u"D:\\Work"};
  };
  window->scopeChanged = true;
  ClearTrace();
  program->OpenSettings();
  EXPECT_EQ(nested, 1);
  // After the dialog the hotkey is registered again, and because the scope changed, the indexer is
  // stopped and then started on the new roots.
  EXPECT_EQ(log, (Log{"settings dialog", "hotkey 1 3 70", "indexer stopped", "indexer started"}));
  EXPECT_EQ(engine->lastOptions.roots, std::vector<std::u16string>{u"D:\\Work"});
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"hotkey registered", "settings changed"}));

  window->scopeChanged = false;
  hotkeys->answer = 1;
  program->OpenSettings();
  log.clear();
  program->OpenSettings();
  // The first OpenSettings after answer 1 records the conflict; the next one passes it to the
  // dialog.
  EXPECT_EQ(log, (Log{"settings dialog conflict", "hotkey 1 3 70"})) << "the dialog is told about the conflict";
}

TEST_F(ProgramTest, TickReportsASaveFailureOncePerEpisode) {
  Make({false, false, u"E:\\Index"});
  StartShown();
  engine->saveFailed = true;
  program->Tick();
  program->Tick();
  ASSERT_EQ(balloons.size(), 1u);
  // The drive letter in the message comes from the index folder, E:\Index.
  EXPECT_EQ(balloons[0].balloonText, u"The index could not be saved. Check that drive E: has free space.");
  EXPECT_EQ(tooltip, u"CorvanSearch: The index could not be saved. Check that drive E: has free space.");
  engine->saveFailed = false;
  program->Tick();
  engine->saveFailed = true;
  program->Tick();
  // Once SaveFailed turns false the episode ends, so the next failure raises a new balloon.
  EXPECT_EQ(balloons.size(), 2u) << "a new episode";

  Make({true, false, u"E:\\Index"});
  StartShown();
  engine->saveFailed = true;
  program->Tick();
  // In automation mode a save failure raises no balloon.
  EXPECT_TRUE(balloons.size() == 2u) << "no balloon in automation mode";
}

TEST_F(ProgramTest, TickRestartsTheIndexerWhenFixedDisksChange) {
  Make();
  StartShown();
  desktop.drives = {u"C:\\", u"D:\\"};
  // The first tick only records the disk list; later ticks restart the indexer when the list
  // differs from the last one seen, whether a disk was added, swapped or removed.
  program->Tick();  // the first tick only remembers
  EXPECT_EQ(log, Log{});
  desktop.drives = {u"C:\\", u"D:\\"};
  program->Tick();
  EXPECT_EQ(log, Log{});
  desktop.drives = {u"C:\\", u"E:\\"};
  program->Tick();
  EXPECT_EQ(log, (Log{"indexer stopped", "indexer started"}));
  log.clear();
  desktop.drives = {u"C:\\"};
  program->Tick();
  EXPECT_EQ(log, (Log{"indexer stopped", "indexer started"}));

  // Chosen folders, or automation mode: disks are not watched.
  Settings folders;
  folders.allDisks = false;
  folders.folders = {u"D:\\Docs"};
  // Both a folder scope and automation mode turn the disk check off, so even a changed disk list
  // restarts nothing.
  for (auto [settings, automation] : {std::pair{folders, false}, std::pair{Settings{}, true}}) {
    Make({automation, false, u"C:\\I"}, settings);
    StartShown();
    program->Tick();
    desktop.drives = {u"C:\\", u"F:\\"};
    program->Tick();
    EXPECT_EQ(log, Log{});
  }
}

TEST_F(ProgramTest, TooltipFollowsTheIndexStateAndIsSentOnlyWhenItChanges) {
  Make();
  StartShown();
  struct Case {
    uint8_t state;
    uint64_t documents;
    bool firstPassDone;
    std::u16string tooltip;
  };
  // Counts are written with comma thousands separators (1234 as "1,234"). A working indexer whose
  // first pass is not done is "building"; an idle one after a done pass shows only the count; a
  // paused one says so.
  const Case cases[] = {
      {IndexerStatus::Working, 1234, false, u"CorvanSearch: building the index (1,234 documents)"},
      {IndexerStatus::Idle, 1234567, true, u"CorvanSearch: 1,234,567 documents"},
      {IndexerStatus::Paused, 5, true, u"CorvanSearch: indexing paused (5 documents)"},
  };
  for (const Case& c : cases) {
    engine->status.state = c.state;
    engine->status.documents = c.documents;
    engine->status.firstPassDone = c.firstPassDone;
    window->timer();
    EXPECT_EQ(tooltip, c.tooltip);
  }
  // The state has not changed, so the tooltip text is the same and no Tip modification is sent;
  // the marker value survives.
  tooltip = u"untouched";
  window->timer();
  EXPECT_EQ(tooltip, u"untouched");

  Settings done;
  done.firstPassDone = true;
  Make({false, false, u"C:\\I"}, done);
  // firstPassDone from the loaded settings already makes the tooltip plain before Start.
  EXPECT_EQ(program->TrayTooltip(), u"CorvanSearch: 0 documents") << "a pass finished in an earlier run counts";
}

TEST(EngineTest, OpensAFolderButNotAFileOrNothing) {
  Testing::TempFolder folder;
  std::unique_ptr<IEngine> engine = NewEngine();
  // Open refuses an empty path and a path that is an existing file, and accepts a folder that does
  // not exist yet.
  EXPECT_FALSE(engine->Open(u""));
  std::u16string file = folder.Join(u"index");
  std::ofstream(Utf16ToUtf8(file)) << "not a folder";
  EXPECT_FALSE(engine->Open(file));
  EXPECT_TRUE(engine->Open(folder.Join(u"real")));
  EXPECT_FALSE(engine->SaveFailed());
  engine->Close();
}

}  // namespace
}  // namespace Corvan::Search::App
