/*
 * Checks PlacePopup against worked cases, then drives ContextMenu sessions end to end through fake
 * text, platform and window services. The fixture gives one 1000 by 800 monitor whose work area
 * stops at 760, and a TestHost owner whose key presses reach an open menu. Posted tasks run only
 * when Drain is called, so tests can check that actions and window destruction wait for one; the
 * destructor closes the menu and drains so no popup outlives a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widget/application.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_panel.h"
#include "widget/input/place_popup.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget::Input {
namespace {

using Testing::CanvasOp;
using Testing::FakePopupSurface;
using Testing::ScopedFakePlatformServices;
using Testing::ScopedFakeTextEngine;
using Testing::ScopedFakeWindowServices;
using Testing::TestHost;

// The same code the session treats as F10.
constexpr uint32_t kF10 = 121;

// ---- PlacePopup ----

TEST(PlacePopupTest, FlipsAtTheWorkAreaEdgesAndStaysOnIt) {
  // The work area ends at 760, 40 above the monitor's bottom, so vertical flips happen at 760, not
  // 800.
  MonitorInfo monitor = {{0, 0, 1000, 800}, {0, 0, 1000, 760}, 96};
  struct Case {
    const char* what;
    Rect anchor;
    Size size;
    bool sideways;
    Point expected;
  };
  // Worked numbers: 730 + 300 passes 760, so 700 - 300 = 400; 230 + 700 passes 760 and 200 - 700
  // is negative, so 760 - 700 = 60; 900 + 200 passes 1000, so 800; sideways 100 + 160 = 260; 860 +
  // 180 passes 1000, so 700 - 180 = 520; 700 + 200 passes 760, so 560.
  const Case cases[] = {
      {"below", {100, 100, 80, 30}, {200, 300}, false, {100, 130}},
      {"above when no room below", {100, 700, 80, 30}, {200, 300}, false, {100, 400}},
      {"limited when no room above either", {100, 200, 80, 30}, {200, 700}, false, {100, 60}},
      {"pulled left from the right edge", {900, 100, 0, 0}, {200, 100}, false, {800, 100}},
      {"sideways to the right", {100, 100, 160, 32}, {180, 200}, true, {260, 100}},
      {"sideways to the left when no room", {700, 100, 160, 32}, {180, 200}, true, {520, 100}},
      {"sideways pulled up from the bottom", {100, 700, 160, 32}, {180, 200}, true, {260, 560}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePopup(c.anchor, c.size, c.sideways, monitor), c.expected) << c.what;
  }
  // With no monitor nothing is limited: below the anchor at 730, or sideways at its right edge,
  // 180.
  EXPECT_EQ(PlacePopup({100, 700, 80, 30}, {200, 300}, false, std::nullopt), (Point{100, 730}));
  EXPECT_EQ(PlacePopup({100, 700, 80, 30}, {200, 300}, true, std::nullopt), (Point{180, 700}));
}

// ---- Menus ----

struct MenuTest : ::testing::Test {
  MenuTest() {
    // One monitor and its work area, as in the placement cases.
    platform->monitors = {{{0, 0, 1000, 800}, {0, 0, 1000, 760}, 96}};
    owner.SetRoot(std::make_unique<Widget>());
  }
  ~MenuTest() override {
    // Closing and draining destroys the hidden windows before the fakes go away.
    menu.Close();
    Drain();
  }
  static void Drain() { Application::Instance().DrainTasks(); }

  MenuItem Command(std::u16string text, std::string note) {
    // Each action appends its note, so a test sees which action ran and when.
    return MenuItem::Command(std::move(text), 0, [this, note] { journal.push_back(note); });
  }
  FakePopupSurface* Level(size_t i) {
    // Past the open popups this gives nullptr.
    auto open = windows->OpenPopups();
    return i < open.size() ? open[i] : nullptr;
  }
  size_t OpenLevels() { return windows->OpenPopups().size(); }
  // The popup's root is the MenuPanel that OpenLevel set.
  MenuPanel* Panel(size_t i) { return static_cast<MenuPanel*>(Level(i)->host().root()); }
  // The screen centre of a row of level `i`.
  Point RowCentre(size_t i, int32_t row) {
    Rect r = Panel(i)->RowRect(row);
    // RowRect is in the panel's local DIPs; the fake maps its centre to the screen coordinates
    // pointer events use.
    return Level(i)->ScreenOf(Panel(i), {r.x + r.width / 2, r.y + r.height / 2});
  }
  // Goes through the owner, where the open menu's key handlers are registered.
  void Key(uint32_t key, uint8_t modifiers = 0) { owner.PressKey(key, modifiers); }

  ScopedFakeTextEngine engine;
  ScopedFakePlatformServices platform;
  ScopedFakeWindowServices windows;
  TestHost owner;
  std::vector<std::string> journal;
  ContextMenu menu;
};

TEST_F(MenuTest, PanelRowsAndWidthFollowTheirItems) {
  // The fake engine gives 7 DIPs per narrow character at 14 DIPs.
  menu.items = {Command(u"&Open", "open"), MenuItem::Separator(), Command(u"Copy", "copy")};
  // Rows start at 4: 4 + 32 = 36, 36 + 9 = 45, and 45 + 32 plus 4 at the bottom gives 81; the text
  // is narrower than the 160 minimum.
  ASSERT_TRUE(menu.ShowAt(&owner, 50, 60, false));
  MenuPanel* panel = Panel(0);
  EXPECT_EQ(panel->RowRect(0), (Rect{0, 4, 160, 32}));
  EXPECT_EQ(panel->RowRect(1), (Rect{0, 36, 160, 9}));
  EXPECT_EQ(panel->RowRect(2), (Rect{0, 45, 160, 32}));
  EXPECT_EQ(panel->PanelSize(), (Size{160, 81}));
  // The screen rect repeats the DIP numbers at the requested point, so this popup's scale is 1.
  EXPECT_EQ(Level(0)->ScreenRect(), (Rect{50, 60, 160, 81}));

  // A shortcut adds its width and 32: 9 * 7 + 40 + 6 * 7 + 32 + 16.
  menu.items[2].text = u"Copy path";
  menu.items[2].shortcut = u"Ctrl+C";
  ASSERT_TRUE(menu.ShowAt(&owner, 50, 60, false));
  EXPECT_EQ(Panel(0)->PanelSize().width, 193);

  // Wide texts and a submenu widen it: text + 40 + shortcut + 32 + 32.
  menu.items = {Command(std::u16string(30, u'x'), "wide"), MenuItem::Submenu(u"More", {Command(u"a", "a")})};
  menu.items[0].shortcut = u"Ctrl+Shift+W";
  ASSERT_TRUE(menu.ShowAt(&owner, 50, 60, false));
  EXPECT_EQ(Panel(0)->PanelSize().width, 30 * 7 + 40 + 12 * 7 + 32 + 32);

  menu.items.clear();
  ASSERT_TRUE(menu.ShowAt(&owner, 50, 60, false));
  // With no rows only the top and bottom 4 and the minimum width remain.
  EXPECT_EQ(Panel(0)->PanelSize(), (Size{160, 8}));
}

TEST_F(MenuTest, PanelPaintsMarksAccessKeysAndTheHotRow) {
  menu.items = {Command(u"&Plain", "p"), MenuItem::Separator(), Command(u"Checked", "c"), Command(u"Radio", "r"),
                MenuItem::Submenu(u"More", {Command(u"a", "a")})};
  menu.items[2].kind = MenuItemKind::Check;
  menu.items[2].checked = true;
  menu.items[3].kind = MenuItemKind::Radio;
  menu.items[3].checked = true;
  menu.items[0].id = 0xE8C8;  // a glyph id draws its icon
  menu.ShowAt(&owner, 0, 0, true);
  Testing::RecordingCanvas canvas = Level(0)->testHost.Frame();
  std::vector<char32_t> icons;
  for (const auto& call : canvas.CallsOf(CanvasOp::DrawIcon)) icons.push_back(call.codePoint);
  // Three icons are drawn, the item's own glyph id first.
  EXPECT_EQ(icons, (std::vector<char32_t>{0xE8C8, 0xE73E, 0xE76C}));
  auto dots = canvas.CallsOf(CanvasOp::FillEllipse);
  ASSERT_EQ(dots.size(), 1u);
  // The only dot is the checked radio on row 3, at its vertical centre: top 77 plus half of 32.
  EXPECT_EQ(dots[0].from, (Point{22, 4 + 32 + 9 + 32 + 16}));
  // Opened by keyboard: the first row is hot.
  auto fills = canvas.CallsOf(CanvasOp::FillRoundedRect);
  ASSERT_FALSE(fills.empty());
  // 4 is the first row's top, so the first rounded fill is the highlight of row 0.
  EXPECT_EQ(fills[0].rect.y, 4);
  auto texts = canvas.CallsOf(CanvasOp::DrawTextLayout);
  ASSERT_GE(texts.size(), 1u);
  // Row 0's text is drawn without its & marker.
  EXPECT_EQ(texts[0].text, u"Plain");
}

TEST_F(MenuTest, OpenedByKeyboardTheFirstEnabledItemIsHotByMouseNone) {
  menu.items = {MenuItem::Separator(), Command(u"Off", "off"), Command(u"On", "on")};
  menu.items[1].enabled = false;
  menu.ShowAt(&owner, 10, 10, true);
  // The separator and the disabled row are skipped.
  EXPECT_EQ(Panel(0)->hot(), 2);
  menu.ShowAt(&owner, 10, 10, false);
  // Reopening replaces the first session; opened by the pointer, nothing is hot.
  EXPECT_EQ(OpenLevels(), 1u);
  EXPECT_EQ(Panel(0)->hot(), -1);
}

TEST_F(MenuTest, ArrowsWrapOverSelectableItemsAndEnterInvokesAfterClosing) {
  menu.items = {Command(u"One", "one"), MenuItem::Separator(), Command(u"Two", "two"), Command(u"Three", "three")};
  menu.items[3].enabled = false;
  std::vector<std::u16string> invoked;
  menu.onInvoke = [&](const MenuItem& item) { invoked.push_back(item.text); };
  menu.ShowAt(&owner, 10, 10, false);
  struct Step {
    uint32_t key;
    int32_t hot;
  };
  // Down from nothing hot gives 0, then skips the separator to 2, then skips disabled row 3 and
  // wraps to 0; Up from 0 wraps past 3 to 2; Home and End give the first and last selectable rows.
  for (Step s : {Step{Key::Down, 0}, {Key::Down, 2}, {Key::Down, 0}, {Key::Up, 2}, {Key::Home, 0}, {Key::End, 2}}) {
    Key(s.key);
    EXPECT_EQ(Panel(0)->hot(), s.hot) << "key " << s.key;
  }
  // Characters and other keys do not reach the owner's tree while the menu is open.
  EXPECT_TRUE(owner.Type(U'x'));
  // Keys with no menu meaning are consumed too.
  EXPECT_TRUE(owner.PressKey(Key::Delete));
  Key(Key::Enter);
  // Enter closes every level at once, before the action runs.
  EXPECT_EQ(OpenLevels(), 0u);
  EXPECT_TRUE(journal.empty()) << "the action waits for a posted task";
  Drain();
  EXPECT_EQ(journal, (std::vector<std::string>{"two"}));
  EXPECT_EQ(invoked, (std::vector<std::u16string>{u"Two"}));
  // After Retire the registration is gone and the owner's plain root does not handle the
  // character.
  EXPECT_FALSE(owner.Type(U'x')) << "the keyboard is back with the owner";
}

TEST_F(MenuTest, AccessKeysInvokeASingleMatchAndCycleASharedOne) {
  menu.items = {Command(u"&Save", "save"), Command(u"&Copy", "copy"), Command(u"&Close", "close")};
  menu.ShowAt(&owner, 10, 10, true);
  // Opened by keyboard, row 0 is hot; C matches rows 1 and 2, so it moves to the first after the
  // hot row and wraps from 2 back to 1, invoking nothing.
  Key('C');
  EXPECT_EQ(Panel(0)->hot(), 1);
  Key('C');
  EXPECT_EQ(Panel(0)->hot(), 2);
  Key('C');
  EXPECT_EQ(Panel(0)->hot(), 1);
  EXPECT_TRUE(journal.empty());
  Key('C', Modifier::Ctrl);
  EXPECT_EQ(Panel(0)->hot(), 1) << "with Ctrl letters are no access keys";
  // S has a single match, so it invokes at once.
  Key('S');
  Drain();
  EXPECT_EQ(journal, (std::vector<std::string>{"save"}));
}

TEST_F(MenuTest, NestedSubmenusOpenByKeysAndEscapeOrLeftCloseOneLevel) {
  MenuItem deep = MenuItem::Submenu(u"&Deep", {Command(u"&Bottom", "bottom")});
  menu.items = {Command(u"&First", "first"),
                MenuItem::Submenu(u"&Sort by", {Command(u"&Name", "name"), std::move(deep)})};
  std::vector<int32_t> navigation;
  menu.onNavigate = [&](int32_t d) { navigation.push_back(d); };
  menu.ShowAt(&owner, 10, 10, true);
  Key(Key::Right);
  EXPECT_EQ(navigation, (std::vector<int32_t>{1})) << "Right on a command at the top level moves a menu bar";
  // S matches only the submenu, which opens with its first row hot.
  Key('S');
  ASSERT_EQ(OpenLevels(), 2u);
  EXPECT_EQ(Panel(1)->hot(), 0) << "opened by keyboard: its first item is hot";
  EXPECT_EQ(Level(1)->ScreenRect().x, Level(0)->ScreenRect().Right()) << "submenus open to the side";
  Key(Key::Down);
  // Down reaches Deep, and Right opens the third level.
  Key(Key::Right);
  ASSERT_EQ(OpenLevels(), 3u);
  // Escape and Left each close only the deepest level.
  Key(Key::Escape);
  EXPECT_EQ(OpenLevels(), 2u);
  Key(Key::Left);
  EXPECT_EQ(OpenLevels(), 1u);
  EXPECT_EQ(Panel(0)->hot(), 1) << "the parent item stays hot";
  // Left at the first level goes to onNavigate instead.
  Key(Key::Left);
  EXPECT_EQ(navigation, (std::vector<int32_t>{1, -1}));
  Key(Key::Enter);
  ASSERT_EQ(OpenLevels(), 2u) << "Enter on a submenu opens it";
  Key('D');
  ASSERT_EQ(OpenLevels(), 3u) << "an access key opens a submenu";
  // B invokes from the third level, closing all three.
  Key('B');
  EXPECT_EQ(OpenLevels(), 0u);
  Drain();
  EXPECT_EQ(journal, (std::vector<std::string>{"bottom"}));
}

TEST_F(MenuTest, EscapeTabAltAndF10CloseTheMenuShiftAndCtrlAreLeftAlone) {
  menu.items = {Command(u"One", "one")};
  // Each key is tried on a freshly opened menu.
  for (uint32_t key : {uint32_t(Key::Escape), uint32_t(Key::Tab), uint32_t(Key::Alt), kF10}) {
    menu.ShowAt(&owner, 10, 10, true);
    // 16 and 17, the session's Shift and Ctrl codes, are left unhandled and keep the menu open.
    EXPECT_FALSE(owner.PressKey(16));
    EXPECT_FALSE(owner.PressKey(17));
    EXPECT_TRUE(menu.IsOpen());
    Key(key);
    // Escape here is at the first level, so it also closes everything.
    EXPECT_FALSE(menu.IsOpen()) << "key " << key;
  }
  Drain();
  EXPECT_TRUE(journal.empty());
}

TEST_F(MenuTest, ThePointerMakesRowsHotAndAReleaseInvokes) {
  menu.items = {Command(u"One", "one"), MenuItem::Separator(), Command(u"Two", "two"), Command(u"Off", "off")};
  menu.items[3].enabled = false;
  menu.ShowAt(&owner, 100, 100, false);
  FakePopupSurface* first = Level(0);
  first->MoveTo(RowCentre(0, 2));
  EXPECT_EQ(Panel(0)->hot(), 2);
  first->MoveTo(RowCentre(0, 1));
  EXPECT_EQ(Panel(0)->hot(), -1) << "separators are never hot";
  // A press and release over disabled row 3: no hot row and nothing chosen.
  first->ClickAt(RowCentre(0, 3));
  EXPECT_EQ(Panel(0)->hot(), -1) << "nor are disabled items";
  EXPECT_TRUE(menu.IsOpen());
  first->ReleaseAt(RowCentre(0, 0), PointerButton::Right);
  EXPECT_TRUE(menu.IsOpen()) << "only the left button chooses";
  // A left release over row 0 invokes and closes the menu; the action waits for Drain.
  first->ClickAt(RowCentre(0, 0));
  EXPECT_FALSE(menu.IsOpen());
  Drain();
  EXPECT_EQ(journal, (std::vector<std::string>{"one"}));
}

TEST_F(MenuTest, AnOutsidePressOrALostCaptureClosesWithoutInvoking) {
  menu.items = {Command(u"One", "one")};
  menu.ShowAt(&owner, 100, 100, false);
  // (10, 10) is outside the popup at (100, 100), so the press retires the menu.
  Level(0)->PressAt({10, 10});
  EXPECT_FALSE(menu.IsOpen());
  menu.ShowAt(&owner, 100, 100, false);
  Level(0)->LoseCapture();
  EXPECT_FALSE(menu.IsOpen());
  Drain();
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(windows->popups().empty()) << "closed levels are destroyed by a posted task";
}

TEST_F(MenuTest, RestingOnASubmenuOpensItAfterTheHoverDelayOnTheSideWithRoom) {
  menu.items = {Command(u"One", "one"), MenuItem::Submenu(u"More", {Command(u"Inner", "inner")})};
  for (float x : {100.0f, 900.0f}) {
    menu.ShowAt(&owner, x, 100, false);
    Level(0)->MoveTo(RowCentre(0, 1));
    // The default hover delay is 0.35: 0.34 is just short, and 0.36 in total passes it.
    windows->AdvanceTime(0.34);
    EXPECT_EQ(OpenLevels(), 1u);
    windows->AdvanceTime(0.02);
    ASSERT_EQ(OpenLevels(), 2u);
    Rect parent = Level(0)->ScreenRect();
    Rect child = Level(1)->ScreenRect();
    // At x 900 there is no room right of the first level, so the submenu flips to its left.
    if (x < 500) {
      EXPECT_EQ(child.x, parent.Right());
    } else {
      EXPECT_EQ(child.Right(), parent.x) << "no room on the right";
    }
    // The submenu's top lines up with row 1's top, 36 below the parent's at scale 1.
    EXPECT_EQ(child.y, parent.y + Panel(0)->RowRect(1).y);
    // Opened by the pointer, the submenu has no hot row.
    EXPECT_EQ(Panel(1)->hot(), -1);
    // Moving to another row of the first level closes the submenu.
    Level(0)->MoveTo(RowCentre(0, 0));
    EXPECT_EQ(OpenLevels(), 1u);
  }
  // Leaving the submenu row before the delay cancels the opening.
  Level(0)->MoveTo(RowCentre(0, 1));
  windows->AdvanceTime(0.2);
  Level(0)->MoveTo(RowCentre(0, 0));
  // The timer was cancelled when row 0 became hot, so nothing opens after it.
  windows->AdvanceTime(0.5);
  EXPECT_EQ(OpenLevels(), 1u);
}

TEST_F(MenuTest, AMenuAnchoredAtTheBottomOpensAbove) {
  menu.items = {Command(u"One", "one"), Command(u"Two", "two")};
  menu.ShowBelow(&owner, {300, 740, 100, 20}, false);
  Rect r = Level(0)->ScreenRect();
  // The anchor ends at the work area's bottom, 760, so the menu sits above it with its bottom at
  // the anchor's top.
  EXPECT_EQ(r.Bottom(), 740);
}

TEST_F(MenuTest, CheckAndRadioItemsChangeWhenChosen) {
  menu.items = {Command(u"Wrap", "wrap"), Command(u"A", "a"), Command(u"B", "b"), Command(u"Other", "o")};
  menu.items[0].kind = MenuItemKind::Check;
  for (int i = 1; i <= 3; ++i) {
    menu.items[i].kind = MenuItemKind::Radio;
    menu.items[i].radioGroup = i == 3 ? 2 : 1;
  }
  menu.items[1].checked = menu.items[3].checked = true;
  std::vector<bool> checkedSeen;
  menu.onInvoke = [&](const MenuItem& item) { checkedSeen.push_back(item.checked); };
  menu.ShowAt(&owner, 10, 10, true);
  // Opened by keyboard, Enter toggles the check item on row 0.
  Key(Key::Enter);
  menu.ShowAt(&owner, 10, 10, true);
  Key(Key::Down);
  Key(Key::Down);
  // Two Downs from row 0 reach B; choosing it clears A in group 1 but not Other in group 2.
  Key(Key::Enter);
  Drain();
  // onInvoke sees both items already checked.
  EXPECT_EQ(checkedSeen, (std::vector<bool>{true, true}));
  EXPECT_TRUE(menu.items[0].checked);
  EXPECT_FALSE(menu.items[1].checked);
  EXPECT_TRUE(menu.items[2].checked);
  EXPECT_TRUE(menu.items[3].checked) << "another group keeps its choice";
}

TEST_F(MenuTest, AnActionThatReopensTheMenuFindsItClosed) {
  menu.items = {Command(u"Again", "again")};
  bool wasOpen = true;
  menu.items[0].action = [&] {
    // Records whether any level was still open when the action ran.
    wasOpen = menu.IsOpen() || !windows->OpenPopups().empty();
    menu.ShowAt(&owner, 20, 20, false);
  };
  menu.ShowAt(&owner, 10, 10, true);
  Key(Key::Enter);
  Drain();
  EXPECT_FALSE(wasOpen);
  EXPECT_TRUE(menu.IsOpen());
}

TEST_F(MenuTest, NothingOpensWithoutWindowServices) {
  menu.items = {Command(u"One", "one")};
  // Every popup request fails, so Open returns false before registering keys.
  windows->failPopups = true;
  EXPECT_FALSE(menu.ShowAt(&owner, 10, 10, true));
  EXPECT_FALSE(owner.Type(U'x')) << "no keyboard registration is left behind";
}

}  // namespace
}  // namespace Corvan::Widget::Input
