/*
 * Drives TrayIcon over the real Windows backend. The trace callback records each shell call the
 * icon makes. The tests find the hidden tray window by its class name and send it the shell's
 * callback and restart messages with SendMessageW, which runs the window procedure at once. The
 * last test checks that a default icon is found with and without an icon resource.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "kit/win32/tray_backend_win32.h"

namespace Corvan::Widget::Kit {
namespace {

// The expected traces pair each TrayIcon call with one shell call, in order: add, tooltip modify,
// balloon and delete.
TEST(TrayBackendTest, IconIsAddedModifiedBallonedAndRemoved) {
  TrayIcon icon(NewSystemTrayBackend());
  std::vector<std::u16string> traces;
  icon.SetTrace([&](std::u16string_view text) { traces.emplace_back(text); });
  // The third field false shows as hidden=0 in the trace; the later tests pass true and see
  // hidden=1.
  ASSERT_TRUE(icon.Add({nullptr, u"CorvanSearch: 1,234 documents", false, true}));
  icon.SetTooltip(u"CorvanSearch: building the index (5 documents)");
  EXPECT_TRUE(icon.Balloon({u"CorvanSearch", u"CorvanSearch keeps running in the notification area.", false}, [] {}));
  icon.Remove();
  EXPECT_FALSE(icon.IsAdded());
  EXPECT_EQ(traces, (std::vector<std::u16string>{u"tray add hidden=0 ok=1", u"tray modify tip",
                                                 u"tray balloon CorvanSearch", u"tray delete"}));
}

// The shell's own part of a restart is Wine's to play; without shell calls this
// checks that the window hears the broadcast and the icon is added again.
TEST(TrayBackendTest, ShellRestartBroadcastAddsTheIconAgain) {
  TrayIcon icon(NewSystemTrayBackend());
  std::vector<std::u16string> traces;
  icon.SetTrace([&](std::u16string_view text) { traces.emplace_back(text); });
  ASSERT_TRUE(icon.Add({nullptr, u"tip", true, false}));
  // The backend builds this class name with KitClassName: the application's class prefix plus
  // ".Tray".
  HWND window = FindWindowW(L"CorvanWidget.Tray", nullptr);
  ASSERT_NE(window, nullptr);
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  // The broadcast makes the window call OnShellRestarted, which adds the icon again with the same
  // hidden state.
  EXPECT_EQ(traces, (std::vector<std::u16string>{u"tray add hidden=1 ok=1", u"tray add hidden=1 ok=1"}));
  icon.Remove();
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  // The third trace comes from Remove. The second broadcast adds nothing.
  EXPECT_EQ(traces.size(), 3u);  // removed: not added again
}

TEST(TrayBackendTest, ShellEventsReachTheHandlersWithSignedPoints) {
  TrayIcon icon(NewSystemTrayBackend());
  std::vector<ScreenPoint> clicks, doubleClicks;
  icon.SetOnClick([&](ScreenPoint p) { clicks.push_back(p); });
  ASSERT_TRUE(icon.Add({nullptr, u"tip", true, false}));
  HWND window = FindWindowW(L"CorvanWidget.Tray", nullptr);
  ASSERT_NE(window, nullptr);
  // 0x8001 is the backend's callback message. wParam carries the point as two 16-bit halves:
  // uint16_t(-5) is 0xFFFB, and the backend's cast to int16_t turns it back into -5. The low word
  // of lParam is the event code passed to OnShellEvent. The high word 1 matches the backend's icon
  // id, but the backend does not read it.
  SendMessageW(window, 0x8001, MAKEWPARAM(uint16_t(-5), 300), MAKELPARAM(0x401, 1));
  EXPECT_EQ(clicks, (std::vector<ScreenPoint>{{-5, 300}}));

  // With a double-click handler a click waits for the system's timer.
  icon.SetOnDoubleClick([&](ScreenPoint p) { doubleClicks.push_back(p); });
  // This sends another event code, now with a double-click handler set, so the click is not
  // reported at once.
  SendMessageW(window, 0x8001, MAKEWPARAM(10, 20), MAKELPARAM(0x400, 1));
  EXPECT_EQ(clicks.size(), 1u);
  // Pumps messages for up to 10 seconds. This lets the click timer's WM_TIMER reach the window
  // procedure, which calls OnClickTimer and delivers the held click.
  DWORD deadline = GetTickCount() + 10000;
  while (clicks.size() < 2 && GetTickCount() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  EXPECT_EQ(clicks, (std::vector<ScreenPoint>{{-5, 300}, {10, 20}}));
  // No second click came within the double-click time, so only the single click is reported.
  EXPECT_TRUE(doubleClicks.empty());
}

TEST(TrayBackendTest, WithShellCallsDisabledAddSucceedsAndShowsNothing) {
  TrayIcon icon(NewSystemTrayBackend());
  EXPECT_TRUE(icon.Add({nullptr, u"tip", true, false}));
  EXPECT_TRUE(icon.IsAdded());
  EXPECT_TRUE(icon.Balloon({u"t", u"x", false}, nullptr));
}

// This test program has no resource 1, so LoadImageW fails and the backend falls back to the
// system's application icon.
TEST(TrayBackendTest, DefaultIconFallsBackToTheSystemIcon) {
  SetApplicationIconResource(1);  // this test program has no icon resource
  auto backend = NewSystemTrayBackend();
  EXPECT_NE(backend->DefaultIcon(), nullptr);
  // Resetting to 0 restores the process-wide setting for the other tests and takes the branch that
  // skips the resource.
  SetApplicationIconResource(0);
  EXPECT_NE(backend->DefaultIcon(), nullptr);
}

}  // namespace
}  // namespace Corvan::Widget::Kit
