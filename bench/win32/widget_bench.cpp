// Timings of the Windows toolkit: from Create to the first presented frame (the
// first window pays for the device, later ones not), and full repaints of a
// 1080 x 680 window holding 60 wrapped lines of mixed Korean and English text,
// with the text layouts kept, with every layout made anew and painted off screen
// without the swap chain; then the hit rates of the text-format cache and of the
// widgets' layout caches.
//
//   CORVAN_WIDGET_FORCE_WARP=1 xvfb-run -a wine corvan_bench_widget.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "widget/label.h"
#include "widget/scroll_viewer.h"
#include "widget/stack.h"
#include "widget/text_layout.h"
#include "widget/win32/graphics_device.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/toolkit.h"
#include "widget/win32/window.h"

using namespace Corvan::Widget;
using Steady = std::chrono::steady_clock;

namespace {

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::u16string Line(int i) {
  static const char16_t* parts[] = {
      u"검색 결과 미리보기 preview of the matching lines",
      u"문서 안의 낱말로 찾기 finds documents by the words inside them",
      u"작업하는 동안 색인을 최신으로 유지 keeps its index current while you work",
      u"한글 HWP, Word, Excel, PowerPoint 문서와 텍스트 text and source code",
  };
  std::u16string text = u"#" + std::u16string(1, char16_t(u'0' + i / 10)) + char16_t(u'0' + i % 10) + u" ";
  for (int k = 0; k < 3; ++k) text += std::u16string(parts[(i + k) % 4]) + u" · ";
  return text;
}

// Milliseconds from Create to the first presented frame of a fresh window.
double CreateToFirstFrame() {
  Window window;
  window.SetRoot(std::make_unique<Label>(u"첫 화면 first frame"));
  bool presented = false;
  window.SetFrameObserver([&](uint64_t) { presented = true; });
  WindowOptions options;
  options.title = u"bench";
  options.clientSize = {1080, 680};
  auto start = Steady::now();
  if (!window.Create(options)) return -1;
  window.Show();
  Application::Instance().RunUntil([&] { return presented; });
  return Ms(Steady::now() - start);
}

}  // namespace

int main() {
  if (!InitToolkit({true, true}, u"CorvanWidgetBench", u"CorvanWidgetBench")) return 1;
  std::vector<double> creates;
  for (int i = 0; i < 6; ++i) creates.push_back(CreateToFirstFrame());
  if (creates[0] < 0) {
    std::fprintf(stderr, "no window (device error 0x%08lx)\n", GraphicsDevice::Instance().DeviceError());
    return 1;
  }
  std::printf("device: %s\n", GraphicsDevice::Instance().UsesSoftwareRasterizer() ? "WARP" : "hardware");
  std::printf("create to first frame: first %.1f ms, then median %.1f ms\n", creates[0],
              Median({creates.begin() + 1, creates.end()}));

  Window window;
  auto lines = std::make_unique<Stack>(true, 6);
  lines->SetMargin(Thickness::Uniform(16));
  for (int i = 0; i < 60; ++i) lines->AddChild(std::make_unique<Label>(Line(i)))->SetWrap(true);
  auto viewer = std::make_unique<ScrollViewer>();
  viewer->SetContent(std::move(lines));
  window.SetRoot(std::move(viewer));
  WindowOptions options;
  options.title = u"bench";
  options.clientSize = {1080, 680};
  if (!window.Create(options)) return 1;
  window.Show();
  window.RenderFrame();

  // Each layout a label makes asks the format cache once, so the requests of a
  // phase count the layouts made; every other label paint reused its layout.
  auto report = [](const char* phase, const TextFormatCacheStats& from, const TextFormatCacheStats& to, int paints) {
    double hits = double(to.hits - from.hits);
    double misses = double(to.misses - from.misses);
    double made = hits + misses;
    std::printf(
        "  %s: text formats %.0f hits, %.0f misses (%.1f %% hits); line layouts made %.0f for %d label "
        "paints (%.1f %% reused)\n",
        phase, hits, misses, made > 0 ? 100 * hits / made : 100, made, paints, 100 * (1 - made / std::max(1, paints)));
  };

  TextFormatCacheStats start = FormatCacheStats();
  std::vector<double> kept;
  for (int i = 0; i < 40; ++i) {
    window.root()->InvalidateVisual();
    auto begin = Steady::now();
    window.RenderFrame();
    kept.push_back(Ms(Steady::now() - begin));
  }
  TextFormatCacheStats repainted = FormatCacheStats();
  std::vector<double> fresh;
  for (int i = 0; i < 10; ++i) {
    window.SetTheme(i % 2 ? LightTheme(Color::Rgb(0x0078D4)) : DarkTheme(Color::Rgb(0x0078D4)));
    auto begin = Steady::now();
    window.RenderFrame();
    fresh.push_back(Ms(Steady::now() - begin));
  }
  TextFormatCacheStats rethemed = FormatCacheStats();
  // The same tree painted off screen: the frame without the swap chain.
  std::vector<double> offscreen;
  for (int i = 0; i < 10; ++i) {
    auto begin = Steady::now();
    RenderOffscreen(window, {1080, 680}, window.theme(), 1);
    offscreen.push_back(Ms(Steady::now() - begin));
  }
  std::printf("full repaint, 1080x680, 60 wrapped lines: median %.2f ms with layouts kept, %.2f ms making them anew\n",
              Median(kept), Median(fresh));
  std::printf("the same tree painted off screen: median %.2f ms\n", Median(offscreen));
  std::printf("cache use:\n");
  report("40 repaints", start, repainted, 40 * 60);
  report("10 theme changes, each repainted", repainted, rethemed, 10 * 60);
  return 0;
}
