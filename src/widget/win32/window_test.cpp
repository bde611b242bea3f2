// Real windows driven by synthetic messages, with the host state checked in
// process: keys, characters, the mouse, sizes, DPI and theme changes, timers,
// closing and off-screen rendering.
#include "widget/win32/window.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <imm.h>

#include <algorithm>

#include "widget/application.h"
#include "widget/testing/probe_widget.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/test_support.h"

namespace Corvan::Widget {
namespace {

using Testing::Journal;
using Testing::ProbeWidget;

struct WindowTest : ::testing::Test {
  void SetUp() override {
    auto root = std::make_unique<ProbeWidget>("root", Size{}, &journal);
    field = root->AddChild(std::make_unique<ProbeWidget>("field", Size{100, 30}, &journal));
    other = root->AddChild(std::make_unique<ProbeWidget>("other", Size{100, 30}, &journal));
    for (ProbeWidget* w : {field, other}) {
      w->focusable = true;
      w->SetHorizontalAlignment(Alignment::Start);
      w->SetVerticalAlignment(Alignment::Start);
    }
    other->SetMargin({0, 40, 0, 0});
    field->onChar = [this](ProbeWidget&, const CharEvent& e) {
      typed.push_back(e.codePoint);
      return true;
    };
    window.SetRoot(std::move(root));
    WindowOptions options;
    options.title = u"window test";
    options.clientSize = {300, 200};
    options.hasPosition = true;
    options.position = {50, 50};
    // The window is 300 by 200 DIPs at screen (50, 50), shown, with one frame already rendered
    // before each test.
    ASSERT_TRUE(window.Create(options));
    window.Show();
    window.RenderFrame();
  }
  // SendMessageW runs the window procedure at once, so the checks right after each Send see its
  // effects.
  LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(window.handle(), message, w, l); }
  bool Logged(const std::string& entry) const {
    return std::find(journal.begin(), journal.end(), entry) != journal.end();
  }

  Journal journal;
  Window window;
  ProbeWidget* field = nullptr;
  ProbeWidget* other = nullptr;
  std::vector<char32_t> typed;
};

TEST_F(WindowTest, KeysAndCharactersReachTheFocusedWidget) {
  ASSERT_TRUE(field->Focus(FocusReason::Programmatic));
  // The lParam holds a repeat count of 1 and a scan code in bits 16 to 23. Tab moves focus from
  // field to other, and keyboard navigation makes the focus visible.
  Send(WM_KEYDOWN, VK_TAB, 0x000F0001);
  EXPECT_EQ(window.Focused(), other);
  EXPECT_TRUE(window.focusVisible());
  ASSERT_TRUE(field->Focus(FocusReason::Programmatic));
  // 0xD83D and 0xDE00 form a surrogate pair. The first alone delivers nothing, and together they
  // deliver U+1F600.
  Send(WM_CHAR, 0xD83D, 1);
  EXPECT_TRUE(typed.empty());  // half a pair waits
  Send(WM_CHAR, 0xDE00, 1);
  Send(WM_CHAR, '\r', 1);  // a control character never arrives
  Send(WM_CHAR, 0xAC00, 1);
  EXPECT_EQ(typed, (std::vector<char32_t>{U'\U0001F600', U'가'}));

  // Alt alone shows access keys and does not open the window menu.
  Send(WM_SYSKEYDOWN, VK_MENU, 0x20380001);
  EXPECT_TRUE(window.accessKeysShown());
  // Returning 0 means the window handled the key-menu command itself, so the default window menu
  // never opens.
  EXPECT_EQ(Send(WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  Send(WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_FALSE(window.accessKeysShown());
}

TEST_F(WindowTest, MousePressesCaptureAndDoubleClicksCount) {
  // Layout places the widgets so that hit testing finds field at (10, 10).
  window.Layout();
  int clicks = 0;
  field->onPointerDown = [&](ProbeWidget&, const PointerEvent& e) {
    clicks = e.clickCount;
    return true;
  };
  field->onPointerUp = [](ProbeWidget&, const PointerEvent&) { return true; };
  Send(WM_MOUSEMOVE, 0, Testing::PixelParam(10, 10));
  EXPECT_EQ(window.Hovered(), field);
  // A press captures both in the toolkit and on the platform, and it also focuses field. The
  // release ends both captures.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Testing::PixelParam(10, 10));
  EXPECT_EQ(window.CaptureWidget(), field);
  EXPECT_EQ(GetCapture(), window.handle());
  EXPECT_EQ(window.Focused(), field);
  Send(WM_LBUTTONUP, 0, Testing::PixelParam(10, 10));
  EXPECT_EQ(window.CaptureWidget(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  // The double-click message reaches the widget as a press with click count 2.
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Testing::PixelParam(10, 10));
  EXPECT_EQ(clicks, 2);
  Send(WM_LBUTTONUP, 0, Testing::PixelParam(10, 10));

  POINT screen = {20, 50};
  ClientToScreen(window.handle(), &screen);
  // -120 in the high word of wParam is one notch down. The position must be in screen pixels,
  // hence ClientToScreen. Client (20, 50) lands in other, 10 DIPs below its top.
  Send(WM_MOUSEWHEEL, WPARAM(uint32_t(uint16_t(int16_t(-120))) << 16), Testing::PixelParam(screen.x, screen.y));
  EXPECT_EQ(other->lastWheel.deltaY, -1);
  EXPECT_EQ(other->lastWheel.position, (Point{20, 10}));  // client, then the widget's own
}

TEST_F(WindowTest, SizesDpiAndThemeFollowTheirMessages) {
  Size before = window.clientSize();
  EXPECT_EQ(before, (Size{300, 200}));
  // A zero height, as a minimised window reports, keeps the previous client size.
  Send(WM_SIZE, SIZE_RESTORED, Testing::PixelParam(300, 0));
  EXPECT_EQ(window.clientSize(), before);  // a zero height keeps the last size
  // SetWindowPos produces the size message. At 96 DPI the DIP size equals the client pixel size.
  SetWindowPos(window.handle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  GetClientRect(window.handle(), &client);
  EXPECT_EQ(window.clientSize(), (Size{float(client.right), float(client.bottom)}));

  // A DPI change (Wine never sends one; synthesised here) rescales everything.
  journal.clear();
  RECT suggested = {60, 60, 60 + 600, 60 + 450};
  // 144 DPI is a scale of 1.5, so a client width of 600 pixels becomes 400 DIPs, and each widget
  // is told of the change.
  Send(WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window.dpi(), 144);
  EXPECT_TRUE(Logged("field.dpi"));
  GetClientRect(window.handle(), &client);
  EXPECT_NEAR(window.clientSize().width, client.right / 1.5f, 0.01f);

  // The system switches apps to dark: the window reads the theme again.
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // AppsUseLightTheme set to 0 selects dark apps. The setting-change message with
  // ImmersiveColorSet makes the window read its theme again.
  DWORD dark = 0;
  RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dark), sizeof dark);
  Send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  EXPECT_EQ(window.theme().mode, ThemeMode::Dark);
  RegDeleteValueW(key, L"AppsUseLightTheme");
  RegCloseKey(key);
  // With the value deleted, the window reads the theme as Light.
  Send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  EXPECT_EQ(window.theme().mode, ThemeMode::Light);
}

TEST_F(WindowTest, TimersFramesAndClosing) {
  bool fired = false;
  field->SetTimer(
      0.01, [&] { fired = true; }, false);
  EXPECT_TRUE(Application::Instance().RunUntil([&] { return fired; }));

  uint64_t frames = window.FrameCount();
  // Invalidating a widget causes a frame to be presented, which raises FrameCount.
  field->InvalidateVisual();
  EXPECT_TRUE(Application::Instance().RunUntil([&] { return window.FrameCount() > frames; }));

  bool allow = false;
  window.SetCloseHandler([&] { return allow; });
  // WM_CLOSE asks the close handler, and a false answer keeps the window.
  Send(WM_CLOSE);
  EXPECT_TRUE(window.IsCreated());
  allow = true;
  window.Close();
  EXPECT_FALSE(window.IsCreated());
}

TEST_F(WindowTest, TheImeFollowsTheFocusedWidget) {
  field->acceptsText = true;
  ASSERT_TRUE(other->Focus(FocusReason::Programmatic));
  // A focused widget that takes no text leaves the window without an input context, and
  // composition messages are not passed on to it.
  EXPECT_EQ(ImmGetContext(window.handle()), nullptr);  // switched off for a widget that takes no text
  journal.clear();
  Send(WM_IME_STARTCOMPOSITION);
  EXPECT_FALSE(Logged("other.ime"));

  ASSERT_TRUE(field->Focus(FocusReason::Programmatic));
  HIMC imc = ImmGetContext(window.handle());
  EXPECT_NE(imc, nullptr);
  // The context obtained from ImmGetContext must be released.
  if (imc) ImmReleaseContext(window.handle(), imc);
  Send(WM_IME_STARTCOMPOSITION);
  Send(WM_IME_ENDCOMPOSITION);
  // Both the start and the end of the composition reach field, so it logs two entries.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "field.ime"), 2);
}

TEST_F(WindowTest, PlacementIsRestoredOnlyWhenUsable) {
  window.RestorePlacement({120, 90, 640, 480, false}, SW_SHOWNORMAL);
  auto placement = window.Placement();
  ASSERT_TRUE(placement);
  EXPECT_EQ(placement->x, 120);
  EXPECT_EQ(placement->width, 640);
  EXPECT_FALSE(placement->maximized);
  // 150 by 100 pixels counts as too small, so the earlier rectangle stays.
  window.RestorePlacement({300, 300, 150, 100, false}, SW_SHOWNORMAL);  // too small: ignored
  EXPECT_EQ(window.Placement()->width, 640);
  window.RestorePlacement({-50000, 10, 800, 600, false}, SW_SHOWNORMAL);  // on no monitor
  EXPECT_EQ(window.Placement()->x, 120);
  // Maximising keeps the 640-pixel normal-state width reported by Placement.
  window.RestorePlacement({120, 90, 640, 480, true}, SW_SHOWNORMAL);
  EXPECT_TRUE(window.Placement()->maximized);
  EXPECT_EQ(window.Placement()->width, 640);  // the normal-state rectangle stays
}

TEST_F(WindowTest, RendersItsRootOffScreenAndRestoresItself) {
  Size size = window.clientSize();
  Theme theme = window.theme();
  Theme dark = DarkTheme(Color::Rgb(0x0078D4));
  // 150 by 80 DIPs at scale 2 renders 300 by 160 pixels at 192 DPI.
  PixelImage shot = RenderOffscreen(window, {150, 80}, dark, 2);
  ASSERT_EQ(shot.width(), 300u);
  ASSERT_EQ(shot.height(), 160u);
  EXPECT_EQ(shot.dpi(), 192);
  // This reads the pixel at row 150, column 290, at four bytes per pixel. It lies near the
  // bottom-right corner, clear of both widgets.
  const uint8_t* corner = shot.pixels() + (size_t(150) * 300 + 290) * 4;
  EXPECT_EQ(corner[2], 0x20);  // the dark window background
  // After rendering off screen, the window keeps its own size, theme and 96 DPI.
  EXPECT_EQ(window.clientSize(), size);
  EXPECT_EQ(window.theme().mode, theme.mode);
  EXPECT_EQ(window.dpi(), 96);
}

}  // namespace
}  // namespace Corvan::Widget
