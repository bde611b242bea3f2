/*
 * Tests the row commands against a recording shell with a stepped clock, the byte layout of drop
 * data, the row menu and sort cycling, and a ResultList in a test host. The host holds two rows: a
 * document with stored text and a hit found only by name. The shell records calls as text lines,
 * and the tests compare those lines. Automation mode sends those lines to a trace instead of the
 * shell.
 */
#include "ui/result_list.h"

#include <gtest/gtest.h>

#include "ui/ui_test_support.h"
#include "widget/list/list_header.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"
#include "widget/testing/test_host.h"

namespace Corvan::Search::App {
namespace {

using Testing::RecordingShell;
using Toolkit::Point;
using Toolkit::PointerButton;
using Toolkit::Input::MenuItemKind;
using Toolkit::List::SortState;
using Calls = std::vector<std::u16string>;

// ---- Open rules and row commands ----

TEST(OpenRuleTest, OpenRulesFollowTheExtension) {
  // Extensions match regardless of case, and only the file name's final extension counts. A folder
  // named "tools.exe", a file named "exe" and "x.exe.txt" all get the default rule.
  const std::pair<std::u16string_view, OpenRule> cases[] = {
      {u"C:\\dl\\setup.exe", OpenRule::ShowLocation},
      {u"C:\\dl\\SETUP.EXE", OpenRule::ShowLocation},
      {u"C:\\dl\\x.msi", OpenRule::ShowLocation},
      {u"C:\\dl\\x.scr", OpenRule::ShowLocation},
      {u"C:\\s\\run.ps1", OpenRule::Edit},
      {u"C:\\s\\a.BAT", OpenRule::Edit},
      {u"C:\\s\\tool.py", OpenRule::Edit},
      {u"C:\\s\\x.reg", OpenRule::Edit},
      {u"C:\\d\\report.docx", OpenRule::Default},
      {u"C:\\d\\exe", OpenRule::Default},
      {u"C:\\tools.exe\\readme", OpenRule::Default},
      {u"C:\\d\\x.exe.txt", OpenRule::Default},
  };
  for (const auto& [path, rule] : cases) {
    // The path is narrowed one code unit at a time for the failure message; every case is ASCII.
    EXPECT_EQ(OpenRuleFor(path), rule) << std::string(path.begin(), path.end());
  }
}

struct RowCommandsTest : ::testing::Test {
  // The clock lambda reads nowMs, so tests step time by changing that field. The trace lambda
  // collects lines written in automation mode.
  RowCommands Make(bool automation) {
    return RowCommands(
        shell, [this] { return nowMs; }, [this](std::u16string_view line) { trace.emplace_back(line); }, automation);
  }
  RecordingShell shell;
  double nowMs = 5000;
  Calls trace;
};

TEST_F(RowCommandsTest, OpenNeverStartsProgramsAndEditsScripts) {
  shell.existing = {u"C:\\dl\\setup.exe", u"C:\\s\\run.ps1", u"C:\\d\\a.docx"};
  RowCommands commands = Make(false);
  commands.Open(u"C:\\dl\\setup.exe");
  // Steps of 1000 ms keep each open outside the 700 ms repeat guard tested below.
  nowMs += 1000;
  commands.Open(u"C:\\s\\run.ps1");
  nowMs += 1000;
  commands.Open(u"C:\\d\\a.docx");
  EXPECT_EQ(shell.calls, (Calls{u"show C:\\dl\\setup.exe", u"edit C:\\s\\run.ps1", u"open C:\\d\\a.docx"}));
  EXPECT_TRUE(trace.empty());
}

TEST_F(RowCommandsTest, AFailedEditFallsBackToNotepad) {
  shell.existing = {u"C:\\s\\run.ps1"};
  // editFails makes the edit call fail, and the expected follow-up is the notepad call.
  shell.editFails = true;
  Make(false).Open(u"C:\\s\\run.ps1");
  EXPECT_EQ(shell.calls, (Calls{u"edit C:\\s\\run.ps1", u"notepad C:\\s\\run.ps1"}));
}

TEST_F(RowCommandsTest, AMissingFileIsExplainedAndNotOpened) {
  // shell.existing is empty, so each command reports "missing" and nothing is opened.
  RowCommands commands = Make(false);
  commands.Open(u"C:\\gone.docx");
  commands.OpenLocation(u"C:\\gone.docx");
  EXPECT_EQ(shell.calls, (Calls{u"missing", u"missing"}));
}

TEST_F(RowCommandsTest, OpensWithin700MillisecondsCountOnce) {
  shell.existing = {u"C:\\d\\a.docx"};
  RowCommands commands = Make(false);
  commands.Open(u"C:\\d\\a.docx");
  // At 699 ms the second open is swallowed; one more millisecond reaches 700 and it counts. The
  // boundary is exclusive.
  nowMs += 699;
  commands.Open(u"C:\\d\\a.docx");
  EXPECT_EQ(shell.calls.size(), 1u);
  nowMs += 1;
  commands.Open(u"C:\\d\\a.docx");
  EXPECT_EQ(shell.calls.size(), 2u);
}

TEST_F(RowCommandsTest, LocationCopyAndDragReachTheShell) {
  shell.existing = {u"C:\\d\\a.docx"};
  RowCommands commands = Make(false);
  commands.OpenLocation(u"C:\\d\\a.docx");
  commands.CopyPath(u"C:\\d\\a.docx");
  commands.Drag(u"C:\\d\\a.docx");
  EXPECT_EQ(shell.calls, (Calls{u"show C:\\d\\a.docx", u"copy C:\\d\\a.docx", u"drag C:\\d\\a.docx"}));
}

TEST_F(RowCommandsTest, AutomationModeTracesInsteadOfActing) {
  RowCommands commands = Make(true);
  commands.Open(u"C:\\dl\\setup.exe");
  // The repeat guard still applies in automation mode, so only one open line is traced.
  commands.Open(u"C:\\dl\\setup.exe");  // within the guard
  commands.OpenLocation(u"C:\\d\\a b.docx");
  commands.CopyPath(u"C:\\d\\a b.docx");
  commands.Drag(u"C:\\d\\a b.docx");
  EXPECT_EQ(trace, (Calls{u"open C:\\dl\\setup.exe", u"show C:\\d\\a b.docx", u"copy C:\\d\\a b.docx",
                          u"drag C:\\d\\a b.docx"}));
  EXPECT_TRUE(shell.calls.empty());  // not even asked whether files exist
}

TEST(DropFilesTest, OneWidePathAfterA20ByteHeaderAndTwoTerminators) {
  // Eight UTF-16 units make 16 bytes; two 2-byte terminators add 4, after the 20-byte header.
  std::vector<uint8_t> data = DropFilesData(u"C:\\문.txt");
  ASSERT_EQ(data.size(), 20u + 8 * 2 + 4);
  EXPECT_EQ(data[0], 20);  // offset of the list
  EXPECT_EQ(data[16], 1);  // wide characters
  EXPECT_EQ(data[20], 'C');
  // The fourth unit sits at 20 + 3 * 2 = 26.
  EXPECT_EQ(data[26], 0x38);  // U+BB38, low byte first
  EXPECT_EQ(data[27], 0xBB);
  EXPECT_EQ(std::vector<uint8_t>(data.end() - 4, data.end()), std::vector<uint8_t>(4, 0));
}

// ---- Menu ----

TEST(RowMenuTest, ItemsInOrderWithTheSortMarked) {
  // Size sorting is column 3, so sort item 1 + 3 = 4 is the checked one.
  auto items = RowMenuItems(true, {kSizeColumn, 1});
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0].text, u"Open");
  EXPECT_EQ(items[1].text, u"Open file location");
  EXPECT_EQ(items[2].text, u"View whole document");
  EXPECT_TRUE(items[2].enabled);
  EXPECT_EQ(items[3].kind, MenuItemKind::Separator);
  EXPECT_EQ(items[4].id, kMenuCopyPath);
  EXPECT_EQ(items[6].text, u"Search only in this folder");
  EXPECT_EQ(items[8].text, u"Sort by");
  const auto& sort = items[8].children;
  ASSERT_EQ(sort.size(), 6u);
  const char16_t* titles[] = {u"Best match", u"Name", u"Folder", u"Date modified", u"Size", u"Type"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(sort[i].text, titles[i]);
    EXPECT_EQ(sort[i].kind, MenuItemKind::Radio);
    EXPECT_EQ(sort[i].id, int32_t(kMenuSortBestMatch + i));
    EXPECT_EQ(sort[i].checked, i == 4);
  }
  // A default SortState has a negative column, so "Best match" is checked.
  auto nameOnly = RowMenuItems(false, {});
  EXPECT_FALSE(nameOnly[2].enabled);
  EXPECT_TRUE(nameOnly[8].children[0].checked);
}

TEST(RowMenuTest, SortChoicesStartInTheColumnsDirectionAndFlip) {
  SortState s;
  // Size starts descending, then flips, then returns, following SortAfterMenuChoice's
  // own-direction rule.
  s = SortAfterMenuChoice(s, kSizeColumn);
  EXPECT_EQ(s, (SortState{kSizeColumn, 1}));  // largest first
  s = SortAfterMenuChoice(s, kSizeColumn);
  EXPECT_EQ(s, (SortState{kSizeColumn, 0}));
  s = SortAfterMenuChoice(s, kSizeColumn);
  EXPECT_EQ(s, (SortState{kSizeColumn, 1}));
  // Moving from a sorted Size column to Name starts Name ascending; Name's own direction is 0.
  EXPECT_EQ(SortAfterMenuChoice(s, kNameColumn), (SortState{kNameColumn, 0}));
  EXPECT_EQ(SortAfterMenuChoice({kNameColumn, 0}, kNameColumn), (SortState{kNameColumn, 1}));
  EXPECT_EQ(SortAfterMenuChoice({}, kModifiedColumn), (SortState{kModifiedColumn, 1}));
  EXPECT_EQ(SortAfterMenuChoice({kModifiedColumn, 1}, -1), SortState{});
}

// ---- The list in a host ----

struct ResultListTest : ::testing::Test {
  // The clock turns host seconds into milliseconds. Row 0 has an id and a text length (stored
  // text); row 1 has only a path.
  ResultListTest()
      : rows(Platform::PathStyle::Windows, {}),
        commands(
            shell, [this] { return host.Now() * 1000; }, {}, false) {
    list = host.SetRoot(std::make_unique<ResultList>());
    list->SetSmoothScrolling(false);
    list->SetRows(&rows);
    list->SetCommands(&commands);
    Hit doc;
    doc.id = 4;
    doc.path = u"C:\\docs\\plan.docx";
    doc.textLength = 100;
    Hit name;
    name.path = u"C:\\dl\\setup.exe";
    rows.Assign({doc, name});
    shell.existing = {doc.path, name.path};
    list->Refresh();
    host.SetClientSize({800, 300});
    host.Layout();
  }
  // Assumes a 32-pixel header and 32-pixel rows, and aims at a row's middle; for example, row 1 is
  // at y = 96.
  float RowY(int64_t row) const { return float(32 + row * 32 + 16); }
  void DoubleClick(int64_t row) {
    Point p{40, RowY(row)};
    host.Click(p);
    // A second press with click count 2 makes the double click that activates the row.
    host.PointerDown({p, PointerButton::Left, 0, 2});
    host.Release(p);
  }

  Toolkit::Testing::ScopedFakeTextEngine engine;
  Toolkit::Testing::ScopedFakePlatformServices platform;
  Toolkit::Testing::TestHost host;
  RecordingShell shell;
  ResultRows rows;
  RowCommands commands;
  ResultList* list;
};

TEST_F(ResultListTest, FiveColumnsWithTheirTitlesWidthsAndAlignment) {
  const auto& columns = list->columns();
  ASSERT_EQ(columns.size(), 5u);
  const char16_t* titles[] = {u"Name", u"Folder", u"Date modified", u"Size", u"Type"};
  const float widths[] = {200, 150, 136, 80, 68};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(columns[i].title, titles[i]);
    EXPECT_EQ(columns[i].width, widths[i]);
    EXPECT_EQ(columns[i].alignment, i == 3 ? Toolkit::TextAlignment::Trailing : Toolkit::TextAlignment::Leading);
  }
  EXPECT_EQ(list->AccessAutomationId(), u"search.results");
  EXPECT_EQ(list->AccessName(), u"Search results");
  EXPECT_EQ(list->selectionMode(), Toolkit::List::SelectionMode::Single);
}

TEST_F(ResultListTest, DoubleClickAndEnterOpenTheRow) {
  // setup.exe gets the show-location rule, so a double click shows it instead of running it.
  DoubleClick(1);
  EXPECT_EQ(shell.calls, (Calls{u"show C:\\dl\\setup.exe"}));
  // One host second is 1000 ms, so the repeat guard cannot swallow the next open.
  host.AdvanceTime(1);
  list->Focus(Toolkit::FocusReason::Keyboard);
  list->SelectOnly(0);
  host.PressKey(Toolkit::Key::Enter);
  EXPECT_EQ(shell.calls.back(), u"open C:\\docs\\plan.docx");
}

TEST_F(ResultListTest, EscapeAndCtrlFReturnToTheSearchBox) {
  int returns = 0;
  list->onReturnToSearch = [&] { ++returns; };
  list->Focus(Toolkit::FocusReason::Keyboard);
  // PressKey returns whether the key was handled, so both shortcuts must be consumed.
  EXPECT_TRUE(host.PressKey(Toolkit::Key::Escape));
  EXPECT_TRUE(host.PressKey('F', Toolkit::Modifier::Ctrl));
  host.PressKey('F');  // plain F is type-ahead, not a return
  EXPECT_EQ(returns, 2);
}

TEST_F(ResultListTest, HeaderClicksAndMenuChoicesRequestSorts) {
  std::vector<SortState> requests;
  list->onSortRequested = [&](SortState s) { requests.push_back(s); };
  // Name spans x 0..200 and Folder the next 150 pixels, so x = 300 is Folder; a header click
  // starts it ascending.
  host.Click({300, 16});  // the "Folder" title (name is 200 wide)
  list->SelectOnly(0);
  list->RunMenuCommand(kMenuSortBestMatch + 1 + kSizeColumn);
  list->RunMenuCommand(kMenuSortBestMatch + 1 + kSizeColumn);
  // Best match is reported as {-1, 0}, which equals the default state the list ends in.
  list->RunMenuCommand(kMenuSortBestMatch);
  EXPECT_EQ(requests, (std::vector<SortState>{{kFolderColumn, 0}, {kSizeColumn, 1}, {kSizeColumn, 0}, {-1, 0}}));
  EXPECT_EQ(list->sortState(), SortState{});
}

TEST_F(ResultListTest, MenuCommandsActOnTheSelectedRow) {
  std::vector<std::u16string> folders;
  std::vector<int64_t> wholeRows;
  list->onSearchInFolder = [&](const std::u16string& f) { folders.push_back(f); };
  list->onViewWholeDocument = [&](int64_t row) { wholeRows.push_back(row); };
  // Nothing is selected yet, so RunMenuCommand returns before any command.
  list->RunMenuCommand(kMenuOpen);  // nothing selected: nothing happens
  EXPECT_TRUE(shell.calls.empty());
  list->SelectOnly(0);
  list->RunMenuCommand(kMenuCopyPath);
  list->RunMenuCommand(kMenuOpenLocation);
  list->RunMenuCommand(kMenuSearchInFolder);
  list->RunMenuCommand(kMenuViewWholeDocument);
  list->SelectOnly(1);
  // Row 1 has no stored text, so only row 0 reaches onViewWholeDocument.
  list->RunMenuCommand(kMenuViewWholeDocument);  // no stored text
  EXPECT_EQ(shell.calls, (Calls{u"copy C:\\docs\\plan.docx", u"show C:\\docs\\plan.docx"}));
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"C:\\docs"}));
  EXPECT_EQ(wholeRows, (std::vector<int64_t>{0}));
}

TEST_F(ResultListTest, RightClickOnARowOpensTheMenuOnEmptySpaceNone) {
  Toolkit::Testing::FakeWindowServices windows;
  // The fake window services let the context menu open inside the test host.
  Toolkit::ScopedWindowServices installed(&windows);
  // Two 32-pixel rows under a 32-pixel header end at y = 96, so y = 250 hits no row.
  host.Click({40, 250}, PointerButton::Right);  // below the rows
  EXPECT_EQ(list->menu(), nullptr);
  host.Click({40, RowY(1)}, PointerButton::Right);
  ASSERT_NE(list->menu(), nullptr);
  EXPECT_TRUE(list->menu()->IsOpen());
  EXPECT_EQ(list->SelectedRow(), 1);
  EXPECT_FALSE(list->menu()->items[2].enabled);  // a file found by name has no stored text
}

TEST_F(ResultListTest, WidthChangesAreReportedAndDriveTheColumns) {
  std::vector<float> widths;
  list->onWidthChanged = [&](float w) { widths.push_back(w); };
  // The fixture already laid out at 800, so only the change to 1000 is reported; the repeated
  // Layout at the same width is not.
  host.SetClientSize({1000, 300});
  host.Layout();
  host.Layout();
  ASSERT_EQ(widths, (std::vector<float>{1000}));
  // 1000 - 284 - 24 = 692; Name = round(0.52 * 692) = 360; Folder = 692 - 360 = 332; the limit is
  // int((332 - 28) / 7.5) = 40.
  EXPECT_EQ(list->ApplyColumnWidths(1000), 40);
  EXPECT_EQ(list->columnModel().At(kNameColumn).width, 360);
  EXPECT_EQ(list->columnModel().At(kFolderColumn).width, 332);
}

}  // namespace
}  // namespace Corvan::Search::App
