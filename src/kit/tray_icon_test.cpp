/*
 * Tests TrayIcon against a fake backend that records each shell call and lets the test set the
 * clock, the timer and failures. The test plays the window's role by calling the On… methods
 * directly. The last test gives the icon a fake menu host and a fake menu, both of which write to
 * one shared log, to check the order in which the icon drives them.
 */
#include "kit/tray_icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace Corvan::Widget::Kit {
namespace {

struct Call {
  TrayShellCall call;
  TrayShellRecord record;
};

// Records every shell call; the test plays the window's messages and the clock.
class FakeBackend : public ITrayBackend {
 public:
  explicit FakeBackend(std::vector<Call>& sink) : calls(sink) {}
  // `windowWorks` and `shellWorks` let a test make either step fail.
  bool EnsureWindow(TrayIcon&) override { return windowWorks; }
  bool Shell(TrayShellCall call, const TrayShellRecord& record) override {
    calls.push_back({call, record});
    return shellWorks;
  }
  // Returns the address of a member, so tests can compare the record's icon with it, and counts
  // every load.
  void* DefaultIcon() override {
    ++defaultIconLoads;
    return &defaultIcon;
  }
  // With a 500 ms double-click time, 100 ms after a double click counts as part of it and 1000 ms
  // does not.
  uint32_t DoubleClickTimeMs() override { return 500; }
  uint64_t TickMs() override { return tick; }
  // `timer` holds the last armed duration, or 0 once it is stopped.
  void StartClickTimer(uint32_t ms) override { timer = ms; }
  void StopClickTimer() override { timer = 0; }

  bool windowWorks = true;
  bool shellWorks = true;
  int defaultIcon = 0;
  int defaultIconLoads = 0;
  uint64_t tick = 100000;
  uint32_t timer = 0;
  std::vector<Call>& calls;
};

class TrayIconTest : public ::testing::Test {
 protected:
  TrayIconTest() {
    auto owned = std::make_unique<FakeBackend>(calls);
    // Kept so the test can reach the fake after the icon takes ownership of it.
    backend = owned.get();
    icon = std::make_unique<TrayIcon>(std::move(owned));
    icon->SetTrace([this](std::u16string_view text) { traces.emplace_back(text); });
  }

  // Declared first: the icon, whose destruction still calls and traces, goes first.
  std::vector<Call> calls;
  std::vector<std::u16string> traces;
  FakeBackend* backend;
  std::unique_ptr<TrayIcon> icon;
};

TEST_F(TrayIconTest, AddSendsTheFullRecordAndTheVersion) {
  // Fields in order: icon, tooltip, hidden, shellEnabled. A null icon selects the backend's
  // default.
  ASSERT_TRUE(icon->Add({nullptr, u"CorvanSearch: 12 documents", false, true}));
  EXPECT_TRUE(icon->IsAdded());
  ASSERT_EQ(backend->calls.size(), 2u);
  EXPECT_EQ(backend->calls[0].call, TrayShellCall::Add);
  // 0x8F is the five add flags combined.
  EXPECT_EQ(backend->calls[0].record.flags, 0x8Fu);
  EXPECT_EQ(backend->calls[0].record.icon, &backend->defaultIcon);
  EXPECT_EQ(backend->calls[0].record.tooltip, u"CorvanSearch: 12 documents");
  EXPECT_EQ(backend->calls[1].call, TrayShellCall::SetVersion);
  EXPECT_EQ(traces, std::vector<std::u16string>{u"tray add hidden=0 ok=1"});
}

TEST_F(TrayIconTest, AddFailsWithoutWindowOrShell) {
  // With no window the Add stops before any shell call.
  backend->windowWorks = false;
  EXPECT_FALSE(icon->Add({}));
  EXPECT_TRUE(backend->calls.empty());
  backend->windowWorks = true;
  // A failed Add is reported, no SetVersion follows, and the trace shows ok=0.
  backend->shellWorks = false;
  EXPECT_FALSE(icon->Add({}));
  EXPECT_FALSE(icon->IsAdded());
  EXPECT_EQ(traces.back(), u"tray add hidden=0 ok=0");
}

TEST_F(TrayIconTest, WithShellCallsDisabledEverythingSucceedsAndNothingIsShown) {
  // Hidden, with the shell disabled: each call succeeds, no record is sent, and the trace still
  // shows hidden=1.
  EXPECT_TRUE(icon->Add({nullptr, u"tip", true, false}));
  icon->SetTooltip(u"other");
  EXPECT_TRUE(icon->Balloon({u"CorvanSearch", u"text", false}, nullptr));
  icon->Remove();
  EXPECT_TRUE(backend->calls.empty());
  EXPECT_EQ(traces.front(), u"tray add hidden=1 ok=1");
}

TEST_F(TrayIconTest, TooltipAndBalloonAreModifiedAndCut) {
  // Before Add the balloon is refused and its handler is never run.
  EXPECT_FALSE(icon->Balloon({u"t", u"x", false}, [] { FAIL(); }));  // not added
  ASSERT_TRUE(icon->Add({}));
  backend->calls.clear();

  std::u16string tip(126, u'a');
  tip += u"\U0001F600";  // a surrogate pair across the 127-unit limit is dropped whole
  icon->SetTooltip(tip);
  ASSERT_EQ(backend->calls.size(), 1u);
  EXPECT_EQ(backend->calls[0].call, TrayShellCall::Modify);
  // 0x84 is Tip | ShowTip.
  EXPECT_EQ(backend->calls[0].record.flags, 0x84u);
  EXPECT_EQ(backend->calls[0].record.tooltip, std::u16string(126, u'a'));

  int clicks = 0;
  // A title of 80 units and a text of 300 are cut to 63 and 255; `error` selects icon 3.
  EXPECT_TRUE(icon->Balloon({std::u16string(80, u't'), std::u16string(300, u'x'), true}, [&] { ++clicks; }));
  const TrayShellRecord& balloon = backend->calls[1].record;
  EXPECT_EQ(balloon.flags, 0x10u);
  EXPECT_EQ(balloon.balloonTitle.size(), 63u);
  EXPECT_EQ(balloon.balloonText.size(), 255u);
  EXPECT_EQ(balloon.balloonIcon, 3u);
  // Only the first click runs the handler; the second finds it cleared.
  icon->OnShellEvent(TrayEvent::BalloonClick, {});
  icon->OnShellEvent(TrayEvent::BalloonClick, {});
  EXPECT_EQ(clicks, 1);

  EXPECT_TRUE(icon->Balloon({u"t", u"x", false}, [&] { ++clicks; }));
  EXPECT_EQ(backend->calls.back().record.balloonIcon, 1u);
  // A timeout clears the handler, so the click after it does nothing.
  icon->OnShellEvent(TrayEvent::BalloonTimeout, {});
  icon->OnShellEvent(TrayEvent::BalloonClick, {});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(traces, (std::vector<std::u16string>{u"tray add hidden=0 ok=1", u"tray modify tip",
                                                 u"tray balloon " + std::u16string(80, u't'), u"tray balloon t"}));
}

TEST_F(TrayIconTest, RemoveDeletesOnceAndDestructionRemoves) {
  ASSERT_TRUE(icon->Add({}));
  icon->Remove();
  icon->Remove();
  EXPECT_EQ(backend->calls.back().call, TrayShellCall::Delete);
  // Add sent Add and SetVersion, and only the first Remove sent Delete: three calls.
  EXPECT_EQ(backend->calls.size(), 3u);
  ASSERT_TRUE(icon->Add({}));
  icon.reset();
  // The second Add brings the count to five; destruction adds the final Delete.
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls.back().call, TrayShellCall::Delete);
}

TEST_F(TrayIconTest, ClickWaitsForTheDoubleClickTimeAndNeverFiresForADoubleClick) {
  std::vector<ScreenPoint> clicks, doubleClicks;
  icon->SetOnClick([&](ScreenPoint p) { clicks.push_back(p); });
  icon->SetOnDoubleClick([&](ScreenPoint p) { doubleClicks.push_back(p); });
  ASSERT_TRUE(icon->Add({}));

  icon->OnShellEvent(TrayEvent::Select, {10, 20});
  EXPECT_TRUE(clicks.empty());
  // With a double-click handler set, Select only arms the 500 ms timer.
  EXPECT_EQ(backend->timer, 500u);
  icon->OnClickTimer();
  EXPECT_EQ(clicks, (std::vector<ScreenPoint>{{10, 20}}));

  // A double click: select, double click, and the select of its second release.
  icon->OnShellEvent(TrayEvent::Select, {1, 1});
  backend->tick += 200;
  // Stops the timer and cancels the pending click at {1, 1}.
  icon->OnShellEvent(TrayEvent::DoubleClick, {1, 1});
  EXPECT_EQ(backend->timer, 0u);
  backend->tick += 100;
  icon->OnShellEvent(TrayEvent::Select, {1, 1});
  // The timer firing late finds no pending click, so there is still only one click.
  icon->OnClickTimer();
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(doubleClicks, (std::vector<ScreenPoint>{{1, 1}}));

  // Well after the double click a select is a click again; the keyboard's at once.
  backend->tick += 1000;
  icon->OnShellEvent(TrayEvent::Select, {5, 5});
  icon->OnClickTimer();
  icon->OnShellEvent(TrayEvent::KeySelect, {7, 7});
  EXPECT_EQ(clicks, (std::vector<ScreenPoint>{{10, 20}, {5, 5}, {7, 7}}));
}

TEST_F(TrayIconTest, WithoutADoubleClickHandlerAClickComesAtOnce) {
  std::vector<ScreenPoint> clicks, menus, hovers;
  icon->SetOnClick([&](ScreenPoint p) { clicks.push_back(p); });
  icon->SetOnContextMenu([&](ScreenPoint p) { menus.push_back(p); });
  icon->SetOnHover([&](ScreenPoint p) { hovers.push_back(p); });
  // The icon was never added, yet events are still dispatched; with no double-click handler, no
  // timer is armed.
  icon->OnShellEvent(TrayEvent::Select, {-3, 4});
  icon->OnShellEvent(TrayEvent::ContextMenu, {8, 9});
  icon->OnShellEvent(TrayEvent::MouseMove, {1, 2});
  EXPECT_EQ(clicks, (std::vector<ScreenPoint>{{-3, 4}}));
  EXPECT_EQ(menus, (std::vector<ScreenPoint>{{8, 9}}));
  EXPECT_EQ(hovers, (std::vector<ScreenPoint>{{1, 2}}));
  EXPECT_EQ(backend->timer, 0u);
}

TEST_F(TrayIconTest, ShellRestartAndDisplayChangeRestoreTheIcon) {
  icon->OnShellRestarted();  // not added: nothing
  EXPECT_TRUE(backend->calls.empty());
  ASSERT_TRUE(icon->Add({nullptr, u"tip", false, true}));
  backend->calls.clear();
  icon->OnShellRestarted();
  ASSERT_EQ(backend->calls.size(), 2u);
  EXPECT_EQ(backend->calls[0].call, TrayShellCall::Add);
  EXPECT_EQ(backend->calls[0].record.flags, 0x8Fu);
  EXPECT_EQ(backend->calls[1].call, TrayShellCall::SetVersion);

  backend->calls.clear();
  icon->OnDisplayChanged();
  // One load at Add and one at the display change.
  EXPECT_EQ(backend->defaultIconLoads, 2);
  ASSERT_EQ(backend->calls.size(), 1u);
  EXPECT_EQ(backend->calls[0].record.flags, uint32_t(TrayFlag::Icon));
  EXPECT_EQ(traces.back(), u"tray modify icon");

  int own = 0;
  // A program-supplied icon; the display change below sends nothing for it.
  ASSERT_TRUE(icon->Add({&own, u"tip", false, true}));
  backend->calls.clear();
  icon->OnDisplayChanged();  // an icon of the program's own choice stays
  EXPECT_TRUE(backend->calls.empty());
}

class FakeHost : public ITrayMenuHost {
 public:
  explicit FakeHost(std::vector<std::string>& log) : log_(log) {}
  void MoveToMonitorOf(ScreenPoint p) override { log_.push_back("move " + std::to_string(p.x)); }
  void ShowInForeground() override { log_.push_back("show"); }
  void Hide() override { log_.push_back("hide"); }

 private:
  std::vector<std::string>& log_;
};

class FakeMenu : public ITrayMenu {
 public:
  explicit FakeMenu(std::vector<std::string>& log) : log_(log) {}
  void SetOnClosed(std::function<void()> closed) override { closed_ = std::move(closed); }
  void OpenAt(ITrayMenuHost&, ScreenPoint p) override { log_.push_back("open " + std::to_string(p.x)); }
  void Close() { closed_(); }

 private:
  std::vector<std::string>& log_;
  std::function<void()> closed_;
};

TEST_F(TrayIconTest, MenuOpensInItsHostWhichHidesWhenItCloses) {
  std::vector<std::string> log;
  int hostsMade = 0;
  // Counts how often the factory runs, to show that one host serves both menus.
  icon->SetMenuHostFactory([&] {
    ++hostsMade;
    return std::make_unique<FakeHost>(log);
  });
  FakeMenu menu(log);
  icon->ShowMenu(menu, {300, 400}, [&] { log.push_back("closed"); });
  menu.Close();
  icon->ShowMenu(menu, {50, 60}, nullptr);
  menu.Close();
  EXPECT_EQ(hostsMade, 1);
  // Each time the icon moves the host to the point's monitor, shows it, then opens the menu. On
  // close the host hides before the caller's callback; the second menu has no callback, so only
  // "hide" is logged.
  EXPECT_EQ(log, (std::vector<std::string>{"move 300", "show", "open 300", "hide", "closed", "move 50", "show",
                                           "open 50", "hide"}));
}

}  // namespace
}  // namespace Corvan::Widget::Kit
