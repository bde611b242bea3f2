/*
 * Tests the Widget base using ProbeWidget and TestHost. A probe is built from a name, a desired
 * size and an optional journal, and exposes counters such as measureCalls and lastAvailable. The
 * tests cover alignment and min/max arithmetic, measure and arrange caching, hidden widgets,
 * insertion, removal and ownership, hover-chain cleanup, paint layer nesting, hit-test ordering,
 * coordinate mapping and accessibility defaults. Several expectations are worked numbers that
 * follow the arithmetic in Measure and Arrange.
 */
#include "widget/widget.h"

#include <gtest/gtest.h>

#include "widget/accessibility.h"
#include "widget/testing/probe_widget.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget {
namespace {

using Testing::CanvasOp;
using Testing::Journal;
using Testing::LayerKind;
using Testing::ProbeWidget;
using Testing::TestHost;

// Returns a unique_ptr so the result can go straight to AddChild or SetRoot.
std::unique_ptr<ProbeWidget> Probe(std::string name, Size desired = {}, Journal* journal = nullptr) {
  return std::make_unique<ProbeWidget>(std::move(name), desired, journal);
}

// Measures and arranges `w` alone in `slot`.
void Place(Widget& w, Rect slot) {
  // Measure must come first, because Arrange reads the desiredSize_ it stores.
  w.Measure({slot.width, slot.height});
  w.Arrange(slot);
}

TEST(WidgetLayout, AlignmentInsideTheSlot) {
  struct Case {
    Alignment alignment;
    float explicitWidth;
    float x;
    float width;
  } cases[] = {
      {Alignment::Stretch, NAN, 15, 80},  // fills the slot minus margins
      {Alignment::Start, NAN, 15, 30},    // desired width
      {Alignment::Center, NAN, 40, 30},  {Alignment::End, NAN, 65, 30},
      {Alignment::Stretch, 50, 15, 50},  // an explicit width stops stretching
  };
  for (const Case& c : cases) {
    ProbeWidget w("w", {30, 10});
    w.SetMargin({5, 2, 5, 2});
    w.SetHorizontalAlignment(c.alignment);
    w.SetWidth(c.explicitWidth);
    Place(w, {10, 0, 90, 40});
    EXPECT_EQ(w.position().x, c.x) << int(c.alignment);
    EXPECT_EQ(w.size().width, c.width) << int(c.alignment);
    EXPECT_EQ(w.size().height, 36);
  }
}

TEST(WidgetLayout, CenteredWiderThanTheSlotIsClampedToIt) {
  ProbeWidget w("w", {200, 10});
  w.SetHorizontalAlignment(Alignment::Center);
  // The 200 desired is capped to the 100 available, and Center then adds (100-100)/2=0.
  Place(w, {0, 0, 100, 10});
  EXPECT_EQ(w.size().width, 100);
  EXPECT_EQ(w.position().x, 0);
  EXPECT_EQ(w.desiredSize().width, 200);  // the desired size is not clamped to what is available
}

TEST(WidgetLayout, MinimumAndMaximum) {
  ProbeWidget w("w", {30, 10});
  w.SetMinWidth(40);
  w.SetMaxWidth(20);  // below the minimum: acts as the minimum
  w.SetMaxHeight(5);
  // A maximum width of 20 below the minimum of 40 gives top 40, so both measure and arrange
  // produce 40. The height is capped at 5.
  Place(w, {0, 0, 100, 100});
  EXPECT_EQ(w.desiredSize(), (Size{40, 5}));
  EXPECT_EQ(w.lastAvailable, (Size{40, 5}));  // the available size is clamped before MeasureOverride
  EXPECT_EQ(w.size(), (Size{40, 5}));
}

TEST(WidgetLayout, MeasureAndArrangeAreCached) {
  TestHost host;
  auto* root = host.SetRoot(Probe("root"));
  auto* child = root->AddChild(Probe("child", {10, 10}));
  host.Layout();
  // The second layout hits both caches, so the child is measured only once.
  host.Layout();
  EXPECT_EQ(child->measureCalls, 1);
  EXPECT_FALSE(host.layoutRequested());

  child->SetHeight(20);  // invalidation walks up and asks for a layout
  EXPECT_FALSE(child->measureValid());
  EXPECT_FALSE(root->measureValid());
  EXPECT_TRUE(host.layoutRequested());
  // Only the invalidated chain, root and child, is measured again.
  host.Layout();
  EXPECT_EQ(child->measureCalls, 2);
  EXPECT_EQ(root->measureCalls, 2);

  // The test treats 800x600 as the current client size, so setting it again requests no layout.
  host.SetClientSize({800, 600});  // unchanged: nothing to do
  EXPECT_FALSE(host.layoutRequested());
  host.SetClientSize({400, 300});
  host.Layout();
  EXPECT_EQ(root->size(), (Size{400, 300}));
}

TEST(WidgetLayout, HiddenWidgetsTakeNoSpace) {
  ProbeWidget parent("parent");
  auto* child = parent.AddChild(Probe("child", {50, 60}));
  child->SetVisible(false);
  // The child's Measure returns early, so MeasureOverride never runs and measureCalls stays 0.
  parent.Measure({100, 100});
  EXPECT_EQ(parent.desiredSize(), (Size{0, 0}));
  EXPECT_EQ(child->measureCalls, 0);
  child->SetVisible(true);
  // SetVisible invalidates through the parent chain.
  EXPECT_FALSE(parent.measureValid());
  parent.Measure({100, 100});
  EXPECT_EQ(parent.desiredSize(), (Size{50, 60}));
}

TEST(WidgetTree, InsertRemoveAndOwnership) {
  TestHost host;
  Journal journal;
  auto* root = host.SetRoot(Probe("root", {}, &journal));
  auto* a = root->AddChild(Probe("a", {}, &journal));
  auto* c = root->AddChild(Probe("c", {}, &journal));
  auto* b = root->InsertChild(1, Probe("b", {}, &journal));
  EXPECT_EQ(root->ChildAt(1), b);
  Widget* d = root->InsertChild(99, Probe("d"));
  EXPECT_EQ(root->ChildAt(3), d);  // clamped to the end
  EXPECT_EQ(b->host(), &host);
  // One StructureChanged on root per insertion of a, c, b and d.
  EXPECT_EQ(host.CountAccessEvents(root, AccessEvent::StructureChanged), 4);

  auto link = a->Link();
  auto removed = root->RemoveChild(a);
  ASSERT_EQ(removed.get(), a);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->host(), nullptr);
  EXPECT_EQ(root->ChildAt(0), b);
  EXPECT_EQ(root->RemoveChild(a), nullptr);       // not a child any more
  // c->AddChild reattaches a to the host because c is attached.
  EXPECT_EQ(c->AddChild(std::move(removed)), a);  // a detached widget can move
  EXPECT_EQ(a->host(), &host);
  EXPECT_EQ(b->AddChild(std::unique_ptr<Widget>()), nullptr);

  journal.clear();
  // Removal runs from the back: d, then c with a inside, then b. That order gives the journal
  // entries below.
  root->ClearChildren();
  EXPECT_EQ(link->widget, nullptr);  // destroyed with its new parent
  EXPECT_EQ(root->ChildCount(), 0u);
  // Last child first; each subtree is told bottom-up.
  EXPECT_EQ(journal, (Journal{"a.detached", "c.detached", "b.detached"}));
}

TEST(WidgetTree, RemovingAHoveredWidgetClearsTheHoverChain) {
  TestHost host;
  auto* root = host.SetRoot(Probe("root", {100, 100}));
  auto* a = root->AddChild(Probe("a", {100, 100}));
  host.Layout();
  // Hovering a also marks its ancestors, which is the hover chain the host keeps.
  host.Move({10, 10});
  EXPECT_TRUE(a->hovered());
  auto moved = root->RemoveChild(a);
  EXPECT_FALSE(root->hovered());  // the hover chain was cleared with it
  EXPECT_EQ(host.Hovered(), nullptr);
  host.Move({20, 20});
  EXPECT_EQ(host.Hovered(), root);
  EXPECT_TRUE(root->hovered());
}

TEST(WidgetPaint, TransformsClipsAndOpacityNestInChildOrder) {
  TestHost host;
  auto* root = host.SetRoot(Probe("root"));
  auto* panel = root->AddChild(Probe("panel", {50, 40}));
  panel->SetMargin({10, 20, 0, 0});
  panel->SetHorizontalAlignment(Alignment::Start);
  panel->SetVerticalAlignment(Alignment::Start);
  panel->SetClipToBounds(true);
  panel->SetOpacity(0.5f);
  auto* inner = panel->AddChild(Probe("inner", {5, 5}));
  inner->SetMargin({3, 4, 0, 0});
  inner->SetHorizontalAlignment(Alignment::Start);
  inner->SetVerticalAlignment(Alignment::Start);
  auto* faded = root->AddChild(Probe("faded"));
  faded->SetOpacity(0);
  auto* hidden = root->AddChild(Probe("hidden"));
  hidden->SetVisible(false);
  auto draw = [](ProbeWidget& w, Canvas& c) { c.FillRect(w.Bounds(), Color::White()); };
  // Every probe gets the same fill, so the count of FillRect calls shows which widgets painted.
  for (ProbeWidget* w : {root, panel, inner, faded, hidden}) w->onRender = draw;

  auto canvas = host.Frame();
  auto fills = canvas.CallsOf(CanvasOp::FillRect);
  ASSERT_EQ(fills.size(), 3u);  // root, panel, inner; nothing for the invisible ones
  // The panel's origin is its margin, (10,20). The inner origin adds its own margin, (10+3, 20+4).
  EXPECT_EQ(fills[1].TargetOrigin(), (Point{10, 20}));
  EXPECT_EQ(fills[1].opacity, 0.5f);
  ASSERT_EQ(fills[2].layers.size(), 2u);
  // Opacity is listed before clip, matching the order in which Paint pushes them.
  EXPECT_EQ(fills[2].layers[0].kind, LayerKind::Opacity);
  EXPECT_EQ(fills[2].layers[1].kind, LayerKind::Clip);
  EXPECT_EQ(fills[2].layers[1].rect, (Rect{0, 0, 50, 40}));
  EXPECT_EQ(fills[2].TargetOrigin(), (Point{13, 24}));
  EXPECT_EQ(canvas.unmatchedPops(), 0);
  EXPECT_EQ(canvas.transformDepth(), 0u);
  EXPECT_TRUE(canvas.layers().empty());
}

TEST(WidgetHitTest, TopmostChildWinsAndTransparentWidgetsPassThrough) {
  ProbeWidget root("root");
  auto* under = root.AddChild(Probe("under"));
  auto* over = root.AddChild(Probe("over"));
  auto* button = over->AddChild(Probe("button", {20, 20}));
  button->SetHorizontalAlignment(Alignment::Start);
  button->SetVerticalAlignment(Alignment::Start);
  Place(root, {0, 0, 100, 100});

  EXPECT_EQ(root.HitTest({5, 5}), button);
  // over is stretched over the whole root, and (50,50) lies outside the 20x20 button.
  EXPECT_EQ(root.HitTest({50, 50}), over);
  over->SetHitTestVisible(false);  // its children still answer
  EXPECT_EQ(root.HitTest({5, 5}), button);
  EXPECT_EQ(root.HitTest({50, 50}), under);
  // Contains excludes the right edge at x=100.
  EXPECT_EQ(root.HitTest({100, 50}), nullptr);  // right edge is outside
  under->SetVisible(false);
  // With both children gone from the hit path, the root answers for itself.
  EXPECT_EQ(root.HitTest({50, 50}), &root);
}

TEST(WidgetCoordinates, LocalWindowAndScreen) {
  TestHost host;
  host.screenOffset = {1000, 500};
  auto* root = host.SetRoot(Probe("root"));
  auto* child = root->AddChild(Probe("child", {10, 10}));
  child->SetMargin({30, 40, 0, 0});
  child->SetHorizontalAlignment(Alignment::Start);
  child->SetVerticalAlignment(Alignment::Start);
  host.Layout();
  EXPECT_EQ(child->LocalToWindow({1, 2}), (Point{31, 42}));
  EXPECT_EQ(child->WindowToLocal({31, 42}), (Point{1, 2}));
  // The window corner (30,40) is shifted by screenOffset, and the size stays 10x10.
  EXPECT_EQ(child->ScreenBounds(), (Rect{1030, 540, 10, 10}));
  EXPECT_EQ(&child->CurrentTheme(), &host.theme());
  ProbeWidget loose("loose");
  EXPECT_EQ(&loose.CurrentTheme(), &DefaultTheme());
  // A detached widget gets 0 instead of a timer.
  EXPECT_EQ(loose.SetTimer(
                1, [] {}, false),
            0u);
  EXPECT_FALSE(loose.Focus(FocusReason::Keyboard));
}

TEST(WidgetAccess, DefaultsAndRoles) {
  ProbeWidget w("w");
  w.SetName(u"Search");
  w.SetAutomationId(u"search.box");
  w.accessKey = u'S';
  w.SetTooltip(u"Type words to find");
  // Until help text is set, AccessHelpText falls back to the tooltip.
  EXPECT_EQ(w.AccessHelpText(), u"Type words to find");
  w.SetHelpText(u"Help");
  EXPECT_EQ(w.AccessHelpText(), u"Help");
  EXPECT_EQ(w.AccessName(), u"Search");
  EXPECT_EQ(w.AccessAutomationId(), u"search.box");
  EXPECT_EQ(w.AccessKeyText(), u"Alt+S");
  EXPECT_EQ(w.AccessControlType(), Role::Pane);
  EXPECT_EQ(w.AccessPositionInSet(), -1);
  EXPECT_EQ(w.AccessScrollState().verticalPercent, -1);
  EXPECT_FALSE(w.AccessDefaultAction());
  EXPECT_EQ(ControlKindOfRole(2), ControlKind::Window);
  EXPECT_EQ(ControlKindOfRole(10), ControlKind::Button);
  // A role with no mapping is expected to come back as Pane.
  EXPECT_EQ(ControlKindOfRole(99), ControlKind::Pane);
  EXPECT_EQ(ControlKindOfRole(Role::DataGrid), ControlKind::DataGrid);
}

}  // namespace
}  // namespace Corvan::Widget
