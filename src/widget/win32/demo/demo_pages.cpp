/*
 * Builds the demo's pages for the input controls (text boxes, menus, combo boxes, dialogs and
 * toasts) in the UI language given at construction, and later opens their popups for screenshots.
 * Pages::Build makes a page's widget tree from a fresh Texts set and records what the other
 * methods need: the menu anchor and menu items, the period combo box, the toast id and the
 * dialog's host. Open must come after the matching page was built, since it uses those records.
 * ShotArea is polled afterwards and returns the screen area to capture only once every opened
 * popup has presented frames on the screen.
 */
#include "widget/win32/demo/demo_pages.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "kit/message_dialogs.h"
#include "kit/toasts.h"
#include "widget/application.h"
#include "widget/border.h"
#include "widget/button.h"
#include "widget/grid.h"
#include "widget/input/combo_box.h"
#include "widget/input/text_box.h"
#include "widget/label.h"
#include "widget/stack.h"
#include "widget/standard_dialog.h"
#include "widget/win32/window.h"

namespace Corvan::Widget::Demo {

namespace {

using Input::ComboBox;
using Input::MenuItem;
using Input::MenuItemKind;
using Input::TextBox;

// The strings of one language. TextsFor fills it by aggregate initialisation in declaration order,
// so a member added here must also be added at the same position in every language's initialiser
// list.
struct Texts {
  // Page titles in the order of the Page values: the demo window builds one navigation button per
  // entry and gives button i the page Page(i).
  std::vector<std::u16string> titles;
  // Text page.
  std::u16string searchLabel, searchPlaceholder, searchText, mixedLabel, mixedText, passwordLabel, extensionsLabel,
      extensionsText, extensionsError, readOnlyLabel, readOnlyText, notesLabel, notesText;
  // Menu page.
  std::u16string showMenu, menuHint, open, openLocation, copyPath, wrap, sortBy, name, folder, date, size, disabled;
  // Combo page.
  std::u16string periodLabel, formatLabel, scopeLabel, disabledLabel;
  // Combo box items; the indices passed to SetSelected on the combo page index into these lists.
  std::vector<std::u16string> periods, formats, scopes;
  // Dialog page.
  std::u16string info, question, choice, settings, dialogTitle, infoMessage, questionMessage, choiceMessage, download,
      later, skip, settingsTitle, startWithWindows, indexNames, language, settingsNote;
  // Items of the language combo box in the settings dialog.
  std::vector<std::u16string> languages;
  // Toast page.
  std::u16string showToast, showFive, toastTitle, toastBody, toastAction, toastDetails, dontShow;
};

// Returns a complete set for the language. Every page builder calls it again, so the strings are
// never cached, and any language other than Korean or Japanese gets English.
Texts TextsFor(UiLanguage language) {
  switch (language) {
    case UiLanguage::Korean:
      return {{u"개요", u"텍스트 상자", u"메뉴", u"콤보 상자", u"대화 상자", u"알림"},
              u"검색어",
              u"문서에서 찾을 낱말을 입력하세요",
              u"분기 보고서",
              u"한글과 일본어",
              u"한글 문서와 日本語のテキスト",
              u"암호",
              u"확장자",
              u"java, kt; xml",
              u"확장자는 쉼표로 구분합니다.",
              u"읽기 전용",
              u"색인 폴더: C:\\Users\\민수\\AppData",
              u"메모",
              u"첫째 줄\n둘째 줄: 여러 줄 입력\n셋째 줄 third line",
              u"메뉴 보기",
              u"텍스트 상자를 마우스 오른쪽 단추로 클릭해도 메뉴가 열립니다.",
              u"열기(&O)",
              u"파일 위치 열기(&L)",
              u"경로 복사(&C)",
              u"줄 바꿈(&W)",
              u"정렬 기준(&S)",
              u"이름(&N)",
              u"폴더(&F)",
              u"수정한 날짜(&D)",
              u"크기(&Z)",
              u"사용할 수 없음",
              u"수정한 날짜",
              u"문서 형식",
              u"검색할 폴더",
              u"사용 안 함",
              {u"모든 기간", u"오늘", u"이번 주", u"이번 달", u"지난달", u"올해", u"작년"},
              {u"모든 문서", u"한글 (HWP, HWPX)", u"Word", u"Excel", u"PowerPoint", u"텍스트"},
              {u"모든 폴더", u"C:\\Users\\민수\\문서", u"D:\\프로젝트"},
              u"정보",
              u"질문",
              u"선택",
              u"설정",
              u"코반서치",
              u"색인이 최신 상태입니다.",
              u"검색 기록을 지우시겠습니까? 지운 기록은 되돌릴 수 없습니다.",
              u"새 버전 2.1이 나왔습니다.",
              u"다운로드",
              u"나중에",
              u"이 버전 건너뛰기",
              u"코반서치 설정",
              u"Windows 시작 시 실행",
              u"모든 파일 이름 색인",
              u"언어",
              u"일부 설정은 다시 시작한 뒤에 적용됩니다.",
              {u"자동", u"한국어", u"English", u"日本語"},
              u"알림 보기",
              u"알림 다섯 개",
              u"업데이트 가능",
              u"코반서치 2.1을 설치할 수 있습니다.",
              u"지금 설치",
              u"자세히",
              u"다시 표시 안 함"};
    case UiLanguage::Japanese:
      return {{u"概要", u"テキスト ボックス", u"メニュー", u"コンボ ボックス", u"ダイアログ", u"通知"},
              u"検索語",
              u"文書から探す言葉を入力してください",
              u"四半期報告書",
              u"日本語と韓国語",
              u"日本語のテキストと한글 문서",
              u"パスワード",
              u"拡張子",
              u"java, kt; xml",
              u"拡張子はコンマで区切ります。",
              u"読み取り専用",
              u"索引フォルダー: C:\\Users\\健太\\AppData",
              u"メモ",
              u"一行目\n二行目: 複数行の入力\n三行目 third line",
              u"メニューを表示",
              u"テキスト ボックスを右クリックしてもメニューが開きます。",
              u"開く(&O)",
              u"ファイルの場所を開く(&L)",
              u"パスのコピー(&C)",
              u"折り返し(&W)",
              u"並べ替え(&S)",
              u"名前(&N)",
              u"フォルダー(&F)",
              u"更新日時(&D)",
              u"サイズ(&Z)",
              u"使用できません",
              u"更新日時",
              u"文書の種類",
              u"検索するフォルダー",
              u"無効",
              {u"すべての期間", u"今日", u"今週", u"今月", u"先月", u"今年", u"昨年"},
              {u"すべての文書", u"ハングル (HWP, HWPX)", u"Word", u"Excel", u"PowerPoint", u"テキスト"},
              {u"すべてのフォルダー", u"C:\\Users\\健太\\ドキュメント", u"D:\\プロジェクト"},
              u"情報",
              u"質問",
              u"選択",
              u"設定",
              u"コルバンサーチ",
              u"索引は最新の状態です。",
              u"検索履歴を消去しますか? 消去した履歴は元に戻せません。",
              u"新しいバージョン 2.1 が公開されました。",
              u"ダウンロード",
              u"後で",
              u"このバージョンをスキップ",
              u"コルバンサーチの設定",
              u"Windows の起動時に実行",
              u"すべてのファイル名を索引に追加",
              u"言語",
              u"一部の設定は再起動後に有効になります。",
              {u"自動", u"한국어", u"English", u"日本語"},
              u"通知を表示",
              u"通知を 5 件表示",
              u"更新があります",
              u"コルバンサーチ 2.1 をインストールできます。",
              u"今すぐインストール",
              u"詳細",
              u"今後表示しない"};
    default:
      return {{u"Overview", u"Text boxes", u"Menus", u"Combo boxes", u"Dialogs", u"Toasts"},
              u"Search words",
              u"Type what to find in your documents",
              u"quarterly report",
              u"Korean and Japanese",
              u"한글 문서 and 日本語テキスト",
              u"Password",
              u"Extensions",
              u"java, kt; xml",
              u"Separate the extensions with commas.",
              u"Read-only",
              u"Index folder: C:\\Users\\Alex\\AppData",
              u"Notes",
              u"First line\nSecond line: several lines of input\nThird line 셋째 줄",
              u"Show menu",
              u"A right click into the text box opens its menu too.",
              u"&Open",
              u"Open file &location",
              u"&Copy path",
              u"&Wrap lines",
              u"&Sort by",
              u"&Name",
              u"&Folder",
              u"&Date modified",
              u"Si&ze",
              u"Not available",
              u"Date modified",
              u"Document type",
              u"Folder to search",
              u"Disabled",
              {u"Any time", u"Today", u"This week", u"This month", u"Last month", u"This year", u"Last year"},
              {u"All documents", u"Hangul (HWP, HWPX)", u"Word", u"Excel", u"PowerPoint", u"Text"},
              {u"All folders", u"C:\\Users\\Alex\\Documents", u"D:\\Projects"},
              u"Information",
              u"Question",
              u"Choice",
              u"Settings",
              u"CorvanSearch",
              u"The index is up to date.",
              u"Clear the search history? It cannot be brought back.",
              u"Version 2.1 is available.",
              u"Download",
              u"Later",
              u"Skip this version",
              u"CorvanSearch settings",
              u"Start with Windows",
              u"Index all file names",
              u"Language",
              u"Some settings take effect after a restart.",
              {u"Automatic", u"한국어", u"English", u"日本語"},
              u"Show a toast",
              u"Show five toasts",
              u"Update available",
              u"CorvanSearch 2.1 can be installed.",
              u"Install now",
              u"Details",
              u"Don't show again"};
  }
}

// A small label in the secondary text colour, used above fields and as a hint line.
std::unique_ptr<Label> Caption(const std::u16string& text) {
  auto label = std::make_unique<Label>(text, LabelStyle::Caption);
  label->SetColorKind(ColorKind::TextSecondary);
  return label;
}

// A caption above a control, in a column.
template <class T>
T* Field(Stack& column, const std::u16string& caption, std::unique_ptr<T> control) {
  // Caption and control are stacked vertically, 4 DIPs apart, as one child of the column.
  auto field = std::make_unique<Stack>(true, 4);
  field->AddChild(Caption(caption));
  // The returned pointer stays valid while the column's widget tree lives, because the field stack
  // owns the control and the column owns the field.
  T* added = field->AddChild(std::move(control));
  column.AddChild(std::move(field));
  return added;
}

// A fixed-width column aligned to the start on both axes, so it keeps its width instead of
// stretching over the page.
std::unique_ptr<Stack> Column(float width) {
  auto column = std::make_unique<Stack>(true, 12);
  column->SetWidth(width);
  column->SetHorizontalAlignment(Alignment::Start);
  column->SetVerticalAlignment(Alignment::Start);
  return column;
}

// Null for a host that is not a Window. Callers then report the host as not presented, or as an
// empty rectangle.
Window* WindowOf(Host& host) { return dynamic_cast<Window*>(&host); }

// The window has presented two frames since it was first seen visible: under
// load Wine may present frames of a new window before X shows it. Asks for the
// frames it waits for.
bool Presented(Host& host) {
  // Keyed by host address, it holds the window's frame count at the moment that host was first
  // found visible.
  static std::map<Host*, uint64_t> firstVisibleFrame;
  Window* window = WindowOf(host);
  if (!window) return false;
  if (IsWindowVisible(window->handle())) {
    // try_emplace stores the count only on the first visible call. Example: if the host is first
    // visible at frame 5, this returns true from frame 7 on, once no animation is running.
    uint64_t first = firstVisibleFrame.try_emplace(&host, window->FrameCount()).first->second;
    if (window->FrameCount() >= first + 2 && !window->animator().HasRunning()) return true;
  }
  // Each false answer asks for another frame, so the frame count keeps advancing while a caller
  // polls.
  window->RequestFrame();
  return false;
}

// The whole window rectangle, frame included, in screen pixels. A non-Window host yields an
// all-zero rectangle.
Rect WindowRectOf(Host& host) {
  RECT r = {};
  if (Window* window = WindowOf(host)) GetWindowRect(window->handle(), &r);
  return {float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
}

// The client origin is converted to screen pixels. GetClientRect's right and bottom are the width
// and height, because its left and top are 0.
Rect ClientRectOf(Window& window) {
  POINT origin = {0, 0};
  ClientToScreen(window.handle(), &origin);
  RECT client = {};
  GetClientRect(window.handle(), &client);
  return {float(origin.x), float(origin.y), float(client.right), float(client.bottom)};
}

// The smallest rectangle holding both. Example: {0,0,10,10} and {5,5,10,10} give {0,0,15,15}.
Rect Union(Rect a, Rect b) {
  float left = std::min(a.x, b.x);
  float top = std::min(a.y, b.y);
  return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

}  // namespace

// Maps a --page value to its Page. For any other name it returns nullopt, and main then reports
// the argument as unknown.
std::optional<Page> PageNamed(const std::string& name) {
  if (name == "overview") return Page::Overview;
  if (name == "text") return Page::Text;
  if (name == "menus") return Page::Menus;
  if (name == "combo") return Page::Combo;
  if (name == "dialogs") return Page::Dialogs;
  if (name == "toasts") return Page::Toasts;
  return std::nullopt;
}

Pages::Pages(Window& window, UiLanguage language) : window_(window), language_(language) {}

// Closes the menu in case it is still open before the members are destroyed.
Pages::~Pages() { menu_.Close(); }

std::vector<std::u16string> Pages::Titles() const { return TextsFor(language_).titles; }

// Overview yields nullptr because the demo window builds that page itself.
std::unique_ptr<Widget> Pages::Build(Page page) {
  switch (page) {
    case Page::Text: return TextPage();
    case Page::Menus: return MenuPage();
    case Page::Combo: return ComboPage();
    case Page::Dialogs: return DialogPage();
    case Page::Toasts: return ToastPage();
    case Page::Overview: break;
  }
  return nullptr;
}

// ---- Text boxes ----

std::unique_ptr<Widget> Pages::TextPage() {
  Texts t = TextsFor(language_);
  auto columns = std::make_unique<Stack>(false, 24);
  auto left = Column(320);
  auto* search = Field(*left, t.searchLabel, std::make_unique<TextBox>());
  search->SetPlaceholder(t.searchPlaceholder);
  search->SetName(t.searchLabel);
  search->SetText(t.searchText);
  auto* mixed = Field(*left, t.mixedLabel, std::make_unique<TextBox>());
  mixed->SetText(t.mixedText);
  auto* password = Field(*left, t.passwordLabel, std::make_unique<TextBox>());
  password->SetPassword(true);
  password->SetCapsLockHint(true);
  password->SetText(u"corvan-2024");
  auto* extensions = Field(*left, t.extensionsLabel, std::make_unique<TextBox>());
  std::u16string error = t.extensionsError;
  // Returns the error text when the input contains a semicolon and an empty string otherwise. The
  // initial text holds one in every language, so the box starts out invalid.
  extensions->validate = [error](const std::u16string& text) {
    return text.find(u';') != std::u16string::npos ? error : std::u16string();
  };
  extensions->SetText(t.extensionsText);
  // The same error message is also shown below the box as a caption in the critical colour.
  left->AddChild(Caption(error))->SetColorKind(ColorKind::Critical);
  columns->AddChild(std::move(left));

  auto right = Column(320);
  auto* readOnly = Field(*right, t.readOnlyLabel, std::make_unique<TextBox>());
  readOnly->SetText(t.readOnlyText);
  readOnly->SetReadOnly(true);
  auto* disabled = Field(*right, t.disabledLabel, std::make_unique<TextBox>());
  disabled->SetText(t.searchText);
  disabled->SetEnabled(false);
  auto* notes = Field(*right, t.notesLabel, std::make_unique<TextBox>());
  notes->SetMultiLine(true);
  notes->SetVisibleLines(4);
  notes->SetText(t.notesText);
  columns->AddChild(std::move(right));
  // The mixed-script box has the keyboard focus, its text all selected.
  Application::Instance().Post([link = mixed->Link()] {
    if (link->widget) link->widget->Focus(FocusReason::Keyboard);
  });
  return columns;
}

// ---- Menus ----

std::unique_ptr<Widget> Pages::MenuPage() {
  Texts t = TextsFor(language_);
  auto column = Column(420);
  auto* show = column->AddChild(std::make_unique<Button>(t.showMenu));
  show->SetHorizontalAlignment(Alignment::Start);
  show->SetChevron(0xE70D);
  show->onClick = [this] { ShowMenu(false); };
  // Remembered so that ShowMenu can place the menu below this button's screen bounds.
  menuAnchor_ = show;
  column->AddChild(Caption(t.menuHint));
  Field(*column, t.searchLabel, std::make_unique<TextBox>())->SetText(t.mixedText);

  MenuItem open = MenuItem::Command(t.open, 0xE8E5, {}, u"Enter");
  MenuItem location = MenuItem::Command(t.openLocation, 0xE838);
  MenuItem copy = MenuItem::Command(t.copyPath, 0, {}, u"Ctrl+C");
  MenuItem wrap = MenuItem::Command(t.wrap);
  wrap.kind = MenuItemKind::Check;
  wrap.checked = true;
  std::vector<MenuItem> sortItems;
  // Iterates over addresses, so the check compares pointers and only the date item starts checked.
  // Radio group 1 ties the four items together.
  for (const std::u16string* text : {&t.name, &t.folder, &t.date, &t.size}) {
    MenuItem item = MenuItem::Command(*text);
    item.kind = MenuItemKind::Radio;
    item.radioGroup = 1;
    item.checked = text == &t.date;
    sortItems.push_back(std::move(item));
  }
  MenuItem off = MenuItem::Command(t.disabled);
  off.enabled = false;
  // This list is what ShowMenu opens. The sort order submenu is the sixth entry, after a
  // separator.
  menu_.items = {open,
                 location,
                 MenuItem::Separator(),
                 copy,
                 wrap,
                 MenuItem::Submenu(t.sortBy, std::move(sortItems)),
                 MenuItem::Separator(),
                 off};
  // Prints the invoked item's id and flushes, so a test reading stdout sees it at once.
  menu_.onInvoke = [](const MenuItem& item) {
    std::printf("menu item %d\n", item.id);
    std::fflush(stdout);
  };
  return column;
}

void Pages::ShowMenu(bool fromKeyboard) {
  // Until the menu page has been built there is no anchor, and nothing opens.
  if (!menuAnchor_) return;
  menu_.ShowBelow(&window_, menuAnchor_->ScreenBounds(), fromKeyboard);
}

// ---- Combo boxes ----

std::unique_ptr<Widget> Pages::ComboPage() {
  Texts t = TextsFor(language_);
  auto column = Column(320);
  // Kept so that Open and ShotArea can reach this box and its list popup.
  combo_ = Field(*column, t.periodLabel, std::make_unique<ComboBox>());
  combo_->SetItems(t.periods);
  // Index 2 of the periods, which is "This week" in English.
  combo_->SetSelected(2);
  combo_->SetName(t.periodLabel);
  auto* formats = Field(*column, t.formatLabel, std::make_unique<ComboBox>());
  formats->SetItems(t.formats);
  formats->SetSelected(1);
  auto* scope = Field(*column, t.scopeLabel, std::make_unique<ComboBox>());
  scope->SetEditable(true);
  scope->SetItems(t.scopes);
  scope->SetSelected(1);
  auto* off = Field(*column, t.disabledLabel, std::make_unique<ComboBox>());
  off->SetItems(t.formats);
  off->SetSelected(0);
  off->SetEnabled(false);
  return column;
}

// ---- Dialogs ----

int32_t Pages::RunQuestion() {
  Texts t = TextsFor(language_);
  // Shared by the question button and by Open for screenshots; it returns the message box's
  // result.
  return Kit::ShowMessage(&window_, t.dialogTitle, t.questionMessage, Kit::MessageButtons::YesNoCancel,
                          Kit::MessageIcon::Question);
}

std::unique_ptr<Widget> Pages::DialogPage() {
  Texts t = TextsFor(language_);
  auto column = Column(320);
  // Each button prints the result its dialog returned. The column is captured by reference, which
  // works because add is only called within this function.
  auto add = [&](const std::u16string& text, std::function<int32_t()> run) {
    auto* button = column->AddChild(std::make_unique<Button>(text));
    button->SetMinWidth(200);
    button->SetHorizontalAlignment(Alignment::Start);
    button->onClick = [run] {
      std::printf("dialog result %d\n", run());
      std::fflush(stdout);
    };
  };
  // ShowInfo's result is not used, so this button always prints 1.
  add(t.info, [this, t] {
    Kit::ShowInfo(&window_, t.dialogTitle, t.infoMessage);
    return 1;
  });
  add(t.question, [this] { return RunQuestion(); });
  add(t.choice, [this, t] {
    return Kit::ShowChoice(&window_, t.dialogTitle, t.choiceMessage, {t.download, t.later, t.skip}, 0,
                           Kit::MessageIcon::Information);
  });
  add(t.settings, [this, t] {
    StandardDialog dialog(480);
    dialog.AddCheckBox(t.startWithWindows, true);
    dialog.AddCheckBox(t.indexNames, false);
    dialog.AddComboBox(t.languages, 0, t.language);
    dialog.AddNote(t.settingsNote);
    dialog.AddButton(std::u16string(ToolkitText(ToolkitTextId::Ok)), 1, true);
    dialog.AddButton(std::u16string(ToolkitText(ToolkitTextId::Cancel)), 2, false, true);
    // Returns the result that ShowModal gives; the OK button was added with 1 and Cancel with 2.
    return dialog.ShowModal(&window_, t.settingsTitle);
  });
  return column;
}

// ---- Toasts ----

uint64_t Pages::ShowToast(int severity, double displayTime) {
  Texts t = TextsFor(language_);
  Kit::ToastSpec toastSpec;
  toastSpec.title = t.toastTitle;
  toastSpec.body = t.toastBody;
  // Any severity wraps into 0 to 3. The five-toast button passes 0 to 4, which gives 0, 1, 2, 3,
  // 0.
  toastSpec.severity = Kit::ToastSeverity(severity % 4);
  toastSpec.displayTime = displayTime;
  toastSpec.buttons = {{t.toastAction, true, {}}, {t.toastDetails, false, {}}};
  toastSpec.moreItems = {{t.dontShow, {}}};
  toastSpec.onClosed = [](Kit::ToastClosed reason) {
    std::printf("toast closed %d\n", int(reason));
    std::fflush(stdout);
  };
  // The returned id is what ShotArea later uses to find this toast's popup.
  return Kit::Toasts::Instance().Show(std::move(toastSpec));
}

std::unique_ptr<Widget> Pages::ToastPage() {
  Texts t = TextsFor(language_);
  auto column = Column(320);
  auto* one = column->AddChild(std::make_unique<Button>(t.showToast));
  one->SetHorizontalAlignment(Alignment::Start);
  one->onClick = [this] { ShowToast(0, 6); };
  auto* five = column->AddChild(std::make_unique<Button>(t.showFive));
  five->SetHorizontalAlignment(Alignment::Start);
  five->onClick = [this] {
    // The toasts differ in severity and get display times of 6 to 10.
    for (int i = 0; i < 5; ++i) ShowToast(i, 6 + i);
  };
  return column;
}

// ---- Opening for screenshots ----

void Pages::Open(Page page) {
  switch (page) {
    case Page::Menus:
      ShowMenu(true);
      // Four Down presses and then Right move through the menu by keyboard. ShotArea accepts the
      // menu only once the session has at least two levels.
      window_.KeyDown({Key::Down});
      window_.KeyDown({Key::Down});
      window_.KeyDown({Key::Down});
      window_.KeyDown({Key::Down});
      window_.KeyDown({Key::Right});
      break;
    case Page::Combo:
      if (combo_) combo_->Open();
      break;
    case Page::Dialogs: {
      // The hook records the host of each dialog as it opens. RunQuestion is modal inside this
      // call, so dialogHost_ is set only while the question is open and is cleared once it
      // returns.
      ScopedApplicationHooks hooks({{}, [this](Host& dialog, const std::u16string&) { dialogHost_ = &dialog; }});
      std::printf("dialog result %d\n", RunQuestion());
      std::fflush(stdout);
      dialogHost_ = nullptr;
      break;
    }
    // Its id is kept for ShotArea.
    case Page::Toasts: toast_ = ShowToast(1, 0); break;
    default: break;
  }
}

// Returns nullopt until whatever Open showed is presented. The demo polls it on a timer and stops
// at the first value.
std::optional<Rect> Pages::ShotArea(Page page) {
  Rect client = ClientRectOf(window_);
  switch (page) {
    case Page::Menus: {
      Input::MenuSession* session = menu_.session();
      // Wait until the submenu is open as well.
      if (!session || session->LevelCount() < 2) return std::nullopt;
      Rect area = client;
      for (int32_t i = 0; i < session->LevelCount(); ++i) {
        // Every level's popup must have presented its frames before the union counts.
        if (!Presented(session->PopupAt(i)->host())) return std::nullopt;
        area = Union(area, session->PopupAt(i)->ScreenRect());
      }
      return area;
    }
    case Page::Combo: {
      IPopupSurface* list = combo_ ? combo_->popup().surface() : nullptr;
      // The list must be open and presented; a missing combo box or surface also means not ready
      // yet.
      if (!list || !list->IsOpen() || !Presented(list->host())) return std::nullopt;
      return Union(client, list->ScreenRect());
    }
    case Page::Dialogs:
      if (!dialogHost_ || !Presented(*dialogHost_)) return std::nullopt;
      // The dialog's whole window, frame included, is joined with the owner's client area.
      return Union(client, WindowRectOf(*dialogHost_));
    case Page::Toasts: {
      IPopupSurface* popup = Kit::Toasts::Instance().Popup(toast_);
      if (!popup || !Presented(popup->host())) return std::nullopt;
      // Only the toast's own rectangle, without the client area.
      return popup->ScreenRect();
    }
    // Overview and Text open nothing, so the client area is ready at once.
    default: return client;
  }
}

}  // namespace Corvan::Widget::Demo
