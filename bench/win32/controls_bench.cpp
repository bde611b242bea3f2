// Timings of the toolkit's input controls in real windows: a 20-item context
// menu from ShowAt to the first frame its popup presented, and a key press in a
// text box holding 10,000 characters from the posted key message to the
// repainted frame, both for a single-line and a multi-line box.
//
//   CORVAN_WIDGET_FORCE_WARP=1 xvfb-run -a wine corvan_bench_widget_controls.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "widget/input/context_menu.h"
#include "widget/input/text_box.h"
#include "widget/stack.h"
#include "widget/win32/graphics_device.h"
#include "widget/win32/toolkit.h"
#include "widget/win32/window.h"

using namespace Corvan::Widget;
using Input::ContextMenu;
using Input::MenuItem;
using Input::TextBox;
using Steady = std::chrono::steady_clock;

namespace {

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Dispatches messages until `done` holds; false when `limit` passed first. It
// polls instead of blocking so that a frame that never comes is reported.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto end = Steady::now() + limit;
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
    if (Steady::now() > end) return false;
    SwitchToThread();
  }
  return true;
}

// Lets what is queued (paints, posted tasks) happen.
void Settle() {
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

std::u16string TenThousandCharacters(bool lines) {
  static const char16_t* words[] = {u"검색", u"search", u"문서", u"documents", u"索引", u"index", u"보고서", u"report"};
  std::u16string text;
  for (int i = 0; text.size() < 10000; ++i) {
    text += words[i % 8];
    text += lines && i % 12 == 11 ? u'\n' : u' ';
  }
  text.resize(10000);
  return text;
}

// Milliseconds from ShowAt to the first presented frame of the menu's popup,
// per opening.
std::vector<double> OpenMenus(Window& owner, int times) {
  ContextMenu menu;
  for (int i = 0; i < 20; ++i) {
    std::u16string text = u"Menu item " + std::u16string(1, char16_t(u'A' + i)) + u" 메뉴 항목";
    menu.items.push_back(MenuItem::Command(text, i % 5 == 0 ? 0xE8E5 : 0, {}, i % 3 == 0 ? u"Ctrl+K" : u""));
  }
  std::vector<double> times_ms;
  Point at = owner.ToScreen({40, 40});
  for (int i = 0; i < times; ++i) {
    auto start = Steady::now();
    if (!menu.ShowAt(&owner, at.x, at.y, false)) return {};
    auto* popup = dynamic_cast<Window*>(&menu.session()->PopupAt(0)->host());
    if (!popup) return {};
    if (!PumpUntil([&] { return popup->FrameCount() >= 1; })) return {};
    times_ms.push_back(Ms(Steady::now() - start));
    menu.Close();
    Settle();
  }
  return times_ms;
}

// Milliseconds from posting a character to the frame that shows it, per press.
std::vector<double> TypeInto(Window& window, TextBox& box, int presses) {
  box.Focus(FocusReason::Pointer);
  SendMessageW(window.handle(), WM_KEYDOWN, VK_HOME, 1);
  Settle();
  std::vector<double> times;
  for (int i = 0; i < presses; ++i) {
    uint64_t before = window.FrameCount();
    auto start = Steady::now();
    PostMessageW(window.handle(), WM_CHAR, i % 2 ? L'a' : L'한', 1);
    if (!PumpUntil([&] { return window.FrameCount() > before; })) return {};
    times.push_back(Ms(Steady::now() - start));
    Settle();
  }
  return times;
}

void Print(const char* what, const std::vector<double>& times) {
  if (times.empty()) {
    std::printf("%s: failed\n", what);
    return;
  }
  std::printf("%s: first %.2f ms, median %.2f ms, max %.2f ms (%zu runs)\n", what, times.front(), Median(times),
              Max(times), times.size());
}

}  // namespace

int main() {
  if (!InitToolkit({true, true}, u"CorvanControlsBench", u"CorvanControlsBench")) return 1;
  Window window;
  auto root = std::make_unique<Stack>(true, 12);
  root->SetMargin(Thickness::Uniform(16));
  auto* single = root->AddChild(std::make_unique<TextBox>());
  single->SetText(TenThousandCharacters(false));
  auto* multi = root->AddChild(std::make_unique<TextBox>());
  multi->SetMultiLine(true);
  multi->SetVisibleLines(12);
  multi->SetText(TenThousandCharacters(true));
  window.SetRoot(std::move(root));
  WindowOptions options;
  options.title = u"bench";
  options.clientSize = {900, 420};
  options.hasPosition = true;
  options.position = {40, 40};
  if (!window.Create(options)) {
    std::fprintf(stderr, "no window (device error 0x%08lx)\n", GraphicsDevice::Instance().DeviceError());
    return 1;
  }
  window.Show();
  SetForegroundWindow(window.handle());
  // Wine presents the first frame before the window is on the screen.
  PumpUntil([&] { return window.FrameCount() >= 1; });
  window.RequestFrame();
  PumpUntil([&] { return window.FrameCount() >= 2; });
  Settle();
  std::printf("device: %s\n", GraphicsDevice::Instance().UsesSoftwareRasterizer() ? "WARP" : "hardware");
  Print("20-item context menu, ShowAt to first presented frame", OpenMenus(window, 20));
  Print("key press, single-line box of 10,000 characters, to repainted frame", TypeInto(window, *single, 40));
  Print("key press, multi-line box of 10,000 characters, to repainted frame", TypeInto(window, *multi, 40));
  return 0;
}
