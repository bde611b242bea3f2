// The input controls in real windows: menus, the combo list, message dialogs,
// toasts and the clipboard, driven by window messages and by real mouse input.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "kit/message_dialogs.h"
#include "kit/toasts.h"
#include "widget/application.h"
#include "widget/button.h"
#include "widget/input/combo_box.h"
#include "widget/input/context_menu.h"
#include "widget/input/text_box.h"
#include "widget/stack.h"
#include "widget/win32/window.h"

namespace Corvan::Widget {
namespace {

using Input::ComboBox;
using Input::ContextMenu;
using Input::MenuItem;
using Input::TextBox;

// Popups, dialogs and toasts are reached through their Host; only a Host that is a Window has a
// native handle, and any other kind yields nullptr.
HWND HandleOf(Host& host) {
  auto* window = dynamic_cast<Window*>(&host);
  return window ? window->handle() : nullptr;
}

// Dispatches messages until `done` holds or `limit` passed.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
  // The deadline is taken once from the steady clock, so the whole wait is bounded by `limit`
  // however many rounds run.
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    MSG msg;
    // The whole queue is drained each round, because menu, popup and dialog state only changes as
    // their messages are dispatched; TranslateMessage turns key downs into WM_CHAR.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Re-checked after draining, so a condition met by the last batch still counts as success even
    // when the deadline has just passed.
    if (done()) break;
    if (std::chrono::steady_clock::now() > end) return false;
    // Gives injected input and posted work time to arrive without spinning the CPU.
    Sleep(5);
  }
  return true;
}

// Lets what is queued (paints, posted tasks, the messages they cause) happen.
void Pump() {
  // The condition never holds, so this always runs for the full 100 ms and its false result is
  // ignored.
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
}

// A left click of the real mouse at a screen point.
void ClickAt(Point screen) {
  // The cursor is placed first because the down and up events below carry no coordinates; they act
  // wherever the cursor already is.
  SetCursorPos(int(screen.x), int(screen.y));
  INPUT input[2] = {};
  input[0].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].type = INPUT_MOUSE;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // Sent in one SendInput call so the press and release are queued back to back, not split by
  // other input.
  SendInput(2, input, sizeof(INPUT));
}

// A zero-length relative move after SetCursorPos makes the window under the new point receive a
// mouse move, which is what sets hover (hot) state.
void MoveTo(Point screen) {
  SetCursorPos(int(screen.x), int(screen.y));
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof(INPUT));
}

// Centre of a rectangle in its own units, e.g. {100, 50, 40, 20} gives (120, 60).
Point Centre(Rect r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Each test gets a fresh window placed at screen (60, 60) with a 420 x 320 client area, so popups
// open at predictable screen points. It holds two text boxes and a combo box with four items
// (indices 0 to 3).
struct ControlsTest : ::testing::Test {
  void SetUp() override {
    auto root = std::make_unique<Stack>(true, 8);
    root->SetMargin(Thickness::Uniform(16));
    box = root->AddChild(std::make_unique<TextBox>());
    other = root->AddChild(std::make_unique<TextBox>());
    combo = root->AddChild(std::make_unique<ComboBox>());
    combo->SetItems({u"Any time", u"Today", u"This week", u"This month"});
    window.SetRoot(std::move(root));
    WindowOptions options;
    options.title = u"controls";
    options.clientSize = {420, 320};
    options.hasPosition = true;
    options.position = {60, 60};
    ASSERT_TRUE(window.Create(options));
    window.Show();
    // Made the foreground so the tests can assert that menus, lists and toasts leave it there.
    SetForegroundWindow(window.handle());
    // Rendered and pumped before any test runs, so layout has run and ScreenBounds and ToScreen
    // return final positions.
    window.RenderFrame();
    Pump();
    // Parks the cursor near the screen corner, outside the window at (60, 60), so a stale pointer
    // position cannot make a menu row or list item hot.
    MoveTo({2, 2});
  }
  void TearDown() override {
    // Closes the menu even when a test stopped halfway, then lets the close's messages run before
    // the window is destroyed.
    menu.Close();
    Pump();
  }
  // Keys are sent synchronously to the owner window, not to a popup, since a menu or list never
  // takes the foreground; an lParam of 1 is a repeat count of one.
  LRESULT Key(UINT key, UINT message = WM_KEYDOWN) { return SendMessageW(window.handle(), message, key, 1); }
  // The client point (DIPs) of `w` at its centre, in screen pixels.
  Point ScreenCentre(Widget* w) { return Centre(w->ScreenBounds()); }

  // `menu` is declared after `window`, so it is destroyed before the window it was shown on.
  Window window;
  TextBox* box = nullptr;
  TextBox* other = nullptr;
  ComboBox* combo = nullptr;
  ContextMenu menu;
};

TEST_F(ControlsTest, AContextMenuTakesKeysAndAnOutsideClickClosesItWithoutTheForeground) {
  std::vector<std::string> ran;
  menu.items = {MenuItem::Command(u"&Open", 1, [&] { ran.push_back("open"); }),
                MenuItem::Submenu(u"&Sort by", {MenuItem::Command(u"&Name", 2, [&] { ran.push_back("name"); })}),
                MenuItem::Command(u"&Copy", 3, [&] { ran.push_back("copy"); })};
  HWND foreground = GetForegroundWindow();
  ASSERT_EQ(foreground, window.handle());
  Point at = window.ToScreen({40, 40});
  // Opening at a screen point computed from client point (40, 40) keeps the menu well away from
  // (400, 300), where the later outside click lands.
  ASSERT_TRUE(menu.ShowAt(&window, at.x, at.y, false));
  Input::MenuSession* session = menu.session();
  HWND first = HandleOf(session->PopupAt(0)->host());
  ASSERT_TRUE(first);
  EXPECT_TRUE(IsWindowVisible(first));
  // Capture is why the outside click later reaches the menu at all: it goes to the popup, not to
  // the window under the cursor.
  EXPECT_EQ(GetCapture(), first) << "the first level holds the pointer";
  EXPECT_EQ(GetForegroundWindow(), foreground) << "a menu never takes the foreground";

  Key(VK_DOWN);
  Key(VK_DOWN);
  // After two Down presses the hot row is index 1, "Sort by", the only submenu item, so the Right
  // press that follows opens a second level.
  EXPECT_EQ(session->PanelAt(0)->hot(), 1);
  Key(VK_RIGHT);
  ASSERT_EQ(session->LevelCount(), 2);
  EXPECT_TRUE(IsWindowVisible(HandleOf(session->PopupAt(1)->host())));
  Key(VK_ESCAPE);
  EXPECT_EQ(session->LevelCount(), 1) << "Escape closes one level";
  EXPECT_TRUE(menu.IsOpen());

  // A point inside the owner's client area but far from the menu; with capture held by the popup,
  // this click counts as outside it.
  ClickAt(window.ToScreen({400, 300}));
  ASSERT_TRUE(PumpUntil([&] { return !menu.IsOpen(); })) << "an outside click closes the menu";
  Pump();
  // IsWindow is checked first because closing may destroy the popup window rather than only hide
  // it.
  EXPECT_FALSE(IsWindow(first) && IsWindowVisible(first));
  // Cancelling a menu runs no command, including the one that was hot.
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(GetForegroundWindow(), foreground);
  EXPECT_NE(GetCapture(), first);
}

TEST_F(ControlsTest, AMenuItemChosenWithTheMouseRunsAfterTheMenuClosed) {
  bool openDuringAction = true;
  menu.items = {MenuItem::Command(u"One", 1), MenuItem::Command(u"Two", 2)};
  menu.items[1].action = [&] { openDuringAction = menu.IsOpen(); };
  std::vector<int32_t> invoked;
  menu.onInvoke = [&](const MenuItem& item) { invoked.push_back(item.id); };
  Point at = window.ToScreen({40, 40});
  ASSERT_TRUE(menu.ShowAt(&window, at.x, at.y, false));
  Input::MenuSession* session = menu.session();
  Rect row = session->PanelAt(0)->RowRect(1);
  Rect popup = session->PopupAt(0)->ScreenRect();
  // The row rectangle is in DIPs relative to the popup, and the popup's ScreenRect is in pixels.
  // At 144 dpi the scale is 1.5, so a row centre 30 DIPs down lies 45 pixels below the popup's
  // top.
  float scale = window.dpi() / 96;
  Point target = {popup.x + (row.x + row.width / 2) * scale, popup.y + (row.y + row.height / 2) * scale};
  MoveTo(target);
  // Waits until the hover has made row 1 hot, so the click chooses "Two" and not whatever row the
  // pointer crossed first.
  ASSERT_TRUE(PumpUntil([&] { return session->PanelAt(0) && session->PanelAt(0)->hot() == 1; }));
  ClickAt(target);
  ASSERT_TRUE(PumpUntil([&] { return !invoked.empty(); }));
  EXPECT_EQ(invoked, (std::vector<int32_t>{2}));
  // `openDuringAction` starts true and only becomes false if the action ran after the menu had
  // closed.
  EXPECT_FALSE(openDuringAction);
}

TEST_F(ControlsTest, TheComboListOpensWithoutTheForegroundAndAClickChooses) {
  HWND foreground = GetForegroundWindow();
  ASSERT_EQ(foreground, window.handle());
  combo->Focus(FocusReason::Keyboard);
  // F4 opens the list while the combo box has keyboard focus.
  Key(VK_F4);
  ASSERT_TRUE(combo->IsOpen());
  IPopupSurface* list = combo->popup().surface();
  HWND listWindow = HandleOf(list->host());
  EXPECT_TRUE(IsWindowVisible(listWindow));
  EXPECT_EQ(GetForegroundWindow(), foreground);
  Rect rect = list->ScreenRect();
  // The check is for exact equality: the list's top edge is the box's bottom edge, with no gap.
  EXPECT_EQ(rect.y, combo->ScreenBounds().Bottom()) << "the list opens below the box";
  Key(VK_DOWN);
  EXPECT_EQ(combo->popup().panel()->highlight(), 1);
  float scale = window.dpi() / 96;
  // Taking the list's top inset as 4 DIPs and its rows as 32 DIPs, 4 + 2.5 × 32 = 84 DIPs is the
  // middle of row 2. The click therefore selects "This week" over the keyboard highlight on row 1.
  ClickAt({rect.x + 40 * scale, rect.y + (4 + 2.5f * 32) * scale});
  ASSERT_TRUE(PumpUntil([&] { return !combo->IsOpen(); }));
  EXPECT_EQ(combo->Selected(), 2);
  EXPECT_FALSE(IsWindowVisible(listWindow));
}

TEST_F(ControlsTest, AMessageDialogAnswersTheButtonThatEndedIt) {
  // Enter on the default (second) button, then a real click on Yes.
  std::vector<HWND> shown;
  // ShowMessage blocks until the dialog ends, so the hook posts Enter instead of sending it. The
  // post is handled once the dialog's own loop is dispatching.
  ScopedApplicationHooks hooks({{}, [&](Host& dialog, const std::u16string&) {
                                  shown.push_back(HandleOf(dialog));
                                  PostMessageW(HandleOf(dialog), WM_KEYDOWN, VK_RETURN, 1);
                                }});
  EXPECT_EQ(Kit::ShowMessage(&window, u"Question", u"Clear the history?", Kit::MessageButtons::YesNo,
                             Kit::MessageIcon::Question, true),
            Kit::MessageResult::No);
  ASSERT_EQ(shown.size(), 1u);
  // The dialog window is hidden once ShowMessage returns.
  EXPECT_FALSE(IsWindowVisible(shown[0]));
  EXPECT_TRUE(IsWindowEnabled(window.handle())) << "the owner is enabled again";

  ScopedApplicationHooks clicking({{}, [&](Host& dialog, const std::u16string&) {
                                     Button* yes = nullptr;
                                     std::function<void(Widget*)> find = [&](Widget* w) {
                                       if (auto* b = dynamic_cast<Button*>(w); b && b->displayText() == u"Yes") yes = b;
                                       for (Widget* c : w->Children()) find(c);
                                     };
                                     // Layout runs first so the button's ScreenBounds are current.
                                     // `find` walks the whole widget tree depth first, and the
                                     // last button labelled "Yes" is the one clicked.
                                     dialog.Layout();
                                     find(dialog.root());
                                     if (yes) ClickAt(Centre(yes->ScreenBounds()));
                                   }});
  EXPECT_EQ(Kit::ShowMessage(&window, u"Question", u"Clear the history?", Kit::MessageButtons::YesNo,
                             Kit::MessageIcon::Question, true),
            Kit::MessageResult::Yes);
}

TEST_F(ControlsTest, AToastShowsWithoutFocusAndItsCloseButtonClosesIt) {
  box->Focus(FocusReason::Keyboard);
  HWND foreground = GetForegroundWindow();
  ASSERT_EQ(foreground, window.handle());
  std::vector<Kit::ToastClosed> closed;
  Kit::ToastSpec toastSpec;
  toastSpec.title = u"Update available";
  toastSpec.body = u"Version 2.1 can be installed.";
  toastSpec.displayTime = 0;
  toastSpec.onClosed = [&](Kit::ToastClosed reason) { closed.push_back(reason); };
  Kit::Toasts& toasts = Kit::Toasts::Instance();
  uint64_t id = toasts.Show(std::move(toastSpec));
  // An id of 0 means no toast was shown, so nothing below could be looked up.
  ASSERT_NE(id, 0u);
  HWND toast = HandleOf(toasts.Popup(id)->host());
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(toast); }));
  EXPECT_EQ(GetForegroundWindow(), foreground) << "a toast never takes the foreground";
  EXPECT_EQ(window.Focused(), box) << "nor the focus";
  Kit::ToastFrame* frame = toasts.Frame(id);
  ASSERT_NE(frame->closeButton, nullptr);
  // The toast is laid out before its close button's screen position is read.
  toasts.Popup(id)->host().Layout();
  ClickAt(Centre(frame->closeButton->ScreenBounds()));
  ASSERT_TRUE(PumpUntil([&] { return !closed.empty(); }));
  EXPECT_EQ(closed[0], Kit::ToastClosed::Dismissed);
  EXPECT_FALSE(IsWindowVisible(toast));
  // Lets the toast's closing messages run before TearDown.
  Pump();
}

TEST_F(ControlsTest, TheClipboardCarriesTextBetweenBoxesAndLineBreaksBecomeSpaces) {
  box->Focus(FocusReason::Pointer);
  // Typed as WM_CHAR messages one UTF-16 unit at a time; the Hangul syllables are in the Basic
  // Multilingual Plane, so each is a single unit.
  for (char16_t c : std::u16string(u"보고서 report")) SendMessageW(window.handle(), WM_CHAR, c, 1);
  box->SelectAll();
  box->Copy();
  other->Focus(FocusReason::Pointer);
  other->Paste();
  EXPECT_EQ(other->Text(), u"보고서 report");
  // Text from outside the toolkit is put on the clipboard directly, so Paste is tested on CRLF
  // line breaks it did not write itself.
  ASSERT_TRUE(OpenClipboard(window.handle()));
  EmptyClipboard();
  const wchar_t text[] = L"one\r\ntwo";
  // `sizeof text` includes the terminating null that CF_UNICODETEXT needs: 9 wide characters, 18
  // bytes. Clipboard data must be GMEM_MOVEABLE memory, and after SetClipboardData the system owns
  // it, so it is not freed here.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  memcpy(GlobalLock(memory), text, sizeof text);
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  other->SetText(u"");
  other->Paste();
  // The "\r\n" pair becomes a single space, not two.
  EXPECT_EQ(other->Text(), u"one two");
}

}  // namespace
}  // namespace Corvan::Widget
