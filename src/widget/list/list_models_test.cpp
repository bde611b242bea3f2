/*
 * Tests the list's standalone models with fixed numbers: row scrolling, the eased scroll animator,
 * column geometry and type-ahead matching. Each model is built and driven directly, so every
 * expected value can be traced by hand from the inputs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "widget/list/column_model.h"
#include "widget/list/row_scroll_model.h"
#include "widget/list/scroll_animator.h"
#include "widget/list/type_ahead.h"

namespace Corvan::Widget::List {
namespace {

// Ten rows of 32 make 320 of content in a 100-high viewport, so the largest offset is 220.
RowScrollModel TenRows() {
  RowScrollModel m;
  m.SetRowCount(10);
  m.SetRowHeight(32);
  m.SetViewportHeight(100);
  return m;
}

TEST(RowScrollModelTest, TenRowsOfThirtyTwoInAHundred) {
  RowScrollModel m = TenRows();
  EXPECT_EQ(m.MaxOffset(), 220);
  EXPECT_EQ(m.OffsetToShow(9, ScrollIntoViewMode::Minimal), 220);
  EXPECT_EQ(m.OffsetToShow(0, ScrollIntoViewMode::Center), 0);
  EXPECT_EQ(m.OffsetToShow(5, ScrollIntoViewMode::Center), 126);  // 16 + 160 - 50
  EXPECT_EQ(m.OffsetToShow(5, ScrollIntoViewMode::Top), 160);
  // Row 5 ends at 192; minus the viewport of 100 this gives 92.
  EXPECT_EQ(m.OffsetToShow(5, ScrollIntoViewMode::Bottom), 92);
  // 100 / 32 is 3.125, which gives 3 whole rows.
  EXPECT_EQ(m.PageRows(), 3);
  // Rows 0 to 3 reach into [0, 100); the end 4 is exclusive.
  EXPECT_EQ(m.VisibleRange(), (RowRange{0, 4}));

  m.SetOffset(1000);
  EXPECT_EQ(m.offset(), 220);
  // 220 / 32 is 6.875, so the first visible row is 6.
  EXPECT_EQ(m.FirstVisibleRow(), 6);
  EXPECT_EQ(m.VisibleRange(), (RowRange{6, 10}));
  EXPECT_EQ(m.VisibleRange(100), (RowRange{0, 10}));
  // Fully visible rows stay put; partly visible ones take the nearer edge.
  EXPECT_EQ(m.OffsetToShow(8, ScrollIntoViewMode::Minimal), 220);
  // Row 6 starts at 192, above the offset 220, so its top edge is taken.
  EXPECT_EQ(m.OffsetToShow(6, ScrollIntoViewMode::Minimal), 192);
  // Row 1 spans 32 to 64, wholly above the view, so its top is taken.
  EXPECT_EQ(m.OffsetToShow(1, ScrollIntoViewMode::Minimal), 32);
}

TEST(RowScrollModelTest, RowsAtPointsAndClampingAfterChanges) {
  RowScrollModel m = TenRows();
  m.SetOffset(40);
  EXPECT_EQ(m.RowAtY(-1), -1);
  // At offset 40, y 0 is content 40 (row 1), y 99.9 is 139.9 (row 4) and y 100 lies past the
  // viewport.
  EXPECT_EQ(m.RowAtY(0), 1);
  EXPECT_EQ(m.RowAtY(99.9), 4);
  EXPECT_EQ(m.RowAtY(100), -1);
  m.SetRowCount(2);  // 64 rows of content in a 100 viewport: nothing to scroll
  EXPECT_EQ(m.offset(), 0);
  // Two rows end at 64, so y 70 hits no row.
  EXPECT_EQ(m.RowAtY(70), -1);
  m.SetRowHeight(0);
  // A row height of 0 is raised to 1.
  EXPECT_EQ(m.rowHeight(), 1);
  m.SetRowCount(0);
  // With no rows, the first visible row is -1 and the range is empty.
  EXPECT_EQ(m.FirstVisibleRow(), -1);
  EXPECT_EQ(m.VisibleRange(5), (RowRange{0, 0}));
}

TEST(ScrollAnimatorTest, ImpulsesEaseTowardsTheTargetAndSnap) {
  ScrollAnimator a;
  a.SetMaximum(1000);
  a.Impulse(-1, -96, 0);  // one notch down
  EXPECT_TRUE(a.Easing());
  EXPECT_EQ(a.target(), 96);
  a.Step(70);  // one time constant: 1 - 1/e of the way
  EXPECT_NEAR(a.position(), 96 * (1 - 0.36787944), 1e-6);
  EXPECT_GT(a.velocity(), 0);
  a.Impulse(-1, -96, 70);  // adds to the target while easing
  EXPECT_EQ(a.target(), 192);
  a.Step(60);  // a clock that went back moves nothing
  EXPECT_NEAR(a.position(), 96 * (1 - 0.36787944), 1e-6);
  // Long after the last impulse the animation reaches its target and stops easing.
  a.Step(1000);
  EXPECT_FALSE(a.Easing());
  EXPECT_EQ(a.position(), 192);

  a.SetMaximum(150);
  // Lowering the maximum below the position clamps the position.
  EXPECT_EQ(a.position(), 150);
  a.Impulse(1, -1000, 2000);  // past the top is clamped
  EXPECT_EQ(a.target(), 0);
  a.Jump(40);
  EXPECT_FALSE(a.Easing());
  EXPECT_EQ(a.position(), 40);
  a.Impulse(0, 96, 3000);  // no movement, no easing
  EXPECT_FALSE(a.Easing());
}

TEST(ColumnModelTest, WidthsHitTestingOrderAndOffset) {
  ColumnModel m;
  m.Add({1, u"Name", 100, 50, 300});
  m.Add({2, u"Size", 80, 60, 40});  // a maximum below the minimum acts as the minimum
  // In field order: alignment, visible, sortable, then resizable set to false.
  m.Add({3, u"Kind", 70, 10, 500, TextAlignment::Leading, true, true, false});
  EXPECT_EQ(m.At(1).width, 60);
  m.SetWidth(0, 10);
  EXPECT_EQ(m.At(0).width, 50);
  m.SetWidth(0, 100);
  // 100 + 60 + 70 = 230.
  EXPECT_EQ(m.TotalWidth(), 230);

  struct Case {
    double x;
    ColumnModel::HitKind kind;
    int32_t index;
  };
  // Right edges are at 100, 160 and 230 with tolerance 5: 96 and 104 hit column 0's divider and
  // 157 hits column 1's; 228 stays a column hit because column 2 is not resizable, and 231 is past
  // the end.
  const Case cases[] = {
      {10, ColumnModel::HitKind::Column, 0},   {96, ColumnModel::HitKind::Divider, 0},
      {104, ColumnModel::HitKind::Divider, 0}, {106, ColumnModel::HitKind::Column, 1},
      {157, ColumnModel::HitKind::Divider, 1}, {228, ColumnModel::HitKind::Column, 2},  // not resizable
      {231, ColumnModel::HitKind::None, -1},
  };
  for (const Case& c : cases) {
    ColumnModel::Hit hit = m.HitTest(c.x, 5);
    EXPECT_EQ(hit.kind, c.kind) << c.x;
    EXPECT_EQ(hit.index, c.index) << c.x;
  }

  EXPECT_TRUE(m.MoveToDisplayPosition(2, 0));
  EXPECT_EQ(m.DisplayOrder(), (std::vector<int32_t>{2, 0, 1}));
  // Column 2 (70 wide) now comes first, so column 0 starts at 70.
  EXPECT_EQ(m.LeftOf(0), 70);
  // Column 2 is already at position 0, so nothing moves.
  EXPECT_FALSE(m.MoveToDisplayPosition(2, 0));

  m.SetViewportWidth(200);
  m.SetOffset(100);
  // MaxOffset is 230 - 200 = 30.
  EXPECT_EQ(m.offset(), 30);
  m.SetViewportWidth(300);
  // A 300 viewport holds all 230, which leaves nothing to scroll.
  EXPECT_EQ(m.offset(), 0);

  m.BeginResize(0, 500);
  m.UpdateResize(560);
  // 100 + (560 - 500) = 160.
  EXPECT_EQ(m.At(0).width, 160);
  m.UpdateResize(0);
  // 100 + (0 - 500) is clamped to the minimum of 50.
  EXPECT_EQ(m.At(0).width, 50);
}

TEST(TypeAheadTest, CaseFoldingAcrossScripts) {
  struct Case {
    char32_t capital;
    char32_t small;
  };
  const Case cases[] = {
      {U'A', U'a'},           {U'\u00C9', U'\u00E9'}, {U'\u00D7', U'\u00D7'}, {U'\u0100', U'\u0101'},
      {U'\u0139', U'\u013A'}, {U'\u0178', U'\u00FF'}, {U'\u0179', U'\u017A'}, {U'\u0391', U'\u03B1'},
      {U'\u0386', U'\u03AC'}, {U'\u038F', U'\u03CE'}, {U'\u03C2', U'\u03C3'}, {U'\u0401', U'\u0451'},
      {U'\u042F', U'\u044F'}, {U'\uFF21', U'\uFF41'}, {U'\uAC00', U'\uAC00'},
  };
  // Some pairs fold to a different character, others to themselves.
  for (const Case& c : cases) EXPECT_EQ(FoldCase(c.capital), c.small) << uint32_t(c.capital);
}

TEST(TypeAheadTest, PrefixesFoldCaseAndTypedConsonantsMatchSyllables) {
  auto matches = [](std::u16string_view text, std::vector<char32_t> typed, bool korean = true) {
    return TypeAheadPrefix(typed, korean).Matches(text);
  };
  EXPECT_TRUE(matches(u"abc", {U'A', U'b'}));
  EXPECT_TRUE(matches(u"ABC", {U'a', U'b'}));
  // A typed prefix longer than the text never matches.
  EXPECT_FALSE(matches(u"a", {U'a', U'b'}));
  EXPECT_TRUE(matches(u"\u00C9t\u00E9", {U'\u00E9', U'T'}));
  EXPECT_EQ(HangulInitial(0xAC00), 0x3131u);
  EXPECT_EQ(HangulInitial(0xD7A3), 0x314Eu);
  EXPECT_EQ(HangulInitial(U'a'), 0u);
  EXPECT_TRUE(matches(u"\uAC00\uB098", {0x3131}));
  EXPECT_FALSE(matches(u"\uAE4C", {0x3131}));  // begins with the doubled consonant
  // With the last argument false, the same consonant no longer matches the syllable.
  EXPECT_FALSE(matches(u"\uAC00", {0x3131}, false));
  EXPECT_TRUE(matches(u"\uAC00\uB098\uB2E4", {U'\uAC00', 0x3134}));
  EXPECT_TRUE(matches(u"\u3131", {0x3131}));  // the consonant itself
  // A code point beyond 16 bits typed as one char32_t matches its surrogate pair in the UTF-16
  // text.
  EXPECT_TRUE(matches(u"\U0001F600 smile", {0x1F600}));
}

}  // namespace
}  // namespace Corvan::Widget::List
