/*
 * Drives the Toasts service through fake text, platform and window services. A fixture hands the
 * service hooks that read its own `screen` field and the fake windows' clock, so a test moves the
 * work area by assigning `screen` and moves time with AdvanceTime. Each test shows toasts through
 * SampleToast and then checks the results through the service's state accessors and the `closed`
 * log. The tests cover stacking and queueing, DPI scaling, expiry and pausing, close buttons,
 * action buttons, severity icons, the More options menu and window failure.
 */
#include "kit/toasts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "widget/application.h"
#include "widget/button.h"
#include "widget/icon.h"
#include "widget/input/context_menu.h"
#include "widget/label.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"

namespace Corvan::Widget::Kit {
namespace {

using Testing::FakePopupSurface;

struct ToastsTest : ::testing::Test {
  ToastsTest() {
    // One monitor whose work area leaves 40 px at the bottom; the tests take their work area from
    // `screen`, not from this list.
    platform->monitors = {{{0, 0, 1000, 800}, {0, 0, 1000, 760}, 96}};
    ToastHooks hooks;
    hooks.theme = [] { return LightTheme(Color::Rgb(0x0078D4)); };
    hooks.screen = [this] { return std::optional<ToastScreen>(screen); };
    hooks.clock = [this] { return windows->now; };
    toasts = std::make_unique<Toasts>(ToastOptions{}, hooks);
  }
  // The service goes first so that the windows it still holds are handed back while the fakes
  // exist, and draining then runs its posted destroy tasks.
  ~ToastsTest() override {
    toasts.reset();
    Application::Instance().DrainTasks();
  }

  ToastSpec SampleToast(std::u16string title, double displayTime = 6) {
    ToastSpec toastSpec;
    toastSpec.title = std::move(title);
    toastSpec.body = u"A newer version is available.";
    toastSpec.displayTime = displayTime;
    // The title is copied into the lambda because `toastSpec` is moved into Show, so each close is
    // logged under the toast's own title.
    toastSpec.onClosed = [this, t = toastSpec.title](ToastClosed reason) { closed.push_back({t, reason}); };
    return toastSpec;
  }
  // Null for an id that is no longer in the service's list, which is how a closed toast is
  // detected below.
  FakePopupSurface* Window(uint64_t id) { return static_cast<FakePopupSurface*>(toasts->Popup(id)); }
  void Click(uint64_t id, Button* button) { Window(id)->ClickAt(Window(id)->ScreenCentreOf(button)); }

  Testing::ScopedFakeTextEngine engine;
  Testing::ScopedFakePlatformServices platform;
  Testing::ScopedFakeWindowServices windows;
  ToastScreen screen = {{0, 0, 1000, 760}, 96};
  std::unique_ptr<Toasts> toasts;
  std::vector<std::pair<std::u16string, ToastClosed>> closed;
};

TEST_F(ToastsTest, FiveToastsOnASmallScreenShowTheOldestThatFitAndTheNextAfterAClose) {
  // A throwaway toast of the same content measures the height `h` that every sample toast gets at
  // this width.
  uint64_t probe = toasts->Show(SampleToast(u"probe"));
  float h = toasts->WindowRect(probe).height;
  ASSERT_GT(h, 0);
  toasts->CloseWith(probe, ToastClosed::Dismissed);
  // Room for three toasts: 2 x 16 of margin, three heights, two gaps of 8, a little more.
  screen.workArea = {100, 50, 800, 32 + 3 * h + 16 + h / 2};
  std::vector<uint64_t> ids;
  // Titles are t0 to t4. Each Show makes its own window, so waiting toasts also get ids.
  for (int i = 0; i < 5; ++i) ids.push_back(toasts->Show(SampleToast(u"t" + std::u16string(1, char16_t(u'0' + i)))));
  float bottom = screen.workArea.Bottom() - 16;
  // The work area's right edge is 100 + 800 = 900; the 16 DIP margin and the 420 DIP width are
  // taken off it at 96 dpi. Example: with h = 100 the area is 398 high, bottom = 50 + 398 - 16 =
  // 432, and a fourth toast would need 108 more where only 50 is left.
  float x = 900 - 16 - 420;
  EXPECT_EQ(toasts->WindowRect(ids[2]), (Rect{x, bottom - h, 420, h})) << "the newest shown at the bottom";
  EXPECT_EQ(toasts->WindowRect(ids[1]), (Rect{x, bottom - 2 * h - 8, 420, h}));
  EXPECT_EQ(toasts->WindowRect(ids[0]), (Rect{x, bottom - 3 * h - 16, 420, h}));
  EXPECT_FALSE(toasts->IsShown(ids[3]));
  EXPECT_FALSE(toasts->IsShown(ids[4]));
  EXPECT_EQ(windows->OpenPopups().size(), 3u);

  // Closing the middle toast frees one slot. The oldest waiting toast (ids[3]) takes the bottom
  // and ids[0] keeps its place at the top.
  toasts->CloseWith(ids[1], ToastClosed::Dismissed);
  EXPECT_TRUE(toasts->IsShown(ids[3]));
  EXPECT_FALSE(toasts->IsShown(ids[4]));
  EXPECT_EQ(toasts->WindowRect(ids[3]).Bottom(), bottom);
  EXPECT_EQ(toasts->WindowRect(ids[0]).y, bottom - 3 * h - 16);
  EXPECT_FALSE(Window(ids[1])) << "a closed toast leaves the list";
  Application::Instance().DrainTasks();
  // Six windows were made (the probe and five toasts); the probe's and ids[1]'s are gone once the
  // tasks run.
  EXPECT_EQ(windows->popups().size(), 4u) << "and its window is destroyed by a posted task";
}

TEST_F(ToastsTest, ScaledScreensCountInPixels) {
  // At 192 dpi one DIP is two pixels: 420 DIPs of width become 840 px, and the 16 DIP margin
  // becomes 32 px from the right and bottom.
  screen = {{0, 0, 2000, 1500}, 192};
  uint64_t id = toasts->Show(SampleToast(u"hi-dpi"));
  Rect r = toasts->WindowRect(id);
  EXPECT_EQ(r.width, 840);
  EXPECT_EQ(r.Right(), 2000 - 32);
  EXPECT_EQ(r.Bottom(), 1500 - 32);
}

TEST_F(ToastsTest, ExpiryPauseAndTheTwoSecondRule) {
  uint64_t quick = toasts->Show(SampleToast(u"quick"));
  // The display time is 6 s, so the toast is still there at 5.9 s and gone at 6.1 s.
  windows->AdvanceTime(5.9);
  EXPECT_TRUE(toasts->IsShown(quick));
  windows->AdvanceTime(0.2);
  EXPECT_FALSE(toasts->IsShown(quick));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].second, ToastClosed::TimedOut);

  // Resting on a toast whose time has almost run out keeps it; it closes 2 s
  // after the pointer leaves.
  uint64_t rested = toasts->Show(SampleToast(u"rested"));
  // 0.5 s is left when the pointer arrives. The pause holds however long the pointer stays, and
  // leaving gives the toast 2 s rather than 0.5 s.
  windows->AdvanceTime(5.5);
  FakePopupSurface* window = Window(rested);
  window->MoveTo(window->ScreenCentreOf(toasts->Frame(rested)));
  EXPECT_TRUE(toasts->IsPaused(rested));
  windows->AdvanceTime(30);
  EXPECT_TRUE(toasts->IsShown(rested));
  window->MoveTo({0, 0});
  EXPECT_FALSE(toasts->IsPaused(rested));
  windows->AdvanceTime(1.9);
  EXPECT_TRUE(toasts->IsShown(rested));
  windows->AdvanceTime(0.2);
  EXPECT_FALSE(toasts->IsShown(rested));

  // With more time left than 2 s, the rest of it counts after leaving.
  uint64_t early = toasts->Show(SampleToast(u"early"));
  // 5 s is left when the pointer arrives, more than 2 s, so after leaving the toast closes between
  // 4.9 s and 5.1 s later.
  windows->AdvanceTime(1);
  window = Window(early);
  window->MoveTo(window->ScreenCentreOf(toasts->Frame(early)));
  windows->AdvanceTime(10);
  window->MoveTo({0, 0});
  windows->AdvanceTime(4.9);
  EXPECT_TRUE(toasts->IsShown(early));
  windows->AdvanceTime(0.2);
  EXPECT_FALSE(toasts->IsShown(early));
}

TEST_F(ToastsTest, DisplayTimeZeroStaysAndAlwaysHasACloseButton) {
  // The spec has no onDismissed, so only the zero display time brings the close button.
  uint64_t sticky = toasts->Show(SampleToast(u"sticky", 0));
  ToastFrame* frame = toasts->Frame(sticky);
  ASSERT_NE(frame->closeButton, nullptr) << "no dismiss handler, yet a way to close it";
  EXPECT_EQ(frame->closeButton->name(), u"Close");
  windows->AdvanceTime(3600);
  EXPECT_TRUE(toasts->IsShown(sticky));
  Click(sticky, frame->closeButton);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].second, ToastClosed::Dismissed);

  uint64_t timed = toasts->Show(SampleToast(u"timed"));
  EXPECT_EQ(toasts->Frame(timed)->closeButton, nullptr) << "a timed toast without a dismiss handler has none";
  ToastSpec dismissable = SampleToast(u"dismissable");
  int dismissed = 0;
  dismissable.onDismissed = [&] { ++dismissed; };
  uint64_t withHandler = toasts->Show(std::move(dismissable));
  Click(withHandler, toasts->Frame(withHandler)->closeButton);
  EXPECT_EQ(dismissed, 1);
}

// Five buttons go in; only B0, B1 and B2 are built, and only B0 is primary.
TEST_F(ToastsTest, ThreeOfFiveButtonsAreKeptAndAButtonActs) {
  ToastSpec toastSpec = SampleToast(u"buttons");
  std::vector<int> pressed;
  for (int i = 0; i < 5; ++i) {
    toastSpec.buttons.push_back(
        {u"B" + std::u16string(1, char16_t(u'0' + i)), i == 0, [&, i] { pressed.push_back(i); }});
  }
  uint64_t id = toasts->Show(std::move(toastSpec));
  ToastFrame* frame = toasts->Frame(id);
  ASSERT_EQ(frame->buttons.size(), 3u);
  EXPECT_EQ(frame->buttons[0]->style(), ButtonStyle::Accent) << "a primary button";
  EXPECT_EQ(frame->buttons[1]->style(), ButtonStyle::Standard);
  // No moreItems were given, so the toast has no More options button.
  EXPECT_EQ(frame->moreButton, nullptr);
  // Pressing the third button runs its own action and closes the toast with Action.
  Click(id, frame->buttons[2]);
  EXPECT_EQ(pressed, (std::vector<int>{2}));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].second, ToastClosed::Action);
}

TEST_F(ToastsTest, ATitleBringsItsSeverityIconAndNoTitleNoRow) {
  // Walks the widget tree depth first and collects the glyph of every Icon, so a frame with no
  // icon gives an empty list.
  auto glyphs = [](Widget* root) {
    std::vector<char32_t> found;
    std::function<void(Widget*)> walk = [&](Widget* w) {
      if (auto* icon = dynamic_cast<Icon*>(w)) found.push_back(icon->glyph());
      for (Widget* c : w->Children()) walk(c);
    };
    walk(root);
    return found;
  };
  struct Case {
    ToastSeverity severity;
    char32_t glyph;
  };
  // Each severity must yield exactly one icon with its own glyph; a fresh toast is shown for each
  // case.
  for (Case c : {Case{ToastSeverity::Information, 0xE946},
                 {ToastSeverity::Success, 0xE73E},
                 {ToastSeverity::Warning, 0xE7BA},
                 {ToastSeverity::Error, 0xEA39}}) {
    ToastSpec toastSpec = SampleToast(u"Title");
    toastSpec.severity = c.severity;
    uint64_t id = toasts->Show(std::move(toastSpec));
    EXPECT_EQ(glyphs(toasts->Frame(id)), (std::vector<char32_t>{c.glyph}));
    EXPECT_EQ(toasts->Frame(id)->title->text(), u"Title");
  }
  // With an empty title there is neither an icon nor a title label, but the body is still built.
  uint64_t untitled = toasts->Show(SampleToast(u""));
  EXPECT_TRUE(glyphs(toasts->Frame(untitled)).empty());
  EXPECT_EQ(toasts->Frame(untitled)->title, nullptr);
  EXPECT_NE(toasts->Frame(untitled)->body, nullptr);
}

TEST_F(ToastsTest, MoreOptionsPausesTheToastAndAnItemActs) {
  ToastSpec toastSpec = SampleToast(u"more");
  std::vector<std::string> ran;
  toastSpec.moreItems = {{u"Don't show again", [&] { ran.push_back("never"); }},
                         {u"Settings", [&] { ran.push_back("s"); }}};
  uint64_t id = toasts->Show(std::move(toastSpec));
  Button* more = toasts->Frame(id)->moreButton;
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->name(), u"More options");
  // 1 s of display time is left when the menu opens.
  windows->AdvanceTime(5);
  Click(id, more);
  Input::ContextMenu* menu = toasts->MoreMenu(id);
  ASSERT_TRUE(menu && menu->IsOpen());
  EXPECT_TRUE(toasts->IsPaused(id));
  // The pointer leaves the toast, but the open menu alone keeps the pause.
  Window(id)->MoveTo({0, 0});
  EXPECT_TRUE(toasts->IsPaused(id)) << "the open menu keeps it";
  windows->AdvanceTime(30);
  EXPECT_TRUE(toasts->IsShown(id));
  // The menu's window is the last popup opened.
  FakePopupSurface* menuWindow = windows->OpenPopups().back();
  Rect button = more->ScreenBounds();
  // The toast sits against the bottom of the work area, so the menu opens upwards, its bottom on
  // the button's top and its left edge on the button's left edge.
  EXPECT_EQ(menuWindow->ScreenRect().Bottom(), button.y) << "above the button: no room below it";
  EXPECT_EQ(menuWindow->ScreenRect().x, button.x);
  // Closing the menu ends the pause and starts the 2 s rule, even though only 1 s was left before
  // it opened.
  menuWindow->PressOutside({0, 0});
  EXPECT_FALSE(toasts->IsPaused(id));
  windows->AdvanceTime(1.9);
  EXPECT_TRUE(toasts->IsShown(id)) << "2 s after the menu closed";

  Click(id, more);
  // Picks the second item, "Settings". Its action and the closing are only checked after the task
  // queue is drained.
  toasts->MoreMenu(id)->session()->Invoke(0, 1);
  Application::Instance().DrainTasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"s"}));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].second, ToastClosed::Action);
}

TEST_F(ToastsTest, NothingIsShownWithoutWindows) {
  // Window creation fails, so Show returns 0 and no entry is kept.
  windows->failPopups = true;
  EXPECT_EQ(toasts->Show(SampleToast(u"none")), 0u);
  EXPECT_TRUE(toasts->Ids().empty());
}

}  // namespace
}  // namespace Corvan::Widget::Kit
