/*
 * Runs StandardDialog against fake text, platform and window services. The fake window calls
 * onDialog while the dialog is shown; each test inspects or drives the dialog's host there, and
 * the button it ends with decides what ShowModal returns. The cases cover the built frame and its
 * layout, Enter and Escape, initial focus, and a run with no window services.
 */
#include "widget/standard_dialog.h"

#include <gtest/gtest.h>

#include "widget/application.h"
#include "widget/input/combo_box.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget {
namespace {

using Testing::FakeDialogWindow;
using Testing::ScopedFakeTextEngine;
using Testing::ScopedFakeWindowServices;
using Testing::TestHost;

// Installs the three fakes for each test and provides an owner host; members are built in
// declaration order and torn down in reverse.
struct StandardDialogTest : ::testing::Test {
  ScopedFakeTextEngine engine;
  Testing::ScopedFakePlatformServices platform;
  ScopedFakeWindowServices windows;
  TestHost owner;
};

TEST_F(StandardDialogTest, BuildsItsFrameAndEndsWithTheClickedButtonsResult) {
  StandardDialog dialog(400);
  dialog.AddLabel(u"Remove the folder?", true);
  CheckBox* again = dialog.AddCheckBox(u"Ask again", true);
  Label* note = dialog.AddNote(u"Nothing is deleted from the disk.");
  Input::ComboBox* combo = dialog.AddComboBox({u"a", u"b"}, 1, u"Where");
  Button* ok = dialog.AddButton(u"OK", 1, true);
  Button* cancel = dialog.AddButton(u"Cancel", 2, false, true);
  EXPECT_EQ(ok->style(), ButtonStyle::Accent) << "the default button is an accent button";
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(dialog.CancelButton(), cancel);
  EXPECT_EQ(again->checkState(), CheckState::Set);
  EXPECT_EQ(combo->Selected(), 1);
  EXPECT_EQ(combo->name(), u"Where");

  std::u16string shownTitle;
  // The hook records the title the application reports when the dialog's host is shown.
  ScopedApplicationHooks hooks({{}, [&](Host&, const std::u16string& title) { shownTitle = title; }});
  int openWhileShown = -1;
  windows->onDialog = [&](FakeDialogWindow& d) {
    EXPECT_EQ(d.options.title, u"Folders");
    EXPECT_EQ(d.options.clientSize.width, 400);
    EXPECT_EQ(d.DefaultButton(), ok);
    EXPECT_EQ(d.testHost.Focused(), ok);
    openWhileShown = Application::Instance().OpenModalDialogs(&owner);
    // The frame: margins 24/20 around the content and the button row.
    d.testHost.Layout();
    // With a left margin of 24 the content starts at x 24, and with width 400 and a right margin
    // of 24 the last button must end at 376.
    EXPECT_EQ(note->LocalToWindow({0, 0}).x, 24);
    EXPECT_EQ(ok->size().width, 92) << "buttons are at least 92 wide";
    EXPECT_EQ(cancel->LocalToWindow({0, 0}).x + cancel->size().width, 400 - 24) << "buttons end at the right";
    d.testHost.Click(cancel->LocalToWindow({10, 10}));
  };
  // Clicking Cancel, whose result is 2, ends the dialog with 2.
  EXPECT_EQ(dialog.ShowModal(&owner, u"Folders"), 2);
  EXPECT_EQ(shownTitle, u"Folders");
  EXPECT_EQ(openWhileShown, 1);
  EXPECT_EQ(Application::Instance().OpenModalDialogs(&owner), 0);
  EXPECT_EQ(again->checkState(), CheckState::Set) << "the widgets stay readable";
}

TEST_F(StandardDialogTest, EnterClicksTheDefaultAndEscapeTheCancelButton) {
  // Each key gets a fresh dialog and window: Enter must end with the default button's 6, Escape
  // with the cancel button's 7.
  for (uint32_t key : {Key::Enter, Key::Escape}) {
    StandardDialog dialog(300);
    dialog.AddButton(u"Yes", 6, true);
    dialog.AddButton(u"No", 7, false, true);
    windows->onDialog = [&](FakeDialogWindow& d) { d.testHost.PressKey(key); };
    EXPECT_EQ(dialog.ShowModal(&owner, u"Q"), key == Key::Enter ? 6 : 7);
  }
}

TEST_F(StandardDialogTest, AnInitialFocusWinsOverTheDefaultButton) {
  StandardDialog dialog(300);
  CheckBox* box = dialog.AddCheckBox(u"First", false);
  dialog.AddButton(u"OK", 1, true);
  dialog.SetInitialFocus(box);
  Widget* focused = nullptr;
  windows->onDialog = [&](FakeDialogWindow& d) { focused = d.testHost.Focused(); };
  dialog.ShowModal(&owner, u"Q");
  EXPECT_EQ(focused, box);
}

// Without the fixture no fake window services are installed, so ShowModal returns 2 without
// showing anything.
TEST(StandardDialogWithoutWindowsTest, EndsCancelled) {
  StandardDialog dialog(300);
  dialog.AddButton(u"OK", 1, true);
  EXPECT_EQ(dialog.ShowModal(nullptr, u"Q"), 2);
}

}  // namespace
}  // namespace Corvan::Widget
