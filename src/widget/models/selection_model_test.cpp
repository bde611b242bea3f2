/*
 * Tests SelectionModel against click and keyboard selection sequences, exact added and removed
 * lists, callback firing, Single and None modes, a ten-million-row select-all, and a random
 * comparison with a per-row bool model. Each test builds its own model, so tests share no state.
 */
#include "widget/models/selection_model.h"

#include <gtest/gtest.h>

#include <random>

namespace Corvan::Widget::Models {
namespace {

using Ranges = std::vector<RowRange>;

TEST(SelectionModelTest, ClickShiftEndAndCtrlShiftClickBuildOneRangeFromTheAnchor) {
  SelectionModel m(SelectionMode::Multiple, 20);
  m.SelectOnly(5);
  SelectionChange c = m.ExtendTo(19);  // Shift+End
  EXPECT_EQ(m.Ranges(), (Ranges{{5, 20}}));
  EXPECT_EQ(c.added, (Ranges{{6, 20}}));
  EXPECT_TRUE(c.removed.empty());
  EXPECT_EQ(m.anchor(), 5);
  EXPECT_EQ(m.focus(), 19);

  m.SelectOnly(12);
  m.ExtendTo(14);
  // The anchor 12 and row 2 give {2,13}, which NormalizeRanges joins with the existing {12,15}.
  // Only rows 2..11 are new.
  c = m.AddRangeFromAnchor(2);  // Ctrl+Shift+click keeps [12, 15) and adds 2..12
  EXPECT_EQ(m.Ranges(), (Ranges{{2, 15}}));
  EXPECT_EQ(c.added, (Ranges{{2, 12}}));
  EXPECT_EQ(m.anchor(), 12);
  EXPECT_EQ(m.focus(), 2);

  // ExtendTo uses the anchor 12 kept by AddRangeFromAnchor, so the result is {10,13}.
  c = m.ExtendTo(10);  // a plain Shift range replaces everything
  EXPECT_EQ(m.Ranges(), (Ranges{{10, 13}}));
  EXPECT_EQ(c.removed, (Ranges{{2, 10}, {13, 15}}));
}

TEST(SelectionModelTest, ChangesListExactlyTheRowsAddedAndRemoved) {
  SelectionModel m(SelectionMode::Multiple, 100);
  m.SetSelection(Ranges{{0, 3}, {5, 8}});
  // {6,2} has its end before its begin and is dropped by Clamped. That leaves {2,6} to diff
  // against {0,3},{5,8}.
  SelectionChange c = m.SetSelection(Ranges{{6, 2}, {2, 6}});  // an empty range is ignored
  EXPECT_EQ(m.Ranges(), (Ranges{{2, 6}}));
  EXPECT_EQ(c.added, (Ranges{{3, 5}}));
  EXPECT_EQ(c.removed, (Ranges{{0, 2}, {6, 8}}));
  EXPECT_EQ(c.flags, SelectionChangeFlag::Ranges);

  c = m.DeselectRange({3, 4});
  EXPECT_EQ(m.Ranges(), (Ranges{{2, 3}, {4, 6}}));
  EXPECT_EQ(c.removed, (Ranges{{3, 4}}));
  c = m.Toggle(3);
  EXPECT_EQ(m.Ranges(), (Ranges{{2, 6}}));
  // Focus and anchor were still -1 because SetSelection and DeselectRange leave them alone, so
  // Toggle moves both.
  EXPECT_EQ(c.flags, SelectionChangeFlag::Ranges | SelectionChangeFlag::Focus | SelectionChangeFlag::Anchor);
}

TEST(SelectionModelTest, CallbackRunsOnlyForChangesAndAlwaysForReset) {
  SelectionModel m(SelectionMode::Multiple, 10);
  int calls = 0;
  m.SetOnChange([&](const SelectionChange&) { ++calls; });
  m.SelectOnly(3);
  EXPECT_EQ(calls, 1);
  // Repeating SelectOnly(3) yields an identical state with no flags. Rows 10 and -1 fail Valid,
  // and {20,30} clamps to nothing.
  m.SelectOnly(3);   // already so
  m.SelectOnly(10);  // outside the rows
  m.SetFocusRow(-1);
  m.SelectRange({20, 30});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(m.Ranges(), (Ranges{{3, 4}}));
  m.Reset(10);
  // Reset passes the Reset flag, so each call counts as a change.
  m.Reset(10);  // nothing selected, still reported: the rows were replaced
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(m.focus(), -1);
  EXPECT_EQ(m.anchor(), -1);
}

TEST(SelectionModelTest, SingleAndNoneModesRestrictWhatGetsSelected) {
  SelectionModel single(SelectionMode::Single, 10);
  single.SelectOnly(2);
  // Outside Multiple mode ExtendTo falls back to SelectOnly, which replaces row 2 with row 6.
  single.ExtendTo(6);
  EXPECT_EQ(single.Ranges(), (Ranges{{6, 7}}));
  single.Toggle(6);
  EXPECT_TRUE(single.Ranges().empty());
  single.Toggle(4);
  EXPECT_EQ(single.Ranges(), (Ranges{{4, 5}}));
  single.SelectRange({7, 9});
  EXPECT_EQ(single.Ranges(), (Ranges{{7, 8}}));
  EXPECT_EQ(single.focus(), 4);  // ranges leave focus and anchor alone
  // {-5,-1} clamps to nothing, so {8,10} is the first range and gives row 8; {1,2} is ignored.
  single.SetSelection(Ranges{{-5, -1}, {8, 10}, {1, 2}});
  EXPECT_EQ(single.Ranges(), (Ranges{{8, 9}}));
  single.SelectAll();
  EXPECT_EQ(single.Ranges(), (Ranges{{8, 9}}));

  SelectionModel none(SelectionMode::None, 10);
  none.SelectOnly(3);
  // In None mode this falls back to SelectOnly, so focus and anchor move to 7 while nothing is
  // selected.
  none.AddRangeFromAnchor(7);
  none.SetSelection(Ranges{{0, 10}});
  EXPECT_TRUE(none.Ranges().empty());
  EXPECT_EQ(none.focus(), 7);
  EXPECT_EQ(none.anchor(), 7);
}

TEST(SelectionModelTest, SelectAllOfTenMillionRowsIsOneRange) {
  SelectionModel m(SelectionMode::Multiple, 10'000'000);
  m.Toggle(17);
  m.Toggle(5'000'000);
  SelectionChange c = m.SelectAll();
  EXPECT_EQ(m.Ranges(), (Ranges{{0, 10'000'000}}));
  // Rows 17 and 5,000,000 were already selected, so added is everything else.
  EXPECT_EQ(c.added, (Ranges{{0, 17}, {18, 5'000'000}, {5'000'001, 10'000'000}}));
  EXPECT_EQ(m.SelectedCount(), 10'000'000);
  EXPECT_TRUE(m.IsSelected(9'999'999));
  EXPECT_FALSE(m.IsSelected(10'000'000));
}

// Random operations against a plain per-row model: the ranges stay sorted, disjoint
// and apart, and every change lists exactly the rows that flipped.
TEST(SelectionModelTest, RandomOperationsAgreeWithAPerRowModel) {
  constexpr int64_t kRows = 40;
  SelectionModel m(SelectionMode::Multiple, kRows);
  std::mt19937 random(7);
  // Rows run from -2 to kRows+1, so 4 of the 44 values are out of range and exercise the rejection
  // paths.
  auto row = [&] { return int64_t(random() % (kRows + 4)) - 2; };
  std::vector<bool> before(kRows);
  for (int step = 0; step < 3000; ++step) {
    SelectionChange c;
    switch (random() % 8) {
      case 0: c = m.SelectOnly(row()); break;
      case 1: c = m.Toggle(row()); break;
      case 2: c = m.ExtendTo(row()); break;
      case 3: c = m.AddRangeFromAnchor(row()); break;
      case 4: c = m.SelectRange({row(), row()}); break;
      case 5: c = m.DeselectRange({row(), row()}); break;
      case 6: c = m.SetSelection(Ranges{{row(), row()}, {row(), row()}, {row(), row()}}); break;
      case 7: c = m.SetFocusRow(row()); break;
    }
    std::vector<bool> after(kRows);
    for (size_t i = 0; i < m.Ranges().size(); ++i) {
      const RowRange& r = m.Ranges()[i];
      ASSERT_LT(r.begin, r.end);
      ASSERT_GE(r.begin, 0);
      ASSERT_LE(r.end, kRows);
      if (i > 0) {
        // Strictly greater: touching ranges must already have been joined.
        ASSERT_GT(r.begin, m.Ranges()[i - 1].end);
      }
      for (int64_t x = r.begin; x < r.end; ++x) after[x] = true;
    }
    std::vector<bool> flipped(kRows);
    for (const RowRange& r : c.added) {
      for (int64_t x = r.begin; x < r.end; ++x) flipped[x] = true;
    }
    for (const RowRange& r : c.removed) {
      for (int64_t x = r.begin; x < r.end; ++x) flipped[x] = true;
    }
    for (int64_t x = 0; x < kRows; ++x) {
      // A row appears in added or removed exactly when its selected state differs from the
      // previous step.
      ASSERT_EQ(flipped[x], before[x] != after[x]) << "step " << step << " row " << x;
      ASSERT_EQ(m.IsSelected(x), after[x]);
    }
    before = after;
  }
}

}  // namespace
}  // namespace Corvan::Widget::Models
