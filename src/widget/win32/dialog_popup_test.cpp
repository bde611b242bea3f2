// Modal dialogs and popups in real windows.
#include <windows.h>
#include <gtest/gtest.h>

#include "widget/application.h"
#include "widget/button.h"
#include "widget/platform_services.h"
#include "widget/stack.h"
#include "widget/testing/probe_widget.h"
#include "widget/win32/dialog.h"
#include "widget/win32/popup.h"
#include "widget/win32/test_support.h"

namespace Corvan::Widget {
namespace {

using Testing::Journal;
using Testing::ProbeWidget;

// Sets up a shown 400 by 300 owner and a dialog that is configured but not created, so each
// ShowModal creates it on first use. Its root is a stack with an OK button whose result is 1 and
// which is also the default button.
struct ModalTest : ::testing::Test {
  void SetUp() override {
    owner.SetRoot(std::make_unique<ProbeWidget>("owner"));
    WindowOptions options;
    options.title = u"owner";
    options.clientSize = {400, 300};
    ASSERT_TRUE(owner.Create(options));
    owner.Show();
    WindowOptions dialogOptions;
    dialogOptions.title = u"question";
    dialogOptions.clientSize = {300, 100};
    dialog.SetOptions(dialogOptions);
    auto root = std::make_unique<Stack>();
    ok = root->AddChild(std::make_unique<Button>(u"OK"));
    ok->SetResult(1);
    dialog.SetRoot(std::move(root));
    dialog.SetDefaultButton(ok);
  }
  // While the dialog runs: `during` sees the state, then acts.
  int32_t Run(std::function<void()> during) {
    // The posted task runs only once the dialog's nested loop processes messages, so it records
    // the owner's state while the dialog is open and only then ends it.
    Application::Instance().Post([this, during] {
      ownerEnabledDuring = IsWindowEnabled(owner.handle());
      openDuring = Application::Instance().OpenModalDialogs(&owner);
      during();
    });
    return dialog.ShowModal(&owner);
  }

  Window owner;
  Dialog dialog;
  Button* ok = nullptr;
  bool ownerEnabledDuring = true;
  int openDuring = 0;
};

TEST_F(ModalTest, ResultsWithTheOwnerDisabledMeanwhile) {
  std::u16string shownTitle;
  // The second hook receives the shown dialog's title.
  ScopedApplicationHooks hooks({{}, [&](Host&, const std::u16string& title) { shownTitle = title; }});
  // The dialog is ended with 6, which is also what ShowModal must return.
  EXPECT_EQ(Run([this] { dialog.EndModal(6); }), 6);
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_EQ(openDuring, 1);
  EXPECT_EQ(shownTitle, u"question");
  // After the run the owner is enabled again, no longer counts an open dialog, and the dialog is
  // hidden but not destroyed.
  EXPECT_TRUE(IsWindowEnabled(owner.handle()));
  EXPECT_EQ(Application::Instance().OpenModalDialogs(&owner), 0);
  EXPECT_FALSE(IsWindowVisible(dialog.handle()));

  // Enter clicks the default button; Escape without a cancel button ends with 2;
  // so does closing the window.
  EXPECT_EQ(Run([this] { SendMessageW(dialog.handle(), WM_KEYDOWN, VK_RETURN, 1); }), 1);
  // No cancel button is set, so Escape ends the dialog with 2 directly.
  EXPECT_EQ(Run([this] { SendMessageW(dialog.handle(), WM_KEYDOWN, VK_ESCAPE, 1); }), 2);
  // WM_CLOSE reaches OnCloseAllowed, which ends the loop with 2.
  EXPECT_EQ(Run([this] { SendMessageW(dialog.handle(), WM_CLOSE, 0, 0); }), 2);
  // The next run reuses this created window without calling Create again.
  EXPECT_TRUE(dialog.IsCreated());  // closing ended the loop, not the window

  // The owner goes away with the dialog open: the loop ends, nothing waits forever.
  EXPECT_EQ(Run([this] { owner.Destroy(); }), 2);
  EXPECT_FALSE(dialog.IsCreated());
}

TEST_F(ModalTest, QuitEndsTheModalLoopAndThenTheMainLoop) {
  int32_t result = -1;
  Application& app = Application::Instance();
  // The dialog runs inside the main loop; Quit(5) first ends the nested loop with 2, then the main
  // loop returns 5.
  app.Post([&] { result = Run([&app] { app.Quit(5); }); });
  EXPECT_EQ(app.Run(), 5);
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(IsWindowEnabled(owner.handle()));
  Testing::ClearPendingQuit(app);  // the next test starts without a pending quit
}

struct PopupTest : ::testing::Test {
  // Owns a visible 400 by 300 window and a 120 by 80 popup owned by it, whose root probe journals
  // the events it gets. The owner is brought to the foreground so the test can check that opening
  // the popup does not take the foreground from it.
  void SetUp() override {
    WindowOptions options;
    options.title = u"popup owner";
    options.clientSize = {400, 300};
    ASSERT_TRUE(owner.Create(options));
    owner.Show();
    SetForegroundWindow(owner.handle());
    auto root = std::make_unique<ProbeWidget>("list", Size{}, &journal);
    list = root.get();
    // Returning true marks presses as handled by the list.
    list->onPointerDown = [](ProbeWidget&, const PointerEvent&) { return true; };
    popup.SetRoot(std::move(root));
    WindowOptions popupOptions;
    popupOptions.owner = reinterpret_cast<uintptr_t>(owner.handle());
    popupOptions.clientSize = {120, 80};
    popup.SetOptions(popupOptions);
    // Records the close result; it stays -1 while the popup has not closed.
    popup.SetOnClosed([this](int32_t result) { closedWith = result; });
  }

  Window owner;
  Popup popup;
  ProbeWidget* list = nullptr;
  Journal journal;
  int32_t closedWith = -1;
};

TEST_F(PopupTest, NeverTakesTheForegroundAndClosesOnAnOutsideClick) {
  HWND foreground = GetForegroundWindow();
  // Opening must show the popup and take the mouse capture without changing the foreground window.
  ASSERT_TRUE(popup.Open({100, 100, 120, 80}));
  EXPECT_TRUE(IsWindowVisible(popup.handle()));
  EXPECT_EQ(GetForegroundWindow(), foreground);
  EXPECT_EQ(GetCapture(), popup.handle());
  // A click on the popup is answered with MA_NOACTIVATE, so it does not activate the popup.
  EXPECT_EQ(SendMessageW(popup.handle(), WM_MOUSEACTIVATE, WPARAM(owner.handle()), 0), MA_NOACTIVATE);

  SendMessageW(popup.handle(), WM_LBUTTONDOWN, MK_LBUTTON, Testing::PixelParam(20, 20));  // inside: delivered
  SendMessageW(popup.handle(), WM_LBUTTONUP, 0, Testing::PixelParam(20, 20));
  // The press and the release inside are each journaled once.
  EXPECT_EQ(journal.size(), 2u);
  EXPECT_TRUE(popup.open());
  EXPECT_EQ(GetCapture(), popup.handle());  // the press did not end the dismiss capture

  journal.clear();
  // The press lies left of the popup's client area; the capture routes it to the popup, which
  // closes with 0 instead of delivering it.
  SendMessageW(popup.handle(), WM_LBUTTONDOWN, MK_LBUTTON, Testing::PixelParam(-30, 10));  // outside
  EXPECT_FALSE(popup.open());
  EXPECT_FALSE(IsWindowVisible(popup.handle()));
  EXPECT_EQ(closedWith, 0);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(GetForegroundWindow(), foreground);
}

TEST_F(PopupTest, LosingTheCaptureToAnotherWindowCloses) {
  ASSERT_TRUE(popup.Open({100, 100, 120, 80}));
  // Another window taking the capture is enough to close the popup; the capture is then released
  // so later tests start without it.
  SetCapture(owner.handle());
  EXPECT_FALSE(popup.open());
  ReleaseCapture();
}

TEST(Clipboard, TextRoundTrip) {
  // The text mixes Hangul with ASCII so the round trip must keep non-ASCII UTF-16 characters
  // intact.
  ASSERT_TRUE(PlatformServices().SetClipboardText(u"클립보드 clipboard"));
  EXPECT_EQ(PlatformServices().ClipboardText(), u"클립보드 clipboard");
}

}  // namespace
}  // namespace Corvan::Widget
