// corvan_widget_demo: a real window showing the toolkit's containers, labels,
// buttons, painted shapes and Korean, Japanese and English text, with a modal
// dialog, and a page for each input control (text boxes, menus, combo boxes,
// standard dialogs, toasts). For people to try and for screenshot tests.
//
//   --lang en|ko|ja        UI language (fonts and texts), default en
//   --page NAME            overview, text, menus, combo, dialogs or toasts
//   --open                 open the page's menu, list, dialog or toast when ready
//   --theme light|dark     fixed theme instead of the system's
//   --position X,Y         window position in screen pixels
//   --size WxH             client size in DIPs, default 900x600
//   --shot PATH            also render the window off screen into a PNG
//   --dialog               open the dialog once the window is ready
//   --exit-when-ready      quit after the readiness line
//
// After the first frames are presented with no animation running it prints
// "ready <left> <top> <width> <height>" (screen pixels) and flushes: the client
// area, or with --open the area that also holds what was opened (a toast alone).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "widget/border.h"
#include "widget/button.h"
#include "widget/grid.h"
#include "widget/label.h"
#include "widget/scroll_viewer.h"
#include "widget/splitter_bar.h"
#include "widget/stack.h"
#include "widget/toolkit_text.h"
#include "widget/win32/demo/demo_pages.h"
#include "widget/win32/demo/demo_widgets.h"
#include "widget/win32/dialog.h"
#include "widget/win32/image_codec.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/toolkit.h"
#include "widget/win32/window.h"

using namespace Corvan::Widget;

namespace {

struct Texts {
  std::u16string title, caption, openDialog, close, dialogTitle, dialogMessage, shapes;
};

Texts TextsFor(UiLanguage language) {
  switch (language) {
    case UiLanguage::Korean:
      return {u"위젯 데모",
              u"툴킷의 창, 캔버스와 텍스트",
              u"대화 상자 열기",
              u"닫기",
              u"대화 상자",
              u"이 대화 상자는 모달입니다. 확인을 누르면 닫힙니다.",
              u"도형"};
    case UiLanguage::Japanese:
      return {u"ウィジェット デモ",
              u"ツールキットのウィンドウ、キャンバス、テキスト",
              u"ダイアログを開く",
              u"閉じる",
              u"ダイアログ",
              u"このダイアログはモーダルです。OK を押すと閉じます。",
              u"図形"};
    default:
      return {u"Widget demo", u"Windows, canvas and text of the toolkit",     u"Open dialog", u"Close",
              u"Dialog",      u"This dialog is modal. Press OK to close it.", u"Shapes"};
  }
}

const char16_t* kParagraphs[] = {
    u"CorvanSearch finds documents by the words inside them and keeps its index current while you work.",
    u"코반서치는 문서 안의 낱말로 문서를 찾고, 작업하는 동안 색인을 최신으로 유지합니다.",
    u"コルバンサーチは文書の中の言葉で文書を探し、作業中も索引を最新の状態に保ちます。",
    u"검색어 search terms と検索語 mixed in one line, wrapping at the width of the pane.",
};

std::u16string FromUtf8(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(size_t(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  return std::u16string(w.begin(), w.end());
}

std::unique_ptr<Border> Panel(float padding) {
  auto panel = std::make_unique<Border>();
  panel->SetPadding(Thickness::Uniform(padding));
  panel->SetBackground(BorderBackground::SurfaceBackground);
  panel->SetBorder(BorderOutline::ControlStroke, 1);
  panel->SetCornerRadius(8);
  return panel;
}

class DemoWindow : public Window {
 public:
  explicit DemoWindow(const Texts& texts) : texts_(texts) {}

  void Build(std::function<void()> openDialog, Demo::Pages& pages, Demo::Page page) {
    pages_ = &pages;
    auto root = std::make_unique<Grid>();
    root->SetMargin(Thickness::Uniform(16));
    root->AddRow(GridLength::Auto());
    root->AddRow(GridLength::Star());
    root->AddRow(GridLength::Auto());
    root->SetSpacing(12, 0);

    auto top = std::make_unique<Stack>(true, 8);
    auto header = std::make_unique<Stack>(true, 2);
    header->AddChild(std::make_unique<Label>(texts_.title, LabelStyle::Subtitle));
    header->AddChild(std::make_unique<Label>(texts_.caption, LabelStyle::Caption))
        ->SetColorKind(ColorKind::TextSecondary);
    top->AddChild(std::move(header));
    auto navigation = std::make_unique<Stack>(false, 4);
    navigation->SetHorizontalAlignment(Alignment::Start);
    std::vector<std::u16string> titles = pages.Titles();
    for (size_t i = 0; i < titles.size(); ++i) {
      auto* button = navigation->AddChild(std::make_unique<Button>(titles[i], ButtonStyle::Subtle));
      button->onClick = [this, i] { ShowPage(Demo::Page(i)); };
      navigationButtons_.push_back(button);
    }
    top->AddChild(std::move(navigation));
    root->AddCell(std::move(top), 0, 0);

    auto buttons = std::make_unique<Stack>(false, 8);
    buttons->SetHorizontalAlignment(Alignment::End);
    auto* open = buttons->AddChild(std::make_unique<Button>(texts_.openDialog, ButtonStyle::Accent));
    open->onClick = std::move(openDialog);
    auto* close = buttons->AddChild(std::make_unique<Button>(texts_.close));
    open->SetMinWidth(92);
    close->SetMinWidth(92);
    close->onClick = [this] { Close(); };
    root->AddCell(std::move(buttons), 2, 0);
    root_ = SetRoot(std::move(root));
    ShowPage(page);
  }

  void ShowPage(Demo::Page page) {
    if (content_) root_->RemoveChild(content_);
    std::unique_ptr<Widget> content = page == Demo::Page::Overview ? Overview() : pages_->Build(page);
    content_ = root_->AddCell(std::move(content), 1, 0);
    for (size_t i = 0; i < navigationButtons_.size(); ++i) navigationButtons_[i]->SetToggle(i == size_t(page));
  }

 private:
  std::unique_ptr<Widget> Overview() {
    auto panes = std::make_unique<Grid>();
    panes->SetColumns({GridLength::Pixel(leftWidth_), GridLength::Auto(), GridLength::Star()});
    panes->SetSpacing(0, 4);
    auto text = std::make_unique<Stack>(true, 10);
    for (const char16_t* p : kParagraphs) text->AddChild(std::make_unique<Label>(p))->SetWrap(true);
    auto scroller = std::make_unique<ScrollViewer>();
    scroller->SetContent(std::move(text));
    auto left = Panel(12);
    left->AddChild(std::move(scroller));
    panes->AddCell(std::move(left), 0, 0);
    auto* splitter = panes->AddCell(std::make_unique<SplitterBar>(), 0, 1);
    Grid* panesGrid = panes.get();
    splitter->onDrag = [this, panesGrid](float delta) {
      leftWidth_ = std::max(160.0f, leftWidth_ + delta);
      panesGrid->SetColumns({GridLength::Pixel(leftWidth_), GridLength::Auto(), GridLength::Star()});
    };
    auto right = Panel(12);
    auto shapes = std::make_unique<Stack>(true, 8);
    shapes->AddChild(std::make_unique<Label>(texts_.shapes, LabelStyle::Caption))
        ->SetColorKind(ColorKind::TextSecondary);
    shapes->AddChild(std::make_unique<Demo::ShapesPanel>());
    right->AddChild(std::move(shapes));
    panes->AddCell(std::move(right), 0, 2);
    return panes;
  }

  Texts texts_;
  float leftWidth_ = 420;
  Demo::Pages* pages_ = nullptr;
  Grid* root_ = nullptr;
  Widget* content_ = nullptr;
  std::vector<Button*> navigationButtons_;
};

int32_t RunDialog(Window& owner, const Texts& texts) {
  Dialog dialog;
  WindowOptions options;
  options.title = texts.dialogTitle;
  options.clientSize = {380, 100};
  options.resizable = false;
  options.minimizeBox = false;
  dialog.SetOptions(options);
  auto root = std::make_unique<Stack>(true, 16);
  root->SetMargin({24, 20, 24, 20});
  root->AddChild(std::make_unique<Label>(texts.dialogMessage))->SetWrap(true);
  auto row = std::make_unique<Stack>(false, 8);
  row->SetHorizontalAlignment(Alignment::End);
  auto* ok = row->AddChild(std::make_unique<Button>(std::u16string(ToolkitText(ToolkitTextId::Ok))));
  auto* cancel = row->AddChild(std::make_unique<Button>(std::u16string(ToolkitText(ToolkitTextId::Cancel))));
  ok->SetDefault(true);
  ok->SetResult(1);
  cancel->SetResult(2);
  ok->SetMinWidth(92);
  cancel->SetMinWidth(92);
  root->AddChild(std::move(row));
  dialog.SetRoot(std::move(root));
  dialog.SetDefaultButton(ok);
  dialog.SetCancelButton(cancel);
  dialog.SetThemeProvider([&owner] { return owner.theme(); });
  return dialog.ShowModal(&owner);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<UiLanguage> language;
  std::optional<ThemeChoice> themeChoice;
  WindowOptions options;
  options.clientSize = {900, 600};
  std::u16string shotPath;
  bool openDialog = false;
  bool exitWhenReady = false;
  Demo::Page page = Demo::Page::Overview;
  bool openOnPage = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--lang") {
      std::string v = next;
      language = v == "ko" ? UiLanguage::Korean : v == "ja" ? UiLanguage::Japanese : UiLanguage::English;
      ++i;
    } else if (arg == "--theme") {
      themeChoice = std::strcmp(next, "dark") == 0 ? ThemeChoice::Dark : ThemeChoice::Light;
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
    } else if (arg == "--page" && Demo::PageNamed(next)) {
      page = *Demo::PageNamed(next);
      ++i;
    } else if (arg == "--open") {
      openOnPage = true;
    } else if (arg == "--dialog") {
      openDialog = true;
    } else if (arg == "--exit-when-ready") {
      exitWhenReady = true;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
  }

  if (!InitToolkit({true, true}, u"CorvanWidgetDemo", u"CorvanWidgetDemo")) return 1;
  if (language) SetUiLanguage(*language);
  if (themeChoice) SetThemeChoice(*themeChoice);
  Texts texts = TextsFor(CurrentUiLanguage());

  DemoWindow window(texts);
  options.title = texts.title;
  window.SetMinimumSize({640, 420});
  auto openDialogNow = [&] {
    std::printf("dialog result %d\n", RunDialog(window, texts));
    std::fflush(stdout);
  };
  Demo::Pages pages(window, CurrentUiLanguage());
  window.Build(openDialogNow, pages, page);
  if (!window.Create(options)) {
    std::fprintf(stderr, "cannot create the window (graphics device error 0x%08lx)\n",
                 GraphicsDevice::Instance().DeviceError());
    return 1;
  }
  window.SetCloseHandler([] {
    Application::Instance().Quit(0);
    return true;
  });
  bool ready = false;
  int settled = 0;
  uint64_t poll = 0;
  // Once the area to capture is on the screen: the readiness line, then the rest.
  auto announce = [&](Rect area) {
    std::printf("ready %.0f %.0f %.0f %.0f\n", area.x, area.y, area.width, area.height);
    std::fflush(stdout);
    Application::Instance().Post([&] {
      if (!shotPath.empty()) {
        PixelImage shot = RenderOffscreen(window, window.clientSize(), window.theme(), window.dpi() / 96);
        std::printf("shot %s\n", WritePngFile(shot, shotPath) ? "saved" : "failed");
        std::fflush(stdout);
      }
      if (exitWhenReady) Application::Instance().Quit(0);
      if (openDialog) openDialogNow();
    });
  };
  window.SetFrameObserver([&](uint64_t frames) {
    // The first frame may be presented before the window is mapped on the
    // screen (Wine does so); the second one is drawn onto the visible window.
    if (frames < 2) return window.RequestFrame();
    if (ready || window.animator().HasRunning()) return;
    // The pointer may rest on a control (X starts it at the screen's centre),
    // and the shot must not depend on it: it is moved off the window, and where
    // Wine keeps it in place the window is told it left.
    if (window.Hovered()) {
      SetCursorPos(0, 0);
      PostMessageW(window.handle(), WM_MOUSELEAVE, 0, 0);
      settled = 0;
    }
    if (++settled < 4) return window.RequestFrame();
    ready = true;
    if (openOnPage) Application::Instance().Post([&] { pages.Open(page); });
    // What was opened draws in windows of its own: their frames are watched.
    poll = window.SetTimer(
        nullptr, 0.05,
        [&] {
          std::optional<Rect> area = pages.ShotArea(openOnPage ? page : Demo::Page::Overview);
          if (!area) return;
          window.KillTimer(poll);
          announce(*area);
        },
        true);
  });
  window.Show();
  return Application::Instance().Run();
}
