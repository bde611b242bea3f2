/*
 * Tests measuring and arranging for the stack, grid, border, scroll viewer and splitter bar. Most
 * widgets are detached and placed by hand; tests that involve input, drawing or accessibility use
 * a test host. Probe makes a ProbeWidget with a fixed desired size, and tests read back its
 * lastAvailable to see the size it was offered. Place measures at a slot's size and then arranges
 * into it, the order layout needs. SlotOf reads back the rectangle a widget was arranged into.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "widget/accessibility.h"
#include "widget/border.h"
#include "widget/grid.h"
#include "widget/scroll_viewer.h"
#include "widget/splitter_bar.h"
#include "widget/stack.h"
#include "widget/testing/probe_widget.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget {
namespace {

using Testing::CanvasOp;
using Testing::ProbeWidget;
using Testing::TestHost;

std::unique_ptr<ProbeWidget> Probe(Size desired, std::string name = "probe") {
  return std::make_unique<ProbeWidget>(std::move(name), desired);
}

void Place(Widget& w, Rect slot) {
  // Measure must come before Arrange, and the slot's size doubles as the available size.
  w.Measure({slot.width, slot.height});
  w.Arrange(slot);
}

// Builds the arranged rectangle from position and size, so a slot can be compared in one
// expression.
Rect SlotOf(const Widget* w) { return {w->position().x, w->position().y, w->size().width, w->size().height}; }

// ---- Stack ----

TEST(Stack, SpacingOnlyBetweenVisibleChildren) {
  // A vertical stack with 6 DIPs between visible children.
  Stack stack(true, 6);
  auto* a = stack.AddChild(Probe({30, 10}));
  stack.AddChild(Probe({50, 50}))->SetVisible(false);
  stack.Measure({100, 100});
  // The hidden 50x50 child adds neither size nor spacing, so the desired size is a's 30x10.
  EXPECT_EQ(stack.desiredSize(), (Size{30, 10}));
  // A vertical stack offers its full width and unbounded height.
  EXPECT_EQ(a->lastAvailable, (Size{100, INFINITY}));

  auto* b = stack.AddChild(Probe({20, 5}));
  Place(stack, {0, 0, 100, 100});
  // Height is 10 + 6 + 5 = 21, and width is that of the widest visible child, 30; the hidden child
  // between a and b adds no spacing.
  EXPECT_EQ(stack.desiredSize(), (Size{30, 21}));
  EXPECT_EQ(SlotOf(a), (Rect{0, 0, 100, 10}));
  // b starts at 10 + 6 = 16, and the children are stretched to the stack's width of 100.
  EXPECT_EQ(SlotOf(b), (Rect{0, 16, 100, 5}));

  Stack row(false, 4);
  auto* c = row.AddChild(Probe({30, 10}));
  auto* d = row.AddChild(Probe({20, 15}));
  Place(row, {0, 0, 40, 50});
  // Width 30 + 4 + 20 = 54 is larger than the 40 slot; height is the taller child's 15.
  EXPECT_EQ(row.desiredSize(), (Size{54, 15}));
  EXPECT_EQ(c->lastAvailable, (Size{INFINITY, 50}));
  EXPECT_EQ(SlotOf(d), (Rect{34, 0, 20, 50}));  // the last child keeps its width past the end
}

// ---- Grid ----

struct GridCase {
  std::vector<GridLength> columns;
  std::vector<float> expected;
};

// Each grid is placed in 500 DIPs. In case 1, 500 - 200 = 300 is split 1:2 into 100 and 200. In
// case 2, the first star is capped at 50 and the second takes the remaining 250. In case 3, the
// first star's minimum of 150 lifts it above its share of 100, leaving 150. In case 4, zero and
// negative weights get nothing and the one positive star takes all 500. In case 5, the 600 pixel
// column overflows and the star gets 0.
TEST(Grid, StarColumnsShareWhatIsLeft) {
  GridCase cases[] = {
      {{GridLength::Pixel(200), GridLength::Star(1), GridLength::Star(2)}, {200, 100, 200}},
      {{GridLength::Pixel(200), GridLength::Star(1).Limits(0, 50), GridLength::Star(2)}, {200, 50, 250}},
      {{GridLength::Pixel(200), GridLength::Star(1).Limits(150, 0), GridLength::Star(2)}, {200, 150, 150}},
      {{GridLength::Star(0), GridLength::Star(-1), GridLength::Star(1)}, {0, 0, 500}},
      {{GridLength::Pixel(600), GridLength::Star(1)}, {600, 0}},
  };
  for (const GridCase& c : cases) {
    Grid grid;
    grid.SetColumns(c.columns);
    for (int i = 0; i < int(c.columns.size()); ++i) grid.AddCell(Probe({}), 0, i);
    Place(grid, {0, 0, 500, 100});
    EXPECT_EQ(grid.columnSizes(), c.expected);
    // The desired width is the 500 offered, or 600 when the pixel column alone exceeds it.
    EXPECT_EQ(grid.desiredSize().width, std::max(500.0f, c.expected[0]));
    float x = 0;
    // Columns sit end to end with no spacing, so each x is the sum of the earlier widths.
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(grid.ChildAt(i)->position().x, x);
      x += c.expected[i];
    }
  }
}

TEST(Grid, UnboundedStarsTakeTheLargestSizePerWeight) {
  Grid grid;
  grid.SetColumns({GridLength::Star(1), GridLength::Star(2)});
  grid.AddCell(Probe({60, 10}), 0, 0);
  grid.AddCell(Probe({100, 10}), 0, 1);
  // With unbounded width, stars size from their content. The largest desired size per unit of
  // weight is max(60 / 1, 100 / 2) = 60, so the columns are 60 and 120, 180 in all.
  grid.Measure({INFINITY, INFINITY});
  EXPECT_EQ(grid.columnSizes(), (std::vector<float>{60, 120}));
  EXPECT_EQ(grid.desiredSize(), (Size{180, 10}));
}

TEST(Grid, WithoutDefinitionsEveryChildFillsOneCell) {
  Grid grid;
  auto* a = grid.AddChild(Probe({10, 10}));
  // AddChild gives a child no cell. Both a and b fill the one implicit cell, the whole 80x60.
  auto* b = grid.AddCell(Probe({10, 10}), 3, 4, 0, -2);  // beyond the grid: limited to it
  Place(grid, {0, 0, 80, 60});
  EXPECT_EQ(SlotOf(a), (Rect{0, 0, 80, 60}));
  EXPECT_EQ(SlotOf(b), (Rect{0, 0, 80, 60}));
}

TEST(Grid, SpanningChildPutsItsExcessIntoTheFlexibleColumn) {
  Grid grid;
  grid.SetColumns({GridLength::Auto(), GridLength::Pixel(50)});
  grid.AddCell(Probe({20, 10}), 0, 0);
  // Row 1, column 0, spanning one row and two columns.
  auto* wide = grid.AddCell(Probe({120, 10}), 1, 0, 1, 2);
  grid.AddRow(GridLength::Auto());
  grid.AddRow(GridLength::Auto());
  grid.Measure({INFINITY, INFINITY});
  EXPECT_EQ(grid.columnSizes(), (std::vector<float>{120, 50}));
  EXPECT_EQ(wide->lastAvailable.width, 170);  // its row pass sees both columns
}

TEST(Grid, RowsColumnsSpacingAndSpans) {
  Grid grid;
  grid.AddRow(GridLength::Pixel(30));
  grid.AddRow(GridLength::Auto());
  grid.AddRow(GridLength::Star(1));
  grid.SetColumns({GridLength::Pixel(40), GridLength::Star(1)});
  // 5 between rows and 10 between columns: row 1 starts at 30 + 5 = 35, and column 1 at 40 + 10 =
  // 50.
  grid.SetSpacing(5, 10);
  auto* header = grid.AddCell(Probe({}), 0, 0, 1, 2);
  auto* label = grid.AddCell(Probe({0, 20}), 1, 0);
  auto* body = grid.AddCell(Probe({}), 2, 1);
  auto* clamped = grid.AddCell(Probe({}), 7, 9, 3, 3);
  Place(grid, {0, 0, 200, 200});
  EXPECT_EQ(grid.desiredSize(), (Size{200, 200}));
  // The fixed row is 30 and the auto row takes the label's 20; the star row gets 200 - 30 - 20 - 5
  // - 5 = 140.
  EXPECT_EQ(grid.rowSizes(), (std::vector<float>{30, 20, 140}));
  // The header spans both columns: 40 + 10 + 150 = 200.
  EXPECT_EQ(SlotOf(header), (Rect{0, 0, 200, 30}));
  EXPECT_EQ(SlotOf(label), (Rect{0, 35, 40, 20}));
  EXPECT_EQ(SlotOf(body), (Rect{50, 60, 150, 140}));
  // Row 7, column 9 and spans of 3 are brought within the grid, so the child lands in the last row
  // and column, body's cell.
  EXPECT_EQ(SlotOf(clamped), SlotOf(body));
  // The auto row offers unbounded height, and the pixel column offers its 40.
  EXPECT_EQ(label->lastAvailable, (Size{40, INFINITY}));
}

TEST(SizeTracks, RedividesWhatClampedTracksLeave) {
  // Pass 1 freezes the first star at 10 and the second at its minimum 300 of
  // 333; pass 2 gives the third what is left.
  std::vector<GridLength> tracks = {GridLength::Star(1).Limits(0, 10), GridLength::Star(1).Limits(300, 400),
                                    GridLength::Star(1)};
  std::vector<float> sizes = SizeTracks(tracks, {}, 1000, 0);
  // The first track is held at 10, and the three together still add up to the full 1000.
  EXPECT_NEAR(sizes[0], 10, 1e-3);
  EXPECT_NEAR(sizes[0] + sizes[1] + sizes[2], 1000, 1e-3);
  // With no tracks there are no sizes, whatever the space and spacing.
  EXPECT_TRUE(SizeTracks({}, {}, 100, 5).empty());
  // The auto track's content of 20 is clamped to its maximum of 8.
  EXPECT_EQ(SizeTracks({GridLength::Auto().Limits(5, 8)}, {20}, 100, 0), (std::vector<float>{8}));
}

// ---- Border ----

TEST(Border, PaddingBackgroundAndOutline) {
  TestHost host;
  auto* border = host.SetRoot(std::make_unique<Border>());
  border->SetPadding(Thickness::Uniform(8));
  border->SetHorizontalAlignment(Alignment::Start);
  border->SetVerticalAlignment(Alignment::Start);
  auto* child = border->AddChild(Probe({100, 20}));
  host.Layout();
  // 8 of padding on each side: 100 + 16 = 116 wide and 20 + 16 = 36 tall.
  EXPECT_EQ(border->desiredSize(), (Size{116, 36}));
  EXPECT_EQ(SlotOf(child), (Rect{8, 8, 100, 20}));

  EXPECT_EQ(border->HitTest({2, 2}), nullptr);  // no background: transparent
  EXPECT_EQ(border->HitTest({10, 10}), child);
  // With neither a background nor an outline, nothing is drawn.
  EXPECT_TRUE(host.Frame().Draws().empty());

  border->SetBackground(BorderBackground::SurfaceBackground);
  border->SetBorder(BorderOutline::ControlStroke, 0.2f);
  // With a background, the padding area now hits the border itself.
  EXPECT_EQ(border->HitTest({2, 2}), border);
  // First the fill, then the stroke, both covering the whole 116x36 box.
  auto draws = host.Frame(2).Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].op, CanvasOp::FillRect);
  EXPECT_EQ(draws[0].rect, (Rect{0, 0, 116, 36}));
  EXPECT_EQ(draws[0].color, host.theme().surfaceBackground);
  EXPECT_EQ(draws[1].op, CanvasOp::StrokeRect);
  EXPECT_EQ(draws[1].width, 0.5f);  // at least one device pixel at 200 %
  EXPECT_EQ(draws[1].color, host.theme().controlStroke);

  Color custom = Color::Rgb(0x123456);
  // The explicit colour is used for the stroke, as draws[1] shows.
  border->SetBorder(BorderOutline(7), 2, custom);
  // A corner radius switches both the fill and the stroke to their rounded forms.
  border->SetCornerRadius(4);
  draws = host.Frame().Draws();
  EXPECT_EQ(draws[0].op, CanvasOp::FillRoundedRect);
  EXPECT_EQ(draws[1].op, CanvasOp::StrokeRoundedRect);
  EXPECT_EQ(draws[1].width, 2);
  EXPECT_EQ(draws[1].radius, 4);
  EXPECT_EQ(draws[1].color, custom);
}

// ---- ScrollViewer ----

struct ScrollTest : ::testing::Test {
  // A 200x400 viewer at the host's top-left scrolls a 200x1000 probe holding one focusable 100x30
  // field at y 700; onScrolled counts offset changes.
  ScrollTest() {
    auto* root = host.SetRoot(std::make_unique<Widget>());
    viewer = root->AddChild(std::make_unique<ScrollViewer>());
    viewer->SetWidth(200);
    viewer->SetHeight(400);
    viewer->SetHorizontalAlignment(Alignment::Start);
    viewer->SetVerticalAlignment(Alignment::Start);
    content = viewer->SetContent(Probe({200, 1000}, "content"));
    field = AddField(700);
    viewer->onScrolled = [this] { ++scrolled; };
    host.Layout();
  }
  ProbeWidget* AddField(float y) {
    auto* f = content->AddChild(Probe({100, 30}, "field"));
    f->focusable = true;
    // The top margin puts the field at content y because it is aligned to the start.
    f->SetMargin({0, y, 0, 0});
    f->SetHorizontalAlignment(Alignment::Start);
    f->SetVerticalAlignment(Alignment::Start);
    return f;
  }
  Testing::CanvasCall Thumb() {
    auto fills = host.Frame().CallsOf(CanvasOp::FillRoundedRect);
    EXPECT_EQ(fills.size(), 1u);
    return fills.empty() ? Testing::CanvasCall{} : fills.back();
  }

  TestHost host;
  ScrollViewer* viewer;
  ProbeWidget* content;
  ProbeWidget* field;
  int scrolled = 0;
};

TEST_F(ScrollTest, ThumbGeometryAndClamping) {
  EXPECT_EQ(viewer->extent(), (Size{200, 1000}));
  EXPECT_EQ(viewer->viewport(), (Size{200, 400}));
  EXPECT_TRUE(viewer->CanScrollVertically());
  EXPECT_FALSE(viewer->CanScrollHorizontally());
  // Thumb length is 400 × 400 / 1000 = 160; when not hovered, a 2-DIP thumb sits at x 196.
  EXPECT_EQ(Thumb().rect, (Rect{196, 0, 2, 160}));

  viewer->ScrollTo(0, 600);
  // The content moves up by the offset.
  EXPECT_EQ(content->position(), (Point{0, -600}));
  Testing::CanvasCall thumb = Thumb();
  // Thumb top is 600 / (1000 - 400) × (400 - 160) = 240.
  EXPECT_EQ(thumb.rect, (Rect{196, 240, 2, 160}));
  EXPECT_EQ(thumb.radius, 1);
  EXPECT_FLOAT_EQ(thumb.color.a, host.theme().textSecondary.a * 0.7f);

  viewer->ScrollTo(-5, 5000);
  // Both axes are clamped, vertically to 0..600. The offset was already (0, 600), so onScrolled
  // does not fire again.
  EXPECT_EQ(viewer->offset(), (Point{0, 600}));
  EXPECT_EQ(scrolled, 1);  // the second call changed nothing
  EXPECT_EQ(host.CountAccessEvents(viewer, AccessEvent::ScrollChanged), 1);

  content->ClearChildren();  // shrinking content scrolls back as far as needed
  content->desired = {200, 500};
  content->InvalidateMeasure();
  host.Layout();
  // An extent of 500 leaves a maximum offset of 500 - 400 = 100.
  EXPECT_EQ(viewer->offset(), (Point{0, 100}));

  viewer->SetVerticalMode(ScrollMode::Hidden);
  host.Layout();
  EXPECT_TRUE(host.Frame().CallsOf(CanvasOp::FillRoundedRect).empty());
  // Replacing the content brings the offset back to zero.
  viewer->SetContent(Probe({10, 10}));
  EXPECT_EQ(viewer->offset(), (Point{0, 0}));
}

TEST_F(ScrollTest, WheelScrollsAStepPerNotch) {
  EXPECT_TRUE(host.ScrollWheel({100, 100}, -1));  // towards the user: down
  // One notch scrolls 48 DIPs, and a delta of -1 scrolls down.
  EXPECT_EQ(viewer->offset().y, 48);
  EXPECT_TRUE(host.ScrollWheel({100, 100}, 0.5f));
  // Half a notch up: 48 - 24 = 24.
  EXPECT_EQ(viewer->offset().y, 24);
  viewer->ScrollTo(0, 0);
  EXPECT_FALSE(host.ScrollWheel({100, 100}, 1));  // nothing moved: let an outer viewer have it

  viewer->SetHorizontalMode(ScrollMode::Auto);
  content->desired = {1000, 1000};
  content->InvalidateMeasure();
  host.Layout();
  EXPECT_TRUE(host.ScrollWheel({100, 100}, -1, 0, Modifier::Shift));
  // With Shift the wheel scrolls horizontally, by the same 48.
  EXPECT_EQ(viewer->offset(), (Point{48, 0}));
}

TEST_F(ScrollTest, FocusScrollsJustFarEnough) {
  ASSERT_TRUE(field->Focus(FocusReason::Keyboard));
  // The field spans 700..730, and 730 - 400 = 330.
  EXPECT_EQ(viewer->offset().y, 330);  // its bottom edge meets the viewport's
  ProbeWidget* upper = AddField(100);
  host.Layout();
  ASSERT_TRUE(upper->Focus(FocusReason::Keyboard));
  // The field at 100..130 is above the view, which starts at 330, so the view's top moves to 100.
  EXPECT_EQ(viewer->offset().y, 100);  // its top edge meets the viewport's
  ProbeWidget* visible = AddField(200);
  host.Layout();
  ASSERT_TRUE(visible->Focus(FocusReason::Keyboard));
  // 200..230 already lies inside the view at 100..500.
  EXPECT_EQ(viewer->offset().y, 100);  // already in view
}

TEST_F(ScrollTest, ThumbDragAndCaptureLostMidDrag) {
  // x 195 is in the bar area at the viewer's right edge.
  host.Move({195, 50});
  EXPECT_EQ(host.Hovered(), viewer);
  EXPECT_TRUE(viewer->barHovered());
  EXPECT_EQ(Thumb().rect, (Rect{192, 0, 6, 160}));  // full width while hovered

  EXPECT_TRUE(host.Press({195, 50}));
  EXPECT_EQ(host.CaptureWidget(), viewer);
  // Dragging 60 DIPs of the 240 DIPs of free track moves the offset by 60 / 240 × 600 = 150.
  host.Move({195, 110});
  EXPECT_EQ(viewer->offset().y, 150);  // 60 of 240 DIPs of track
  host.Move({20, 110});                // the drag follows outside the bar
  EXPECT_EQ(viewer->offset().y, 150);
  host.Release({20, 110});
  EXPECT_EQ(host.CaptureWidget(), nullptr);

  host.Move({195, 100});
  host.Press({195, 100});
  host.Move({195, 130});
  // From 150, 30 more DIPs of drag add 30 / 240 × 600 = 75, reaching 225.
  EXPECT_EQ(viewer->offset().y, 225);
  host.CaptureLost();
  host.Move({195, 390});  // no longer dragging
  EXPECT_EQ(viewer->offset().y, 225);
  EXPECT_NE(host.Hovered(), viewer);

  EXPECT_FALSE(host.Press({100, 100}));  // the content area is not the viewer's
}

TEST_F(ScrollTest, AccessibilityScrolling) {
  EXPECT_TRUE(viewer->AccessCanScroll());
  viewer->ScrollTo(0, 300);
  AccessScrollInfo info = viewer->AccessScrollState();
  EXPECT_TRUE(info.verticallyScrollable);
  // 300 of the 600 range is 50 %, and the view is 400 of 1000, or 40 %.
  EXPECT_EQ(info.verticalPercent, 50);
  EXPECT_EQ(info.verticalViewSize, 40);
  // No horizontal scrolling: -1 percent and a 100 % view.
  EXPECT_EQ(info.horizontalPercent, -1);
  EXPECT_EQ(info.horizontalViewSize, 100);
  EXPECT_TRUE(viewer->AccessScrollBy(ScrollAmount::None, ScrollAmount::SmallIncrement));
  // A small increment is one 48-DIP step: 300 + 48 = 348.
  EXPECT_EQ(viewer->offset().y, 348);
  viewer->AccessScrollBy(ScrollAmount::LargeDecrement, ScrollAmount::LargeDecrement);
  // A large decrement from 348 stops at 0.
  EXPECT_EQ(viewer->offset().y, 0);
  EXPECT_TRUE(viewer->AccessSetScrollPercent(50, 25));
  // 50 % of a zero horizontal range stays 0, and 25 % of 600 is 150.
  EXPECT_EQ(viewer->offset(), (Point{0, 150}));
}

// ---- SplitterBar ----

struct SplitterTest : ::testing::Test {
  SplitterTest() {
    auto* root = host.SetRoot(std::make_unique<Widget>());
    bar = root->AddChild(std::make_unique<SplitterBar>());
    // The bar starts at x 100 in the 300x200 client area.
    bar->SetMargin({100, 0, 0, 0});
    bar->SetHorizontalAlignment(Alignment::Start);
    bar->onDrag = [this](float d) { deltas.push_back(d); };
    bar->onDragEnd = [this] { ++ends; };
    host.SetClientSize({300, 200});
    host.Layout();
  }
  TestHost host;
  SplitterBar* bar;
  std::vector<float> deltas;
  int ends = 0;
};

TEST_F(SplitterTest, DragReportsDeltasAndOneEnd) {
  // It is 6 DIPs wide and stretched to the full height of 200.
  EXPECT_EQ(bar->size(), (Size{6, 200}));
  host.Move({102, 50});
  EXPECT_EQ(host.Cursor(), CursorKind::SizeWE);
  host.Press({102, 50});
  host.Move({92, 50});
  host.Move({92, 70});  // vertical movement reports nothing
  host.Move({72, 80});
  host.Release({72, 80});
  // The press is at x 102. The move to 92 reports -10, the purely vertical move reports nothing,
  // and the move to 72 adds -20.
  EXPECT_EQ(deltas, (std::vector<float>{-10, -20}));
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(bar->dragging());
}

TEST_F(SplitterTest, CaptureLostEndsTheDragWithoutAnEnd) {
  host.Move({102, 50});
  host.Press({102, 50});
  auto fills = host.Frame().CallsOf(CanvasOp::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  // While pressed, a 1-DIP line is drawn at the bar's centre: (6 - 1) / 2 = 2.5.
  EXPECT_EQ(fills[0].rect, (Rect{2.5f, 0, 1, 200}));
  EXPECT_EQ(fills[0].color, host.theme().controlStrongStroke);
  host.Move({90, 50});
  host.CaptureLost();
  EXPECT_FALSE(bar->dragging());
  host.Move({60, 50});
  host.Release({60, 50});
  // Only the move to 90 before the capture loss is reported, 90 - 102 = -12; later moves report
  // nothing.
  EXPECT_EQ(deltas, (std::vector<float>{-12}));
  EXPECT_EQ(ends, 0);
  // Once the drag has ended, the line uses the divider colour.
  EXPECT_EQ(host.Frame().CallsOf(CanvasOp::FillRect)[0].color, host.theme().dividerStroke);
}

}  // namespace
}  // namespace Corvan::Widget
