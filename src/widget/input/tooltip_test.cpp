/*
 * Tests the tooltip presenter on a test host with fake text, platform and window services. The
 * host sits at screen offset (200, 100) on a 1000x800 monitor with a 1000x760 work area, and holds
 * one 100x40 target at its top-left; the presenter is installed last. Shown returns the newest
 * open fake popup and ShownLabel reaches the label inside it. Advance moves the fake window clock
 * and the host clock together, so both the show delay and the popup's hide timer run.
 */
#include "widget/input/tooltip_presenter.h"

#include <gtest/gtest.h>

#include "widget/border.h"
#include "widget/label.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"
#include "widget/testing/probe_widget.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget::Input {
namespace {

using Testing::ProbeWidget;
using Testing::ScopedFakePlatformServices;
using Testing::ScopedFakeTextEngine;
using Testing::ScopedFakeWindowServices;
using Testing::TestHost;

struct TooltipTest : ::testing::Test {
  TooltipTest() {
    platform->monitors = {{{0, 0, 1000, 800}, {0, 0, 1000, 760}, 96}};
    host.screenOffset = {200, 100};
    auto* root = host.SetRoot(std::make_unique<Widget>());
    host.SetClientSize({400, 300});
    target = root->AddChild(std::make_unique<ProbeWidget>("target", Size{100, 40}));
    target->SetHorizontalAlignment(Alignment::Start);
    target->SetVerticalAlignment(Alignment::Start);
    host.Layout();
    InstallTooltipPresenter(host);
  }
  // Returns the newest open popup, or null when none is open; callers assert non-null before
  // calling ShownLabel.
  Testing::FakePopupSurface* Shown() {
    auto open = windows->OpenPopups();
    return open.empty() ? nullptr : open.back();
  }
  // The popup's root is the presenter's border, and the label is its only child.
  const Label* ShownLabel() { return static_cast<const Label*>(Shown()->host().root()->ChildAt(0)); }
  // Both clocks, the window's and the popups', move together.
  void Advance(double seconds) {
    windows->AdvanceTime(seconds);
    host.AdvanceTime(seconds);
  }

  ScopedFakeTextEngine engine;
  ScopedFakePlatformServices platform;
  ScopedFakeWindowServices windows;
  TestHost host;
  ProbeWidget* target;
};

TEST_F(TooltipTest, ShowsBesideThePointerAndHidesAfterItsTime) {
  target->SetTooltip(u"Search only in this folder");
  host.Move({10, 10});
  EXPECT_EQ(Shown(), nullptr);
  Advance(0.5);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(ShownLabel()->text(), u"Search only in this folder");
  Rect rect = Shown()->ScreenRect();
  // x is host offset 200 + pointer 10 + default offset 12 = 222, and y is 100 + 10 + 20 = 130.
  EXPECT_EQ(rect.x, 200 + 10 + 12);
  EXPECT_EQ(rect.y, 100 + 10 + 20);
  // 26 units: 4 s + 1.3 s.
  EXPECT_DOUBLE_EQ(TooltipDisplayTime({}, u"Search only in this folder"), 5.3);
  // After 5.2 s the 5.3 s timer has not yet fired; 0.2 s more passes it.
  Advance(5.2);
  EXPECT_NE(Shown(), nullptr);
  Advance(0.2);
  EXPECT_EQ(Shown(), nullptr);
  // 1000 units would give 4 + 50 = 54 s, so the result is held at 30.
  EXPECT_DOUBLE_EQ(TooltipDisplayTime({}, std::u16string(1000, u'x')), 30);
}

TEST_F(TooltipTest, ALongTextWrapsAtTheMaximumWidthAndAKeyHidesIt) {
  std::u16string words;
  for (int i = 0; i < 40; ++i) words += u"wwww ";
  target->SetTooltip(words);
  host.Move({10, 10});
  Advance(0.5);
  ASSERT_NE(Shown(), nullptr);
  // 340 is maxWidth 320 plus 10 + 10 of padding. Forty copies of "wwww " cannot fit on one line,
  // so the popup is nearly that wide and spans several lines.
  EXPECT_LE(Shown()->ScreenRect().width, 320 + 20);
  EXPECT_GE(Shown()->ScreenRect().width, 300);
  EXPECT_GT(Shown()->ScreenRect().height, 2 * 16.8f);
  // The test expects a key press to close the tooltip at once.
  host.PressKey(Key::Down);
  EXPECT_EQ(Shown(), nullptr);
}

TEST_F(TooltipTest, NearTheBottomItGoesAboveThePointer) {
  // At window y 700 the pointer lands at screen y 730, 30 pixels above the 760 work-area edge.
  // That is too little room for the popup below, so its bottom edge meets the pointer's y.
  host.screenOffset = {200, 700};
  target->SetTooltip(u"tip");
  host.Move({10, 30});
  Advance(0.5);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->ScreenRect().Bottom(), 700 + 30);
}

}  // namespace
}  // namespace Corvan::Widget::Input
