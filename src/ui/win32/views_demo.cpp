// corvan_ui_views_demo: the preview pane in a window of its own and, on request,
// one of the dialogs over it, filled with sample content, in a fixed language and
// theme, for screenshots.
//   --lang en|ko|ja            texts and sample content, default en
//   --theme light|dark         fixed theme, default light
//   --show preview|document|document-large|settings|extensions|extensions-error
//   --position X,Y             where the pane's window goes (screen pixels)
// Once what is shown is on the screen it prints "ready <left> <top> <width>
// <height>": the client area of the dialog (or of the pane's window) in screen
// pixels. Closing the pane's window ends the program.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "app/messages.h"
#include "kit/memory_registry.h"
#include "ui/document_dialog.h"
#include "ui/extension_dialog.h"
#include "ui/preview_view.h"
#include "ui/settings_dialog.h"
#include "widget/application.h"
#include "widget/theme.h"
#include "widget/toolkit_text.h"
#include "widget/win32/toolkit.h"
#include "widget/win32/window.h"

namespace {

using namespace Corvan::Search;
using namespace Corvan::Search::App;
namespace W = Corvan::Widget;

// Sample content for one language: the previewed document's path, the query to highlight and its
// text; folders and skipped folders for the settings dialog; and the extension list for the
// extension dialog.
struct Sample {
  std::u16string path;
  std::u16string query;
  std::u16string text;
  std::vector<std::u16string> folders;
  std::vector<std::u16string> skipped;
  std::u16string extensions;
};

// "ko" and "ja" get their own samples; any other value gets the English one.
Sample SampleFor(const std::string& lang) {
  if (lang == "ko") {
    return {u"C:\\Users\\user\\Documents\\보고서\\2026 예산 계획.hwp",
            u"예산",
            u"2026년 사업 계획\n   1. 예산 편성 원칙: 전년 대비 5% 이내에서 편성합니다.\n"
            u"2. 인건비는 별도로 관리합니다.\n3. 시설 예산은 상반기에 집행합니다.\n"
            u"회의록: 예산 검토 회의는 3월 12일 오전 10시에 열립니다.\n참석자: 김민준, 이서연, 박지호\n"
            u"결론: 추가 예산 요청은 다음 분기에 다시 논의합니다.\n",
            {u"C:\\Users\\user\\Documents", u"D:\\프로젝트"},
            {u"C:\\Users\\user\\Documents\\보관"},
            u"hwp, hwpx, txt"};
  }
  if (lang == "ja") {
    return {u"C:\\Users\\user\\Documents\\報告書\\2026 予算計画.docx",
            u"予算",
            u"2026年度 事業計画\n   1. 予算編成の方針: 前年度比 5% 以内で編成します。\n"
            u"2. 人件費は別に管理します。\n3. 設備予算は上半期に執行します。\n"
            u"議事録: 予算検討会議は 3月12日 午前10時に開かれます。\n出席者: 佐藤、鈴木、高橋\n"
            u"結論: 追加予算の要求は次の四半期に再度検討します。\n",
            {u"C:\\Users\\user\\Documents", u"D:\\プロジェクト"},
            {u"C:\\Users\\user\\Documents\\アーカイブ"},
            u"docx, xlsx, txt"};
  }
  return {u"C:\\Users\\user\\Documents\\Reports\\2026 budget plan.docx",
          u"budget",
          u"Business plan 2026\n   1. Budget principles: stay within 5% of last year.\n"
          u"2. Staff costs are managed separately.\n3. The facilities budget is spent in the first half.\n"
          u"Minutes: the budget review meets on 12 March at 10:00.\nPresent: Kim, Lee, Park\n"
          u"Outcome: requests for more budget are discussed again next quarter.\n",
          {u"C:\\Users\\user\\Documents", u"D:\\Projects"},
          {u"C:\\Users\\user\\Documents\\Archive"},
          u"java, kt, xml"};
}

// Returns null for hosts that are not Windows, which leaves target unset.
W::Window* WindowOf(W::Host* host) { return dynamic_cast<W::Window*>(host); }

// True once the window is visible and two frames were presented on it since.
bool Presented(W::Window& window) {
  // Maps each window to the frame count at the first check that found it visible. Example: first
  // seen visible at frame 5, it counts as presented from frame 7 on, provided no animation is
  // running then.
  static std::map<W::Window*, uint64_t> firstVisibleFrame;
  if (IsWindowVisible(window.handle())) {
    uint64_t first = firstVisibleFrame.try_emplace(&window, window.FrameCount()).first->second;
    if (window.FrameCount() >= first + 2 && !window.animator().HasRunning()) return true;
  }
  // Asking for a frame makes the frame count go up, so a later timer tick can succeed.
  window.RequestFrame();
  return false;
}

W::Rect ClientRectOf(W::Window& window) {
  POINT origin = {0, 0};
  ClientToScreen(window.handle(), &origin);
  RECT client = {};
  GetClientRect(window.handle(), &client);
  // GetClientRect always has left and top at 0, so right and bottom are the width and height.
  return {float(origin.x), float(origin.y), float(client.right), float(client.bottom)};
}

}  // namespace

int main(int argc, char** argv) {
  std::string lang = "en";
  std::string show = "preview";
  bool dark = false;
  W::WindowOptions options;
  options.clientSize = {460, 560};
  // A missing value reads as "". A --position that does not parse as two numbers falls through to
  // the unknown-argument error.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--lang") {
      lang = next;
      ++i;
    } else if (arg == "--theme") {
      dark = std::strcmp(next, "dark") == 0;
      ++i;
    } else if (arg == "--show") {
      show = next;
      ++i;
    } else if (arg == "--position" && std::sscanf(next, "%f,%f", &options.position.x, &options.position.y) == 2) {
      options.hasPosition = true;
      ++i;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
  }
  // The message table reads its language once, from this variable.
  SetEnvironmentVariableW(L"CORVAN_SEARCH_LANG", lang == "ko" ? L"ko" : lang == "ja" ? L"ja" : L"en");

  if (!W::InitToolkit({true, true}, u"CorvanSearchViewsDemo", u"CorvanSearch")) return 1;
  // Any language other than ko or ja falls back to English, matching the variable set above.
  W::SetUiLanguage(lang == "ko"   ? W::UiLanguage::Korean
                   : lang == "ja" ? W::UiLanguage::Japanese
                                  : W::UiLanguage::English);
  W::SetThemeChoice(dark ? W::ThemeChoice::Dark : W::ThemeChoice::Light);
  const Sample sample = SampleFor(lang);

  W::Window window;
  auto scroller = std::make_unique<PreviewScroller>();
  // SetContent keeps ownership in the scroller and returns the view it holds, so the view can be
  // filled before the scroller moves into the window.
  auto* preview = scroller->SetContent(std::make_unique<PreviewView>());
  ShowPreviewContent(*preview, BuildPreviewContent({1, sample.path, DocKind::Docx, ExtractOutcome::Read}, sample.text,
                                                   sample.query));
  window.SetRoot(std::move(scroller));
  options.title = Text(Str::AppName);
  if (!window.Create(options)) {
    std::fprintf(stderr, "cannot create the window\n");
    return 1;
  }
  window.SetCloseHandler([] {
    W::Application::Instance().Quit(0);
    return true;
  });

  // Only the preview case is ready at once. For a dialog, target stays null until the hook below
  // reports the dialog's host.
  W::Window* target = show == "preview" ? &window : nullptr;
  // When the hook is called with a host, that host becomes the window measured and announced.
  W::ScopedApplicationHooks hooks({{}, [&](W::Host& dialog, const std::u16string&) { target = WindowOf(&dialog); }});
  W::Kit::MemoryRegistry registry;
  SettingsStore store(registry, SettingsLocation::For(std::u16string(u"Software\\CorvanSearchDemo")), u"C:\\demo.exe");

  // opening stays zero unless a dialog is opened, so the "shown after" line is printed only for
  // dialogs.
  LARGE_INTEGER frequency, opening = {};
  QueryPerformanceFrequency(&frequency);
  // Runs on the message loop after the pane is presented. Quit is requested once the chosen dialog
  // call returns.
  auto openDialog = [&] {
    QueryPerformanceCounter(&opening);
    if (show == "document") {
      OpenWholeDocument(&window, true, sample.path, sample.text, sample.query);
    } else if (show == "document-large") {
      // The most the dialog shows: 3000 lines of 4000 characters, a match on every 50th.
      std::u16string line;
      while (line.size() < 4000) line += u"The quarterly figures are compared with the plan of the year. ";
      // DEMO_LINE, when set, overrides the 4000-character line length.
      line.resize(size_t(std::atoi(std::getenv("DEMO_LINE") ? std::getenv("DEMO_LINE") : "4000")));
      std::u16string text;
      // Every line whose index leaves 7 when divided by 50 (7, 57, 107, ...) starts with the
      // query, so matches are spread through the text.
      for (int i = 0; i < 3100; ++i) text += (i % 50 == 7 ? sample.query + u" " + line : line) + u"\n";
      OpenWholeDocument(&window, true, sample.path, text, sample.query);
    } else if (show == "settings") {
      Settings settings;
      settings.allDisks = false;
      settings.folders = sample.folders;
      settings.skipped = sample.skipped;
      SettingsDialog dialog(settings, true, true,
                            IndexSizeText(123456789, u"C:\\Users\\user\\AppData\\Local\\CorvanSearch\\Index"));
      dialog.ShowModal(&window);
    } else if (show == "extensions" || show == "extensions-error") {
      ExtensionDialog dialog(show == "extensions" ? sample.extensions : sample.extensions + u", exe, zip");
      if (show == "extensions-error") {
        // Posted so that Accept runs from the message loop and not before ShowModal is reached.
        // The list with exe and zip added is the one the error case accepts.
        W::Application::Instance().Post([&] { dialog.Accept(); });
      }
      dialog.ShowModal(&window);
    }
    W::Application::Instance().Quit(0);
  };

  bool opened = false;
  bool announced = false;
  // A repeating 50 ms tick. It waits for the pane to be presented, opens the dialog once if one
  // was asked for, then waits for the target to be presented and prints the ready line a single
  // time.
  window.SetTimer(
      nullptr, 0.05,
      [&] {
        if (announced || !Presented(window)) return;
        if (!target) {
          if (!opened) {
            opened = true;
            // Posted so this tick returns before the dialog code runs.
            W::Application::Instance().Post(openDialog);
          }
          return;
        }
        // Until the dialog's host is presented, its frames are requested and the tick tries again
        // later.
        if (!Presented(*target)) return;
        announced = true;
        W::Rect area = ClientRectOf(*target);
        if (opening.QuadPart) {
          LARGE_INTEGER now;
          QueryPerformanceCounter(&now);
          std::printf("shown after %.0f ms\n",
                      double(now.QuadPart - opening.QuadPart) * 1000 / double(frequency.QuadPart));
        }
        // The area is in screen pixels: origin, then width and height.
        std::printf("ready %.0f %.0f %.0f %.0f\n", area.x, area.y, area.width, area.height);
        std::fflush(stdout);
      },
      true);
  // The pointer must rest on no control of what is captured.
  SetCursorPos(0, 0);
  window.Show();
  return W::Application::Instance().Run();
}
