/*
 * These tests drive a ListView through a TestHost with pointer, key, text, wheel and clock events,
 * with fake text and platform services installed. They check the outcome through selected ranges,
 * the focus row, scroll offsets, callbacks and the calls a RecordingCanvas records for a frame.
 * The fixture builds a 300 by 132 client with one 200 DIP "Name" column over ten "row N" names. In
 * that geometry a 32 DIP header sits over 32 DIP rows, so rows 0 to 2 fit fully and row 3 only
 * partly. Helpers turn row numbers into pointer positions at each row's middle, taking the current
 * scroll offset into account.
 */
#include "widget/list/list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "widget/list/list_header.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget::List {
namespace {

using Testing::CanvasCall;
using Testing::CanvasOp;
using Testing::RecordingCanvas;
using Testing::ScopedFakeTextEngine;
using Testing::TestHost;
using Ranges = std::vector<RowRange>;

// Column 0 holds the names; column 1 a size text.
struct NamesSource : IListDataSource {
  std::vector<std::u16string> names;
  // This counts requests for rows outside [0, RowCount()), and the scrolling test expects it to
  // stay zero. Such requests get an empty text back.
  int64_t outOfRangeCalls = 0;
  int64_t RowCount() override { return int64_t(names.size()); }
  std::u16string_view CellText(int64_t row, int32_t column) override {
    if (row < 0 || row >= RowCount()) {
      ++outOfRangeCalls;
      return {};
    }
    if (column == 0) return names[size_t(row)];
    // Every row reports the same size text in column 1, so only column 0 tells rows apart.
    if (column == 1) return u"12 KB";
    return {};
  }
};

std::vector<std::u16string> Numbered(int n) {
  std::vector<std::u16string> names;
  for (int i = 0; i < n; ++i) {
    std::u16string s = u"row ";
    // std::to_string yields narrow chars, so each ASCII digit is widened one by one.
    for (char c : std::to_string(i)) s.push_back(char16_t(c));
    names.push_back(s);
  }
  return names;
}

struct ListViewTest : ::testing::Test {
  // A header of 32 and 100 DIPs of rows: three rows fit completely.
  explicit ListViewTest(std::vector<std::u16string> names = Numbered(10)) {
    source.names = std::move(names);
    list = host.SetRoot(std::make_unique<ListView>());
    // Smooth scrolling is off, so scroll changes land at once and offsets can be checked without
    // advancing the clock.
    list->SetSmoothScrolling(false);
    list->AddColumn({0, u"Name", 200});
    // 132 is the header's 32 plus 100 DIPs of rows.
    host.SetClientSize({300, 132});
    list->SetDataSource(&source);
    host.Layout();
  }

  // This gives the row's vertical middle in client coordinates. Row 2 at offset 0 is 32 + 64 + 16
  // = 112; after scrolling by 60 it is 52.
  float RowY(int64_t row) const { return float(32 + row * 32 + 16 - list->rows().offset()); }
  void ClickRow(int64_t row, uint8_t modifiers = 0) {
    host.Move({20, RowY(row)});
    host.Press({20, RowY(row)}, PointerButton::Left, modifiers);
    host.Release({20, RowY(row)}, PointerButton::Left, modifiers);
  }
  void DoubleClickRow(int64_t row) {
    Point p{20, RowY(row)};
    // The press carries 2 in its last field and comes with no Move first. The double-click tests
    // rely on this one press to activate the row.
    host.PointerDown({p, PointerButton::Left, 0, 2});
    host.Release(p);
  }
  void Key(uint32_t key, uint8_t modifiers = 0) { host.PressKey(key, modifiers); }
  void TypeText(std::u16string_view s) {
    for (char16_t c : s) host.Type(c);
  }
  Ranges Selected() const { return list->SelectedRanges(); }

  // Members are built in declaration order, so the fake text engine and platform services exist
  // before the host and list, and they are destroyed after them.
  ScopedFakeTextEngine engine;
  Testing::ScopedFakePlatformServices platform;
  TestHost host;
  NamesSource source;
  ListView* list;
};

// ---- Keyboard ----

TEST_F(ListViewTest, PageDownMovesToTheLastVisibleRowThenByAPage) {
  ClickRow(0);
  // From row 0 the first PageDown stops at row 2, the last row fully visible.
  Key(Key::PageDown);
  EXPECT_EQ(list->FocusedRow(), 2);
  Key(Key::PageDown);
  EXPECT_EQ(list->FocusedRow(), 4);
  EXPECT_EQ(Selected(), (Ranges{{4, 5}}));
  // Row 4 ends at 5 × 32 = 160, and the view is 100 tall, so the offset becomes 60.
  EXPECT_EQ(list->rows().offset(), 60);  // row 4 brought to the bottom edge
  Key(Key::PageUp);
  // With offset 60, row 1 spans 32 to 64 and is only partly visible, yet it counts as the first
  // visible row.
  EXPECT_EQ(list->FocusedRow(), 1);  // the first visible row
  Key(Key::PageUp);
  EXPECT_EQ(list->FocusedRow(), 0);
  Key(Key::Up);
  EXPECT_EQ(list->FocusedRow(), 0);  // no wrapping
  Key(Key::End);
  // End focuses row 9, and Down then stays there instead of wrapping.
  Key(Key::Down);
  EXPECT_EQ(list->FocusedRow(), 9);
}

TEST_F(ListViewTest, ShiftEndAndCtrlShiftClickBuildRanges) {
  // Row 5 is scrolled to the top first so that ClickRow's RowY lands on it.
  list->ScrollIntoView(5, ScrollIntoViewMode::Top, false);
  ClickRow(5);
  Key(Key::End, Modifier::Shift);
  EXPECT_EQ(Selected(), (Ranges{{5, 10}}));
  list->ScrollIntoView(2, ScrollIntoViewMode::Top, false);
  // Ctrl+Shift extends from the anchor at row 5 to row 2 and keeps the existing 5 to 10, giving
  // the union {2, 10}.
  ClickRow(2, Modifier::Ctrl | Modifier::Shift);
  EXPECT_EQ(Selected(), (Ranges{{2, 10}}));
  EXPECT_EQ(list->FocusedRow(), 2);

  ClickRow(4, Modifier::Ctrl);  // toggles out of the selection
  EXPECT_EQ(Selected(), (Ranges{{2, 4}, {5, 10}}));
  // Focus moves from 4 to 5 without changing the selection. Ctrl+Space then toggles row 5 out.
  Key(Key::Down, Modifier::Ctrl);  // focus only
  EXPECT_EQ(list->FocusedRow(), 5);
  Key(Key::Space, Modifier::Ctrl);
  EXPECT_EQ(Selected(), (Ranges{{2, 4}, {6, 10}}));
  Key('A', Modifier::Ctrl);
  EXPECT_EQ(Selected(), (Ranges{{0, 10}}));
}

TEST_F(ListViewTest, WithoutAFocusRowKeysStartAtEitherEnd) {
  struct Case {
    uint32_t key;
    int64_t row;
  };
  for (Case c : {Case{Key::Down, 0}, Case{Key::Home, 0}, Case{Key::PageDown, 0}, Case{Key::Up, 9}, Case{Key::End, 9},
                 Case{Key::PageUp, 9}}) {
    // Refresh runs before each case, so every key starts with no focus row.
    list->Refresh();
    Key(c.key);
    EXPECT_EQ(list->FocusedRow(), c.row) << c.key;
  }
}

TEST_F(ListViewTest, EnterActivatesAndShiftF10AsksForAContextMenuBelowTheFocusRow) {
  std::vector<int64_t> activated;
  std::vector<ListContextRequest> requests;
  list->onActivate = [&](int64_t row) { activated.push_back(row); };
  list->onContextRequest = [&](const ListContextRequest& r) { requests.push_back(r); };
  EXPECT_TRUE(host.PressKey(Key::Enter));  // handled even without a focus row
  ClickRow(1);
  Key(Key::Enter);
  Key(0x79, Modifier::Shift);
  EXPECT_EQ(activated, (std::vector<int64_t>{1}));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].row, 1);
  // y 96 is the bottom edge of row 1: the header's 32 plus the row's end at 64.
  EXPECT_EQ(requests[0].point, (Point{24, 32 + 64}));
  EXPECT_EQ(requests[0].byKeyboard, 1);
  EXPECT_FALSE(host.PressKey(Key::Escape));  // left to a dialog
}

// ---- Type-ahead ----

struct ListTypeAheadTest : ListViewTest {
  ListTypeAheadTest()
      : ListViewTest({u"apple", u"Banana", u"avocado", u"Abacus", u"cherry", u"\uAC00\uBC29", u"\uB098\uBB34"}) {}
};

TEST_F(ListTypeAheadTest, RepeatedLettersCycleAndMoreLettersRefine) {
  TypeText(u"a");
  EXPECT_EQ(list->FocusedRow(), 0);
  // Repeating the same letter cycles through the rows that start with it: 0, then 2, then 3, then
  // back to 0.
  TypeText(u"a");
  EXPECT_EQ(list->FocusedRow(), 2);
  TypeText(u"a");
  EXPECT_EQ(list->FocusedRow(), 3);  // "Abacus": the fold ignores case
  TypeText(u"a");
  EXPECT_EQ(list->FocusedRow(), 0);

  host.AdvanceTime(1.5);
  TypeText(u"ab");  // refines from the current row on
  EXPECT_EQ(list->FocusedRow(), 3);
  EXPECT_EQ(Selected(), (Ranges{{3, 4}}));

  // The 1.01 s pause ends the running search, so "c" starts afresh and finds "cherry" at row 4.
  host.AdvanceTime(1.01);
  TypeText(u"c");  // a new search
  EXPECT_EQ(list->FocusedRow(), 4);
  TypeText(u"z");  // no match: the selection stays, the key is still taken
  EXPECT_EQ(list->FocusedRow(), 4);
}

TEST_F(ListTypeAheadTest, AConsonantMatchesSyllablesAndSpaceBelongsToARunningSearch) {
  // Each typed code point should focus the non-ASCII name at row 5 and then row 6. The 2 s pause
  // makes the second one a fresh search.
  host.Type(0x3131);
  EXPECT_EQ(list->FocusedRow(), 5);
  host.AdvanceTime(2);
  host.Type(0x3134);
  EXPECT_EQ(list->FocusedRow(), 6);

  host.AdvanceTime(2);
  ClickRow(0);
  TypeText(u"b");
  // While a search is running, Space is left unhandled as a key so it can reach the search as
  // text. After the pause, Space is handled as a key again.
  EXPECT_FALSE(host.PressKey(Key::Space));  // goes on to the search as a character
  host.AdvanceTime(1.5);
  EXPECT_TRUE(host.PressKey(Key::Space));
  // A character typed with Ctrl is not taken by type-ahead.
  EXPECT_FALSE(host.Type(U'a', Modifier::Ctrl));
}

// ---- Pointer ----

TEST_F(ListViewTest, RightClickSelectsAnUnselectedRowOnlyAndAsksOnRelease) {
  std::vector<ListContextRequest> requests;
  list->onContextRequest = [&](const ListContextRequest& r) { requests.push_back(r); };
  ClickRow(0);
  ClickRow(1, Modifier::Shift);
  // A right press on a row already in the selection keeps the multi-selection. The context request
  // waits for the release.
  host.Press({20, RowY(1)}, PointerButton::Right);
  EXPECT_EQ(Selected(), (Ranges{{0, 2}}));  // already selected: kept
  EXPECT_TRUE(requests.empty());
  host.Release({20, RowY(1)}, PointerButton::Right);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].row, 1);
  EXPECT_EQ(requests[0].byKeyboard, 0);

  host.Press({20, RowY(2)}, PointerButton::Right);
  EXPECT_EQ(Selected(), (Ranges{{2, 3}}));
  // The release point, not the press point, is reported. x 250 lies past the 200 DIP column, so
  // the row is -1.
  host.Release({250, 120}, PointerButton::Right);  // beyond the columns
  EXPECT_EQ(requests.back().row, -1);
  EXPECT_EQ(requests.back().point, (Point{250, 120}));
}

TEST_F(ListViewTest, ClickingIntoAMultiSelectionDefersTheSingleSelectForADrag) {
  std::vector<ListDragRequest> drags;
  list->onDragRequest = [&](const ListDragRequest& r) { drags.push_back(r); };
  ClickRow(0);
  ClickRow(2, Modifier::Shift);
  // The press lands inside a multi-selection, so the single select happens only on a release
  // without a drag.
  ClickRow(1);  // press and release without moving
  EXPECT_EQ(Selected(), (Ranges{{1, 2}}));

  ClickRow(2, Modifier::Shift);
  host.Press({20, RowY(2)});
  // Moving 4 DIPs from x 20 is below the drag threshold, and moving 5 DIPs (to x 25) starts the
  // drag.
  host.Move({24, RowY(2)});  // 4 DIPs: not yet
  EXPECT_TRUE(drags.empty());
  host.Move({25, RowY(2)});
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].ranges, (Ranges{{1, 3}}));
  EXPECT_EQ(drags[0].pressedRow, 2);
  EXPECT_EQ(drags[0].pressPoint, (Point{20, RowY(2)}));
  // Once the drag request fires, the list holds no pointer capture.
  EXPECT_EQ(host.CaptureWidget(), nullptr);
  host.Release({25, RowY(2)});
  EXPECT_EQ(Selected(), (Ranges{{1, 3}}));  // the drag took the whole selection
}

TEST_F(ListViewTest, DoubleClickActivatesAndEmptySpaceClears) {
  std::vector<int64_t> activated;
  list->onActivate = [&](int64_t row) { activated.push_back(row); };
  ClickRow(2);
  DoubleClickRow(2);
  EXPECT_EQ(activated, (std::vector<int64_t>{2}));
  // x 250 is right of the 200 DIP column, so the click clears the selection while focus stays on
  // the list.
  host.Click({250, 60});  // right of the only column
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(host.Focused(), list);
}

TEST_F(ListViewTest, RubberBandSelectsCrossedRowsAndScrollsAtTheEdge) {
  // The column is narrowed to 150 so that x 200 is empty space where a band can start.
  list->SetColumnWidth(0, 150);
  host.Layout();
  ClickRow(0);
  // Right of the column is empty space; Ctrl keeps row 0 as the band's base.
  host.Move({200, RowY(1)});
  host.Press({200, RowY(1)}, PointerButton::Left, Modifier::Ctrl);
  EXPECT_TRUE(list->bandActive());
  // The band spans x 100 to 200 and crosses the column from row 1 into row 2. Together with Ctrl's
  // base row 0 that gives {0, 3}.
  host.Move({100, RowY(2) + 10});
  EXPECT_EQ(Selected(), (Ranges{{0, 3}}));
  // At x 160 the band covers 160 to 200, clear of the 150 DIP column, so only the base row 0 stays
  // selected.
  host.Move({160, RowY(2) + 10});  // the band no longer reaches the column
  EXPECT_EQ(Selected(), (Ranges{{0, 1}}));
  host.Move({100, 125});  // inside the bottom zone: the view scrolls on the timer
  double before = list->rows().offset();
  host.AdvanceTime(0.016);
  EXPECT_GT(list->rows().offset(), before);
  // The end is the row under the pointer plus one. At offset 5, (93 + 5) / 32 = 3.06 rounds up to
  // 4.
  EXPECT_EQ(Selected().back().end, int64_t(std::ceil((125 - 32 + list->rows().offset()) / 32)));
  host.Release({100, 125});
  EXPECT_FALSE(list->bandActive());
  double after = list->rows().offset();
  host.AdvanceTime(0.1);
  // After the release the edge timer no longer scrolls.
  EXPECT_EQ(list->rows().offset(), after);
}

TEST_F(ListViewTest, ASlowSecondClickAsksForAnEditAndADoubleClickDoesNot) {
  std::vector<ListEditRequest> edits;
  int ended = 0;
  list->onBeginEdit = [&](const ListEditRequest& r) {
    edits.push_back(r);
    return true;
  };
  list->onEndEdit = [&] { ++ended; };
  // The double-click time is 0.4 s. The edit request comes only after it runs out: nothing at 0.35
  // s, one request at 0.45 s.
  platform->doubleClick = 0.4;
  ClickRow(1);
  host.AdvanceTime(1);
  ClickRow(1);
  host.AdvanceTime(0.35);
  EXPECT_TRUE(edits.empty());
  host.AdvanceTime(0.1);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].row, 1);
  EXPECT_EQ(edits[0].text, u"row 1");
  // Row 1 lies below the 32 DIP header at y 64. The text rectangle starts 12 DIPs into the 200 DIP
  // cell and is 188 wide.
  EXPECT_EQ(edits[0].cellRect, (Rect{0, 64, 200, 32}));
  EXPECT_EQ(edits[0].textRect, (Rect{12, 64, 188, 32}));
  EXPECT_EQ(list->editedRow(), 1);
  EXPECT_TRUE(host.PressKey(Key::Escape));
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(list->editedRow(), -1);

  host.AdvanceTime(1);
  ClickRow(1);
  // A click followed by a double-click on the selected row asks for no edit.
  DoubleClickRow(1);
  host.AdvanceTime(1);
  EXPECT_EQ(edits.size(), 1u);

  Key(0x71);  // F2 opens it at once
  EXPECT_EQ(edits.size(), 2u);
  // Selecting another row ends the edit opened by F2, raising the end count to 2.
  ClickRow(2);  // a new selection closes it
  EXPECT_EQ(ended, 2);
}

// ---- Header ----

std::vector<CanvasCall> FillsOf(const RecordingCanvas& canvas, Color color) {
  std::vector<CanvasCall> out;
  for (const CanvasCall& c : canvas.CallsOf(CanvasOp::FillRoundedRect)) {
    if (c.color == color) out.push_back(c);
  }
  return out;
}

TEST_F(ListViewTest, HeaderClicksFlipTheSortAndDividersResize) {
  list->AddColumn({1, u"Size", 80});
  host.Layout();
  std::vector<SortState> sorts;
  int columnsChanged = 0;
  list->onSortChanged = [&](SortState s) { sorts.push_back(s); };
  list->onColumnsChanged = [&] { ++columnsChanged; };
  // Clicking the sorted column flips its direction each time: {0, 1}, then {0, 0}. Clicking the
  // other column starts it at {1, 0}.
  list->SetSortState({0, 0});
  host.Click({50, 16});
  host.Click({50, 16});
  host.Click({240, 16});
  ASSERT_EQ(sorts.size(), 3u);
  EXPECT_EQ(sorts[0], (SortState{0, 1}));
  EXPECT_EQ(sorts[1], (SortState{0, 0}));
  EXPECT_EQ(sorts[2], (SortState{1, 0}));

  // x 198 is near the divider at 200, so the resize cursor shows. Dragging it 40 DIPs makes the
  // width 240 at once, while onColumnsChanged waits for the release.
  host.Move({198, 16});
  EXPECT_EQ(host.Cursor(), CursorKind::SizeWE);
  host.Press({198, 16});
  host.Move({238, 16});
  EXPECT_EQ(list->columnModel().At(0).width, 240);  // live
  EXPECT_EQ(columnsChanged, 0);
  host.Release({238, 16});
  EXPECT_EQ(columnsChanged, 1);
  EXPECT_EQ(sorts.size(), 3u);

  host.Press({60, 16});  // drag "Name" past "Size"
  host.Move({260, 16});
  host.Release({260, 16});
  EXPECT_EQ(list->columnModel().DisplayOrder(), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(columnsChanged, 2);
  EXPECT_EQ(sorts.size(), 3u);  // a drag is no click

  // The sorted column shows its chevron at the top; the hovered title a background.
  host.Move({300 - 40, 16});
  RecordingCanvas canvas = host.Frame();
  auto chevrons = canvas.CallsOf(CanvasOp::DrawIcon);
  ASSERT_EQ(chevrons.size(), 1u);
  EXPECT_EQ(chevrons[0].codePoint, 0xE70Eu);         // ascending
  EXPECT_EQ(chevrons[0].rect, (Rect{0, 1, 80, 8}));  // "Size" is now the first column
  auto hovered = FillsOf(canvas, host.theme().subtleFillHover);
  ASSERT_EQ(hovered.size(), 1u);
  EXPECT_EQ(hovered[0].rect, (Rect{80 + 2, 3, 240 - 4, 26}));

  std::vector<Point> headerMenus;
  list->onHeaderContextRequest = [&](Point p) { headerMenus.push_back(p); };
  host.Press({30, 10}, PointerButton::Right);
  EXPECT_EQ(headerMenus, (std::vector<Point>{{30, 10}}));
}

// ---- Painting ----

TEST_F(ListViewTest, PaintsOnlyVisibleRowsWithSelectionHoverAndFocusColours) {
  ClickRow(1);
  host.Move({20, RowY(2)});
  RecordingCanvas canvas = host.Frame();
  const Theme& theme = host.theme();
  auto selected = FillsOf(canvas, theme.accent.WithAlpha(0.15f));
  ASSERT_EQ(selected.size(), 1u);
  // Row 1's background is {4, 66, 292, 28}. The hover fill at y 98 is row 2's: 32 + 64 + 2.
  EXPECT_EQ(selected[0].rect, (Rect{4, 66, 292, 28}));
  auto hovered = FillsOf(canvas, theme.subtleFillHover);
  ASSERT_EQ(hovered.size(), 1u);
  EXPECT_EQ(hovered[0].rect.y, 98);
  EXPECT_EQ(FillsOf(canvas, theme.accent).size(), 1u);               // the selection bar
  EXPECT_TRUE(canvas.CallsOf(CanvasOp::StrokeRoundedRect).empty());  // focus came from the pointer

  std::vector<std::u16string> texts;
  for (const CanvasCall& c : canvas.CallsOf(CanvasOp::DrawTextLayout)) texts.push_back(c.text);
  // Rows 0 to 3 are painted, row 3 only in part, and the header's title comes after all rows.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"row 0", u"row 1", u"row 2", u"row 3", u"Name"}));
  // A frame must leave no transform, layer or clip unbalanced.
  EXPECT_EQ(canvas.transformDepth(), 0u);
  EXPECT_TRUE(canvas.layers().empty());
  EXPECT_EQ(canvas.unmatchedPops(), 0);

  // Down focuses and selects row 2 while the pointer still hovers it. In the dark theme that gives
  // the 0.26 + 0.07 fill, and the two strokes are the outer and inner focus rings.
  Key(Key::Down);
  host.SetFocus(list, FocusReason::Keyboard);  // keyboard focus shows the ring around row 2
  host.SetTheme(DarkTheme(Color::Rgb(0x0078D4)));
  canvas = host.Frame();
  auto rings = canvas.CallsOf(CanvasOp::StrokeRoundedRect);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].color, host.theme().focusOuter);
  EXPECT_EQ(rings[0].rect, (Rect{4, 98, 292, 28}));
  EXPECT_EQ(rings[1].color, host.theme().focusInner);
  EXPECT_EQ(FillsOf(canvas, host.theme().accent.WithAlpha(0.26f + 0.07f)).size(), 1u);  // selected and hovered
}

TEST_F(ListViewTest, AnEmptyListShowsItsTextAndNothingElseOfRows) {
  source.names.clear();
  list->SetEmptyText(u"Nothing found");
  list->Refresh();
  RecordingCanvas canvas = host.Frame();
  auto texts = canvas.CallsOf(CanvasOp::DrawTextLayout);
  // Only two texts are drawn: the empty text and the header title.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"Nothing found");
  EXPECT_EQ(texts[0].color, host.theme().textSecondary);
  // The 100 DIP row area puts the text's middle 50 below the header, since that is under the 80
  // limit.
  EXPECT_NEAR(texts[0].rect.y + texts[0].rect.height / 2, 32 + 50, 0.5);
  // Typing on an empty list is not handled.
  EXPECT_FALSE(host.Type(U'a'));
}

TEST_F(ListViewTest, SelectedCheckBoxColumnCellsShowTheirState) {
  list->AddColumn({1, u"Size", 80});
  list->SetCheckboxColumn(1);
  host.Layout();
  // A press in the box area toggles without Ctrl.
  host.Click({200 + 20, RowY(0)});
  host.Click({200 + 20, RowY(2)});
  EXPECT_EQ(Selected(), (Ranges{{0, 1}, {2, 3}}));
  RecordingCanvas canvas = host.Frame();
  // Rows 0 and 2 are selected, so their boxes draw the check mark path, one StrokePath each.
  EXPECT_EQ(canvas.CallsOf(CanvasOp::StrokePath).size(), 2u);  // two check marks
  // The header's box shows "some" and selects all when clicked.
  host.Click({200 + 20, 16});
  EXPECT_EQ(Selected(), (Ranges{{0, 10}}));
  host.Click({200 + 20, 16});
  EXPECT_TRUE(Selected().empty());
}

// ---- Scrolling ----

TEST_F(ListViewTest, NotchedWheelEasesAndPreciseWheelJumps) {
  list->SetSmoothScrolling(true);
  // One notch down aims for 96, three rows. The offset is still 0 immediately afterwards, and the
  // easing reaches 96 over time.
  host.ScrollWheel({20, 80}, -1);
  EXPECT_EQ(list->rows().offset(), 0);
  EXPECT_TRUE(list->ScrollAnimationRunning());
  host.AdvanceTime(0.05);
  host.Frame();
  double partway = list->rows().offset();
  EXPECT_GT(partway, 0);
  EXPECT_LT(partway, 96);
  host.AdvanceTime(1);
  host.Frame();
  EXPECT_EQ(list->rows().offset(), 96);
  EXPECT_FALSE(list->ScrollAnimationRunning());

  WheelEvent precise;
  precise.position = {20, 80};
  precise.deltaY = 0.25f;
  precise.precise = true;
  host.Wheel(precise);
  // The precise delta of 0.25 moves the offset 24 DIPs back, a quarter of the 96 a notch gave.
  EXPECT_EQ(list->rows().offset(), 72);
  EXPECT_EQ(list->verticalBar()->value(), 72);

  // The wheel reports unhandled when there is nothing to scroll sideways. Widening the column to
  // 500 creates horizontal overflow and a 12 DIP footer for the bar.
  EXPECT_FALSE(host.ScrollWheel({20, 80}, 0, 1));  // nothing to scroll sideways
  list->SetColumnWidth(0, 500);
  host.Layout();
  EXPECT_TRUE(host.ScrollWheel({20, 80}, -1, 0, Modifier::Shift));
  EXPECT_EQ(list->columnModel().offset(), 96);
  EXPECT_EQ(list->horizontalBar()->value(), 96);
  EXPECT_EQ(list->FooterHeight(), 12);
  Key(Key::Left);
  // Left scrolls the columns back by 48, half a wheel step.
  EXPECT_EQ(list->columnModel().offset(), 48);

  // At the very end only existing rows are asked for.
  list->SetVerticalOffset(1e9, false);
  // The huge offset is clamped to 220. The following frame must request no row past the last one.
  EXPECT_EQ(list->rows().offset(), 220);
  host.Frame();
  EXPECT_EQ(source.outOfRangeCalls, 0);
}

TEST_F(ListViewTest, SingleSelectionModeKeepsOneRow) {
  ClickRow(0);
  ClickRow(1, Modifier::Shift);
  list->SetSelectionMode(SelectionMode::Single);
  EXPECT_TRUE(Selected().empty());
  ClickRow(0);
  ClickRow(2, Modifier::Shift);
  EXPECT_EQ(Selected(), (Ranges{{2, 3}}));
  Key('A', Modifier::Ctrl);
  EXPECT_EQ(Selected(), (Ranges{{2, 3}}));
  host.Press({250, 60});  // empty space: no band in single mode
  EXPECT_FALSE(list->bandActive());
  host.Release({250, 60});
}

TEST_F(ListViewTest, ScrollBarThumbDragAndTrackRepeat) {
  ScrollBar* bar = list->verticalBar();
  ScrollBar::ThumbGeometry g = bar->Thumb();
  EXPECT_EQ(g.track, 100);
  // The thumb length is track × viewport / content: 100 × 100 / 320 = 31.25.
  EXPECT_FLOAT_EQ(g.length, 100 * 100 / 320.0f);
  // Drag the thumb down by half its free track.
  Point grab = bar->LocalToWindow({6, g.length / 2});
  host.Move(grab);
  host.Press(grab);
  // Half of the free track, (100 − 31.25) / 2, maps to half of the 220 maximum offset, which is
  // 110.
  host.Move({grab.x, grab.y + (g.track - g.length) / 2});
  EXPECT_NEAR(list->rows().offset(), 110, 0.01);
  host.Release({grab.x, grab.y + 30});

  list->SetVerticalOffset(0, false);
  Point track = bar->LocalToWindow({6, 80});
  host.Move(track);
  host.Press(track);
  // A press on the track below the thumb jumps one 100 DIP page immediately.
  EXPECT_EQ(list->rows().offset(), 100);                         // one page at once
  for (int tick = 1; tick <= 5; ++tick) host.AdvanceTime(0.06);  // the repeat waits for its sixth tick
  EXPECT_EQ(list->rows().offset(), 100);
  host.AdvanceTime(0.06);
  EXPECT_EQ(list->rows().offset(), 200);
  host.AdvanceTime(0.06);
  // The repeat stops once the thumb reaches the pointer at y 80.
  EXPECT_EQ(list->rows().offset(), 200);  // the thumb reached the pointer
  host.Release(track);
}

TEST_F(ListViewTest, ScrollBarsFadeInWhenShownAndOutAfterRest) {
  ScrollBar* bar = list->verticalBar();
  EXPECT_EQ(bar->Visibility(), 0);
  host.Move({20, 60});
  host.AdvanceTime(0.1);
  host.Frame();
  // Moving the pointer into the list fades the bar fully in within 0.1 s. It fades out again after
  // 1.4 s of rest.
  EXPECT_EQ(bar->Visibility(), 1);
  host.AdvanceTime(1);
  host.AdvanceTime(0.4);
  host.Frame();
  EXPECT_EQ(bar->Visibility(), 0);

  // Hovering the bar shows it and widens its thumb from 2 to 6 DIPs.
  host.Move(bar->LocalToWindow({6, 50}));
  host.AdvanceTime(0.2);
  RecordingCanvas canvas = host.Frame();
  EXPECT_EQ(bar->expansion(), 1);
  bool wideThumb = false;
  for (const CanvasCall& c : canvas.CallsOf(CanvasOp::FillRoundedRect)) {
    // A widened thumb is a visible fill 6 wide at x 4.
    wideThumb = wideThumb || (c.color.a > 0 && c.rect.width == 6 && c.rect.x == 12 - 2 - 6);
  }
  EXPECT_TRUE(wideThumb);
  host.AdvanceTime(1.1);
  host.AdvanceTime(0.4);
  EXPECT_EQ(bar->Visibility(), 1);  // kept while the pointer stays on it
}

// ---- Refresh, state and columns ----

TEST_F(ListViewTest, RefreshWithFewerRowsLeavesNoStaleSelectionOrHover) {
  int changes = 0;
  list->onSelectionChanged = [&](const SelectionChange&) { ++changes; };
  ClickRow(1);
  ClickRow(2, Modifier::Shift);
  host.Move({20, RowY(2)});
  source.names.resize(2);
  list->Refresh();
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(list->FocusedRow(), -1);
  EXPECT_EQ(list->hoverRow(), -1);
  // Three selection changes are counted: the click, the Shift-click, and the refresh clearing rows
  // that no longer exist.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(list->rows().rowCount(), 2);
}

TEST_F(ListViewTest, RestoredStateFollowsTheKeysIntoANewOrder) {
  list->ScrollIntoView(6, ScrollIntoViewMode::Top, false);
  // Adding 10 puts row 6 at the top with 10 DIPs of it scrolled out, which the state records as
  // the remainder.
  list->SetVerticalOffset(list->rows().offset() + 10, false);  // row 6, 10 DIPs in
  list->SelectOnly(7);
  list->selection().AddRangeFromAnchor(8);
  auto key = [&](int64_t row) { return source.names[size_t(row)]; };
  ListViewState state = list->CaptureState(key);
  EXPECT_EQ(state.selectedKeys, (std::vector<std::u16string>{u"row 7", u"row 8"}));
  EXPECT_EQ(state.firstVisibleKey, u"row 6");
  EXPECT_EQ(state.firstVisibleRemainder, 10);

  std::reverse(source.names.begin(), source.names.end());
  auto rowOf = [&](const std::u16string& k) -> int64_t {
    auto it = std::find(source.names.begin(), source.names.end(), k);
    return it == source.names.end() ? -1 : int64_t(it - source.names.begin());
  };
  list->RestoreState(state, rowOf);
  // After the reverse, "row 8" and "row 7" sit at 1 and 2, so the selection is {1, 3}.
  EXPECT_EQ(Selected(), (Ranges{{1, 3}}));
  EXPECT_EQ(list->FocusedRow(), 1);  // "row 8"
  // "row 6" is now at index 3, so the offset is 3 × 32 plus the 10 DIP remainder, 106.
  EXPECT_EQ(list->rows().offset(), 3 * 32 + 10);
}

TEST_F(ListViewTest, AutoFitColumnsFollowTheirWidestVisibleText) {
  ListView* fitted = host.SetRoot(std::make_unique<ListView>());
  fitted->AddColumn({0, u"Name", 50, 40, 1000, TextAlignment::Leading, true, true, true, false, true});
  source.names = {u"a", u"a much longer name than the others"};
  fitted->SetDataSource(&source);
  host.Layout();
  // The fake engine advances 7 DIPs per ASCII character at 14.
  EXPECT_EQ(fitted->columnModel().At(0).width, 34 * 7 + 24);
  EXPECT_FALSE(fitted->horizontalBar()->IsScrollable());
  source.names.push_back(std::u16string(100, u'x'));
  fitted->Refresh();
  fitted->SetColumnWidth(0, 60);
  host.Layout();
  // The 100-character name exceeds the cap, and layout re-fits the column despite the manual width
  // of 60.
  EXPECT_EQ(fitted->columnModel().At(0).width, ListView::kAutoFitCap);
  EXPECT_TRUE(fitted->horizontalBar()->IsScrollable());  // in the same layout pass
  EXPECT_EQ(fitted->FooterHeight(), 12);
}

TEST_F(ListViewTest, AccessibilityItemsAndHeaderItems) {
  ClickRow(2);
  AccessItemInfo item = list->AccessItemProperties(list->AccessItemForRow(2));
  EXPECT_EQ(item.name, u"row 2");
  EXPECT_TRUE(item.selected);
  EXPECT_TRUE(item.focused);
  // positionInSet counts from 1, so row 2 is 3. An item index of 10 is one past the ten rows and
  // maps to -1.
  EXPECT_EQ(item.positionInSet, 3);
  EXPECT_EQ(item.sizeOfSet, 10);
  EXPECT_EQ(list->AccessRowForItem(10), -1);
  ASSERT_EQ(list->AccessExtraChildCount(), 1);
  EXPECT_EQ(list->AccessExtraChildProperties(0).name, u"Name");
  SortState sorted;
  list->onSortChanged = [&](SortState s) { sorted = s; };
  // The single extra child is the "Name" header item. Invoking it sorts column 0 and reports {0,
  // 0}.
  EXPECT_TRUE(list->AccessInvokeExtraChild(0));
  EXPECT_EQ(sorted, (SortState{0, 0}));
}

}  // namespace
}  // namespace Corvan::Widget::List
