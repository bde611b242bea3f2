/*
 * Exercises ComboBox through a TestHost and fake platform, window and text services: keyboard
 * stepping and opening, the popup's size and placement, pointer choosing, wheel scrolling,
 * type-ahead, item replacement, focus loss and the editable mode. Each test starts from the
 * fixture: a root stack holding two combo boxes, the first given five items, laid out and focused
 * by keyboard, with every index passed to onSelectionChanged appended to `changes`. The popup is
 * reached through the fake window services' list of open popups, and its panel through
 * combo->popup().
 */
#include "widget/input/combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widget/application.h"
#include "widget/stack.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget::Input {
namespace {

using Testing::FakePopupSurface;
using Testing::ScopedFakePlatformServices;
using Testing::ScopedFakeTextEngine;
using Testing::ScopedFakeWindowServices;
using Testing::TestHost;

// Key code for F4, one of the keys that open a closed list.
constexpr uint32_t kF4 = 115;

// Names the items "Item A", "Item B" and so on by offsetting from 'A', so 20 items run from "Item
// A" to "Item T".
std::vector<std::u16string> Numbered(int count) {
  std::vector<std::u16string> items;
  for (int i = 0; i < count; ++i) items.push_back(u"Item " + std::u16string(1, char16_t(u'A' + i)));
  return items;
}

struct ComboBoxTest : ::testing::Test {
  ComboBoxTest() {
    platform->monitors = {{{0, 0, 1000, 800}, {0, 0, 1000, 760}, 96}};
    // The client area's screen origin; popup screen rectangles below are offset by these 100
    // pixels.
    host.screenOffset = {100, 100};
    root = host.SetRoot(std::make_unique<Stack>(true, 0));
    host.SetClientSize({300, 200});
    combo = root->AddChild(std::make_unique<ComboBox>());
    // A second box after the first in the stack, used as the next focus target for Tab and
    // focus-loss tests.
    after = root->AddChild(std::make_unique<ComboBox>());
    combo->onSelectionChanged = [this](int32_t i) { changes.push_back(i); };
    combo->SetItems({u"Any time", u"Today", u"This week", u"This month", u"Last month"});
    host.Layout();
    // Keyboard focus on the box so PressKey and Type reach it.
    combo->Focus(FocusReason::Keyboard);
  }
  // Runs queued tasks here, while the host and the fakes still exist; members are destroyed only
  // after this body.
  ~ComboBoxTest() override { Application::Instance().DrainTasks(); }

  FakePopupSurface* Popup() {
    auto open = windows->OpenPopups();
    return open.empty() ? nullptr : open.back();
  }
  ComboPopup::Panel* Panel() { return combo->popup().panel(); }
  // Row centre in panel coordinates, then mapped to screen: row 2 is at y = 4 + 2.5 * 32 = 84.
  Point RowCentre(int32_t visibleRow) {
    return Popup()->ScreenOf(Panel(), {50, ComboPopup::kPadding + (float(visibleRow) + 0.5f) * ComboPopup::kRowHeight});
  }
  bool Key(uint32_t key, uint8_t modifiers = 0) { return host.PressKey(key, modifiers); }
  bool Type(char32_t c) { return host.Type(c); }

  ScopedFakeTextEngine engine;
  ScopedFakePlatformServices platform;
  ScopedFakeWindowServices windows;
  TestHost host;
  Stack* root;
  ComboBox* combo;
  ComboBox* after;
  std::vector<int32_t> changes;
};

TEST_F(ComboBoxTest, MeasuresToTheControlHeight) {
  auto box = std::make_unique<ComboBox>();
  // A free box measures 180 by 32; the one in the stack is stretched to the 300-wide client area.
  EXPECT_EQ(box->Measure({INFINITY, INFINITY}), (Size{180, 32}));
  EXPECT_EQ(combo->size(), (Size{300, 32}));
}

TEST_F(ComboBoxTest, ClosedKeysStepThroughTheItems) {
  struct Step {
    uint32_t key;
    int32_t selected;
  };
  // Down from no selection picks 0; Up at 0 and Down at 4 stay put and record no change, which is
  // why `changes` below has seven entries for nine keys.
  for (Step s : {Step{Key::Down, 0},
                 {Key::Down, 1},
                 {Key::Right, 2},
                 {Key::Up, 1},
                 {Key::Left, 0},
                 {Key::Up, 0},
                 {Key::End, 4},
                 {Key::Down, 4},
                 {Key::Home, 0}}) {
    EXPECT_TRUE(Key(s.key));
    EXPECT_EQ(combo->Selected(), s.selected) << "key " << s.key;
  }
  EXPECT_EQ(changes, (std::vector<int32_t>{0, 1, 2, 1, 0, 4, 0}));
  // Ctrl+Down is left unhandled and does not open the list.
  EXPECT_FALSE(Key(Key::Down, Modifier::Ctrl));
  EXPECT_FALSE(combo->IsOpen());
}

TEST_F(ComboBoxTest, OpeningKeysAndTheListsSize) {
  for (auto [key, modifiers] :
       {std::pair<uint32_t, uint8_t>{Key::Down, Modifier::Alt}, {kF4, 0}, {Key::Space, 0}, {Key::Enter, 0}}) {
    EXPECT_TRUE(Key(key, modifiers));
    ASSERT_TRUE(combo->IsOpen()) << "key " << key;
    Key(Key::Escape);
    EXPECT_FALSE(combo->IsOpen());
  }
  combo->SetItems(Numbered(20));
  combo->Open();
  ASSERT_NE(Popup(), nullptr);
  // x 100 is the screen offset plus the box's left edge, y 132 is 100 plus the box height 32,
  // width 300 is the box width, and height 264 is 8 rows * 32 + 2 * 4 padding at one pixel per
  // DIP.
  EXPECT_EQ(Popup()->ScreenRect(), (Rect{100, 132, 300, 264})) << "eight rows below the box";
  EXPECT_EQ(Panel()->visibleRows(), 8);
  combo->Close();
  combo->SetItems({u"Only"});
  combo->Open();
  // One item gives 1 * 32 + 2 * 4 = 40.
  EXPECT_EQ(Popup()->ScreenRect().height, 40);
  EXPECT_EQ(windows->popupsMade, 1) << "the popup is made once and reused";
}

TEST_F(ComboBoxTest, TheOpenListHasTheKeyboard) {
  combo->SetSelected(1);
  changes.clear();
  Key(kF4);
  // Opening highlights the current selection.
  EXPECT_EQ(Panel()->highlight(), 1);
  Key(Key::Down);
  Key(Key::Down);
  EXPECT_EQ(Panel()->highlight(), 3);
  EXPECT_EQ(combo->Selected(), 1) << "moving the highlight selects nothing yet";
  Key(Key::Escape);
  EXPECT_EQ(combo->Selected(), 1);
  Key(kF4);
  Key(Key::End);
  Key(Key::Enter);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->Selected(), 4);
  EXPECT_EQ(changes, (std::vector<int32_t>{4}));
  // Tab chooses and lets focus move on.
  Key(kF4);
  // Reopened with 4 selected, Up highlights 3 and Tab chooses it.
  Key(Key::Up);
  Key(Key::Tab);
  EXPECT_EQ(combo->Selected(), 3);
  EXPECT_EQ(host.Focused(), after);
}

TEST_F(ComboBoxTest, ThePointerOpensChoosesAndAnOutsidePressCloses) {
  Point centre = combo->LocalToWindow({150, 16});
  host.Click(centre);
  ASSERT_TRUE(combo->IsOpen());
  // Hovering a row highlights it without choosing.
  Popup()->MoveTo(RowCentre(2));
  EXPECT_EQ(Panel()->highlight(), 2);
  Popup()->ClickAt(RowCentre(2));
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->Selected(), 2);
  host.Click(centre);
  // An outside press dismisses the list; afterwards Escape goes unhandled because the closed box
  // no longer holds the keyboard.
  Popup()->PressOutside({0, 0});
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_FALSE(Key(Key::Escape)) << "the keyboard went back to the box";
  EXPECT_EQ(combo->Selected(), 2);
}

TEST_F(ComboBoxTest, TheWheelScrollsTheListThreeRowsANotch) {
  combo->SetItems(Numbered(20));
  combo->Open();
  FakePopupSurface* popup = Popup();
  // One notch with a delta of -1 scrolls down lround(3) = 3 rows.
  popup->SendPointer({ScreenPointerEvent::Kind::Wheel, RowCentre(0), PointerButton::None, 0, 1, -1});
  EXPECT_EQ(Panel()->topRow(), 3);
  // A delta of -10 asks for 30 more rows, but the top row is clamped to 20 - 8 = 12.
  popup->SendPointer({ScreenPointerEvent::Kind::Wheel, RowCentre(0), PointerButton::None, 0, 1, -10});
  EXPECT_EQ(Panel()->topRow(), 12);
  // Row 0 on screen is item 12 once scrolled.
  popup->ClickAt(RowCentre(0));
  EXPECT_EQ(combo->Selected(), 12);
}

TEST_F(ComboBoxTest, TypeAheadSelectsAndCycles) {
  // A typed space is consumed without opening the list.
  EXPECT_TRUE(Type(U' ')) << "Space is swallowed";
  EXPECT_FALSE(combo->IsOpen());
  Type(U't');
  EXPECT_EQ(combo->Selected(), 1);
  Type(U'h');
  EXPECT_EQ(combo->Selected(), 2) << "more letters refine the match";
  // Advancing the clock past the type-ahead window so the next letter starts a new search.
  host.now += 2;
  Type(U't');
  EXPECT_EQ(combo->Selected(), 3) << "a new sequence starts after the current item";
  Type(U't');
  EXPECT_EQ(combo->Selected(), 1) << "repeating the letter cycles";
  combo->SetItems({u"\uAC00\uBC29", u"\uB098\uBB34", u"\uB2E4\uB9AC"});
  host.now += 2;
  Type(U'\u3134');
  EXPECT_EQ(combo->Selected(), 1) << "a Korean initial consonant matches its syllables";
  // The open list moves its highlight instead.
  combo->Open();
  host.now += 2;
  Type(U'\u3137');
  EXPECT_EQ(Panel()->highlight(), 2);
  EXPECT_EQ(combo->Selected(), 1);
}

TEST_F(ComboBoxTest, OpensOnNavigationWhenAsked) {
  combo->SetOpensOnNavigation(true);
  Key(Key::Down);
  EXPECT_TRUE(combo->IsOpen());
  Key(Key::Escape);
  // With SetOpensOnNavigation, a typed letter also opens the list, highlighting the match "Last
  // month".
  Type(U'l');
  EXPECT_TRUE(combo->IsOpen());
  EXPECT_EQ(Panel()->highlight(), 4);
}

TEST_F(ComboBoxTest, SettingFewerItemsClearsASelectionBeyondThem) {
  combo->SetSelected(4);
  // 7 is outside the five items, so the selection stays at 4 and no change is recorded.
  combo->SetSelected(7);
  EXPECT_EQ(combo->Selected(), 4) << "an index beyond the items is ignored";
  combo->Open();
  combo->SetItems({u"a", u"b"});
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->Selected(), -1);
  EXPECT_EQ(changes, (std::vector<int32_t>{4, -1}));
  // Two items still contain index 1, so the later SetItems keeps it and reports nothing.
  combo->SetItems({u"a", u"b", u"c"});
  combo->SetSelected(1);
  combo->SetItems({u"x", u"y"});
  EXPECT_EQ(combo->Selected(), 1);
}

TEST_F(ComboBoxTest, LosingFocusClosesTheList) {
  combo->Open();
  after->Focus(FocusReason::Keyboard);
  EXPECT_FALSE(combo->IsOpen());
}

TEST_F(ComboBoxTest, AnEditableBoxHoldsATextBoxAndAButton) {
  // The text box takes the selected item's text, and the box itself stops being focusable.
  combo->SetEditable(true);
  combo->SetSelected(1);
  host.Layout();
  ASSERT_NE(combo->textBox(), nullptr);
  EXPECT_EQ(combo->textBox()->Text(), u"Today");
  // A click on the text goes to the text box; one on the button toggles the list.
  host.Click(combo->LocalToWindow({20, 16}));
  EXPECT_EQ(host.Focused(), combo->textBox());
  EXPECT_FALSE(combo->IsOpen());
  // 10 DIPs from the right edge lies inside the 30-wide drop-down button.
  host.Click(combo->LocalToWindow({combo->size().width - 10, 16}));
  EXPECT_TRUE(combo->IsOpen());
  // Typing continues in the text box while the list is open.
  Key(Key::End);
  host.Type(U'!');
  EXPECT_EQ(combo->textBox()->Text(), u"Today!");
  // Down moves the open list's highlight from 1 to 2 and Enter chooses it, replacing the typed
  // text.
  Key(Key::Down);
  Key(Key::Enter);
  EXPECT_EQ(combo->Selected(), 2);
  EXPECT_EQ(combo->textBox()->Text(), u"This week");
  // Up and Down step through the items; Left and Right stay with the text.
  Key(Key::Down);
  EXPECT_EQ(combo->Selected(), 3);
  Key(Key::Left);
  EXPECT_EQ(combo->Selected(), 3);
  combo->Open();
  // Focus leaving the inner text box also closes the list.
  after->Focus(FocusReason::Keyboard);
  EXPECT_FALSE(combo->IsOpen());
}

}  // namespace
}  // namespace Corvan::Widget::Input
