// corvan_search_window_demo: the search window in a real window over a real
// index, built at start in a temporary folder from a small set of Korean,
// Japanese and English documents and file names. For people to look at and for
// screenshots; the row commands only trace (to standard output).
//
//   --lang en|ko|ja        UI language, default en
//   --theme light|dark     fixed theme instead of the system's
//   --query TEXT           typed into the search box once the window is ready
//   --position X,Y         window position in screen pixels
//   --size WxH             client size in DIPs, default 1080x680
//   --shot PATH            also render the window off screen into a PNG
//   --exit-when-ready      quit after the readiness line
//
// After the first frames are presented with no animation running it prints
// "ready <left> <top> <width> <height>" (the client area in screen pixels).
#include <windows.h>  // first: the headers below need its types

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/messages.h"
#include "base/utf.h"
#include "index/index_store.h"
#include "index/name_index.h"
#include "platform/env.h"
#include "search/period.h"
#include "ui/search_widgets.h"
#include "ui/search_window.h"
#include "widget/application.h"
#include "widget/toolkit_text.h"
#include "widget/win32/image_codec.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/toolkit.h"
#include "widget/win32/window.h"

using namespace Corvan;
using namespace Corvan::Search;
using namespace Corvan::Search::App;

namespace {

constexpr uint64_t kHour = 36000000000ull;

// The arguments in UTF-8, read from the wide command line: argv holds them in the
// ANSI code page, where Korean and Japanese queries turn into question marks.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 0; wide && i < count; ++i) {
    std::wstring_view w = wide[i];
    out.push_back(Corvan::Utf16ToUtf8(std::u16string(w.begin(), w.end())));
  }
  LocalFree(wide);
  return out;
}

std::u16string FromUtf8(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(size_t(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  return std::u16string(w.begin(), w.end());
}

struct SampleDocument {
  const char16_t* path;
  const char16_t* text;
  DocKind kind;
  uint64_t size;
  int day;
};

// "~" stands for the user's Documents folder, shown by its display name in the list.
const SampleDocument kDocuments[] = {
    {u"~\\Reports\\2024\\Quarterly budget report.docx", u"The quarterly budget report lists the project costs.",
     DocKind::Docx, 48213, 3},
    {u"~\\Reports\\2024\\Budget plan 10.xlsx", u"budget plan costs project", DocKind::Xlsx, 1536, 7},
    {u"~\\Reports\\2024\\Budget plan 9.xlsx", u"budget plan costs", DocKind::Xlsx, 1048576, 6},
    {u"D:\\Projects\\Corvan\\docs\\meeting notes budget.txt", u"meeting notes: budget and schedule", DocKind::Text, 912,
     9},
    {u"D:\\Archive\\2023\\Finance\\Team\\Quarterly\\Old budget.doc", u"old budget figures", DocKind::Doc, 250000, 12},
    {u"~\\보고서\\2024년 예산 보고서.hwp", u"2024년 예산 보고서 budget 사업 계획", DocKind::Hwp, 73728, 4},
    {u"~\\보고서\\회의록 예산.hwpx", u"예산 회의록 budget", DocKind::Hwpx, 20480, 2},
    {u"D:\\資料\\予算\\予算計画書 2024.docx", u"予算計画書 budget 2024年度", DocKind::Docx, 65536, 5},
    {u"D:\\資料\\予算\\会議メモ.txt", u"会議メモ 予算 budget", DocKind::Text, 4096, 8},
};

const char16_t* kNames[] = {
    u"D:\\Downloads\\budget-tool-setup.exe",
    u"D:\\Projects\\Corvan\\scripts\\budget.ps1",
    u"D:\\Pictures\\budget chart.png",
};

class DemoWindow : public Widget::Window {};

}  // namespace

int main() {
  const std::vector<std::string> args = Arguments();
  const int argc = int(args.size());
  std::optional<Widget::UiLanguage> language;
  std::optional<Widget::ThemeChoice> themeChoice;
  Widget::WindowOptions options;
  options.clientSize = SearchWindow::kDefaultSize;
  std::u16string shotPath;
  std::u16string query = u"budget";
  bool exitWhenReady = false;
  for (int i = 1; i < argc; ++i) {
    const std::string& arg = args[size_t(i)];
    const char* next = i + 1 < argc ? args[size_t(i) + 1].c_str() : "";
    if (arg == "--lang") {
      std::string v = next;
      language = v == "ko"   ? Widget::UiLanguage::Korean
                 : v == "ja" ? Widget::UiLanguage::Japanese
                             : Widget::UiLanguage::English;
      SetEnvironmentVariableW(L"CORVAN_SEARCH_LANG", std::wstring(v.begin(), v.end()).c_str());
      ++i;
    } else if (arg == "--theme") {
      themeChoice = std::strcmp(next, "dark") == 0 ? Widget::ThemeChoice::Dark : Widget::ThemeChoice::Light;
      ++i;
    } else if (arg == "--query") {
      query = FromUtf8(next);
      ++i;
    } else if (arg == "--position" && std::sscanf(next, "%f,%f", &options.position.x, &options.position.y) == 2) {
      options.hasPosition = true;
      ++i;
    } else if (arg == "--size" &&
               std::sscanf(next, "%fx%f", &options.clientSize.width, &options.clientSize.height) == 2) {
      ++i;
    } else if (arg == "--shot") {
      shotPath = FromUtf8(next);
      ++i;
    } else if (arg == "--exit-when-ready") {
      exitWhenReady = true;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
  }

  // The index: a fresh folder under the temporary folder, removed at the end.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"corvan-search-demo-" + std::to_wstring(GetCurrentProcessId());
  std::u16string indexFolder(folder.begin(), folder.end());
  IndexStore store;
  if (!store.Open(indexFolder)) {
    std::fprintf(stderr, "cannot open the index folder\n");
    return 1;
  }
  std::u16string documents = u"C:\\Users\\user\\Documents";
  wchar_t* documentsPath = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DONT_VERIFY, nullptr, &documentsPath))) {
    documents.assign(documentsPath, documentsPath + wcslen(documentsPath));
  }
  CoTaskMemFree(documentsPath);
  for (const SampleDocument& d : kDocuments) {
    std::u16string path = d.path;
    if (path.starts_with(u"~")) path = documents + path.substr(1);
    DocRecord record{path, d.size, LocalMidnight(2024, 5, d.day) + 9 * kHour + d.day * kHour / 2, d.kind,
                     ExtractOutcome::Read};
    store.AddDocument(record, d.text);
  }
  NameIndex names(Platform::PathStyle::Windows);
  names.BeginPass();
  for (const char16_t* n : kNames) names.PutName(n, 123456, LocalMidnight(2024, 4, 30) + 15 * kHour);
  names.EndPass();

  if (!Widget::InitToolkit({true, true}, u"CorvanSearch", u"CorvanSearch")) return 1;
  if (language) Widget::SetUiLanguage(*language);
  if (themeChoice) Widget::SetThemeChoice(*themeChoice);

  Settings settings;
  // Room for all five columns in the screenshots' 960 DIPs: no horizontal scroll bar.
  settings.previewWidth = 300;
  struct TracingShell : IShellActions {
    bool FileExists(std::u16string_view) override { return true; }
    bool OpenDefault(std::u16string_view) override { return true; }
    bool OpenForEditing(std::u16string_view) override { return true; }
    bool OpenInNotepad(std::u16string_view) override { return true; }
    void ShowInFolder(std::u16string_view) override {}
    bool CopyText(std::u16string_view) override { return true; }
    void DragFile(std::u16string_view) override {}
    void WarnFileMissing() override {}
  } shell;
  SearchWindowServices services;
  services.settings = &settings;
  services.store = &store;
  services.names = &names;
  services.shell = &shell;
  services.automation = true;
  services.nowFileTime = [] { return LocalMidnight(2024, 5, 15) + 12 * kHour; };
  services.trace = [](std::u16string_view line) {
    std::wstring w(line.begin(), line.end());
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), utf8.data(), n, nullptr, nullptr);
    std::printf("trace %s\n", utf8.c_str());
    std::fflush(stdout);
  };
  SearchWindow search(services);
  DemoWindow window;
  options.title = Text(Str::AppName);
  window.SetMinimumSize(SearchWindow::kMinimumSize);
  if (!window.Create(options)) {
    std::fprintf(stderr, "cannot create the window\n");
    return 1;
  }
  search.Mount(window);
  window.SetCloseHandler([] {
    Widget::Application::Instance().Quit(0);
    return true;
  });
  search.OnShown();
  search.searchBox()->SetText(query);
  search.RunSearch(false);
  search.list()->Focus(Widget::FocusReason::Keyboard);

  bool ready = false;
  int settled = 0;
  window.SetFrameObserver([&](uint64_t frames) {
    if (frames < 2) return window.RequestFrame();
    if (ready || window.animator().HasRunning()) return;
    if (window.Hovered()) {
      SetCursorPos(0, 0);
      PostMessageW(window.handle(), WM_MOUSELEAVE, 0, 0);
      settled = 0;
    }
    if (++settled < 4) return window.RequestFrame();
    ready = true;
    POINT origin{0, 0};
    ClientToScreen(window.handle(), &origin);
    RECT client{};
    GetClientRect(window.handle(), &client);
    std::printf("ready %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    std::fflush(stdout);
    Widget::Application::Instance().Post([&] {
      if (!shotPath.empty()) {
        Widget::PixelImage shot =
            Widget::RenderOffscreen(window, window.clientSize(), window.theme(), window.dpi() / 96);
        std::printf("shot %s\n", Widget::WritePngFile(shot, shotPath) ? "saved" : "failed");
        std::fflush(stdout);
      }
      if (exitWhenReady) Widget::Application::Instance().Quit(0);
    });
  });
  window.Show();
  int result = Widget::Application::Instance().Run();
  window.Destroy();
  store.Close();
  std::wstring pattern = folder + L"\\*";
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
  return result;
}
