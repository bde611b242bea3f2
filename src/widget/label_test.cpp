/*
 * Tests the label with a fake text engine, inside a test host whose root is a vertical stack with
 * a spacing of 4. The cases cover access keys that focus a target or the next focusable widget,
 * and the underline that follows the host's access-key state. They also cover fonts and colours
 * per style, measuring with wrapping and trimming, the name-changed event, and icon measuring and
 * drawing. AddFocusable adds a focusable 50x20 probe to any parent.
 */
#include "widget/label.h"

#include <gtest/gtest.h>

#include "widget/accessibility.h"
#include "widget/icon.h"
#include "widget/stack.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/probe_widget.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget {
namespace {

using Testing::CanvasOp;
using Testing::FakeTextLayout;
using Testing::ProbeWidget;
using Testing::ScopedFakeTextEngine;
using Testing::TestHost;

struct LabelTest : ::testing::Test {
  LabelTest() {
    root = host.SetRoot(std::make_unique<Stack>(true, 4));
    host.SetClientSize({400, 300});
  }
  ProbeWidget* AddFocusable(Widget* parent, std::string name) {
    auto* w = parent->AddChild(std::make_unique<ProbeWidget>(std::move(name), Size{50, 20}));
    w->focusable = true;
    return w;
  }
  ScopedFakeTextEngine engine;
  TestHost host;
  Stack* root;
};

TEST_F(LabelTest, AnAccessKeyFocusesTheTargetOrTheNextFocusableWidget) {
  auto* label = root->AddChild(std::make_unique<Label>(u"&Name"));
  label->SetUseMnemonic(true);
  auto* panel = root->AddChild(std::make_unique<Stack>());
  ProbeWidget* inside = AddFocusable(panel, "inside");
  ProbeWidget* elsewhere = AddFocusable(root, "elsewhere");
  host.Layout();
  EXPECT_EQ(label->displayText(), u"Name");
  EXPECT_EQ(label->AccessKey(), u'N');
  // The system character 'n' triggers the label's access key. The first sibling after the label is
  // the panel, whose first focusable descendant is inside.
  EXPECT_TRUE(host.TypeSystem(U'n'));
  EXPECT_EQ(host.Focused(), inside);  // depth first through the following siblings
  EXPECT_TRUE(host.focusVisible());

  label->SetTarget(elsewhere);
  host.TypeSystem(U'n');
  EXPECT_EQ(host.Focused(), elsewhere);
  // Removing the widget destroys it, so the label's link then yields null and the access key falls
  // back to the sibling search.
  root->RemoveChild(elsewhere);  // a destroyed target is forgotten
  EXPECT_EQ(label->target(), nullptr);
  host.TypeSystem(U'n');
  EXPECT_EQ(host.Focused(), inside);

  label->SetUseMnemonic(false);
  EXPECT_EQ(label->displayText(), u"&Name");
  EXPECT_EQ(label->AccessKey(), 0);
}

TEST_F(LabelTest, TheAccessKeyIsUnderlinedOnlyWhileKeysAreShown) {
  auto* label = root->AddChild(std::make_unique<Label>(u"Save &as && close"));
  label->SetUseMnemonic(true);
  // "&&" becomes a single ampersand, and the '&' before "as" is dropped.
  EXPECT_EQ(label->displayText(), u"Save as & close");
  auto underlines = [&] {
    host.Frame();
    return dynamic_cast<FakeTextLayout*>(label->layout().EngineLayout())->underlines().size();
  };
  EXPECT_EQ(underlines(), 0u);
  // Once Alt shows the access keys, the next frame underlines one character starting at 5, the 'a'
  // of "as".
  host.PressKey(Key::Alt);
  EXPECT_EQ(underlines(), 1u);
  EXPECT_EQ(dynamic_cast<FakeTextLayout*>(label->layout().EngineLayout())->underlines()[0].start, 5u);
  // Escape hides the keys again, and the next render clears the underline.
  host.PressKey(Key::Escape);
  EXPECT_EQ(underlines(), 0u);
}

TEST_F(LabelTest, StylesPickFontsAndColourKindsPickColours) {
  struct Case {
    LabelStyle style;
    bool bold;
    float size;
    int32_t weight;
  };
  // Body, caption and subtitle sizes come from the test host's theme; bold raises only the weight.
  const Case cases[] = {
      {LabelStyle::Body, false, 14, 400},     {LabelStyle::Caption, false, 12, 400},
      {LabelStyle::Subtitle, false, 20, 600}, {LabelStyle::Title, false, 28, 600},
      {LabelStyle::Body, true, 14, 600},
  };
  for (const Case& c : cases) {
    Label label(u"x", c.style);
    label.SetBold(c.bold);
    EXPECT_EQ(label.Font().size, c.size);
    EXPECT_EQ(label.Font().weight, c.weight);
  }

  auto* label = root->AddChild(std::make_unique<Label>(u"Ready"));
  label->SetColorKind(ColorKind::Caution);
  // The first text layout drawn uses the colour of the chosen kind.
  EXPECT_EQ(host.Frame().CallsOf(CanvasOp::DrawTextLayout).at(0).color, host.theme().caution);
  label->SetEnabled(false);
  // A disabled label draws in the theme's disabled text colour, whatever its colour kind.
  EXPECT_EQ(host.Frame().CallsOf(CanvasOp::DrawTextLayout).at(0).color, host.theme().textDisabled);
}

TEST_F(LabelTest, WrappingLabelsMeasureAtTheAvailableWidth) {
  Label plain(u"one two three four");  // 18 narrow characters of 7 DIPs
  // Unwrapped text ignores the 60 width: 18 × 7 = 126.
  EXPECT_EQ(plain.Measure({60, 500}).width, 126);
  Label wrapped(u"one two three four");
  wrapped.SetWrap(true);
  Size s = wrapped.Measure({60, 500});
  EXPECT_LE(s.width, 60);
  // Wrapping at 60 needs several lines, so the label is taller than the one-line plain label.
  EXPECT_GT(s.height, plain.Measure({60, 500}).height);
  Label trimmed(u"one two three four");
  trimmed.SetTrimming(true);
  // Trimming keeps one line but cuts its width to what is available.
  EXPECT_LE(trimmed.Measure({60, 500}).width, 60);
}

TEST_F(LabelTest, SetTextRaisesNameChanged) {
  auto* label = root->AddChild(std::make_unique<Label>(u"a"));
  label->SetText(u"b");
  // Setting the same text again raises nothing, hence a count of 1.
  label->SetText(u"b");
  EXPECT_EQ(host.CountAccessEvents(label, AccessEvent::NameChanged), 1);
  // With no name set, the accessible name is the display text.
  EXPECT_EQ(label->AccessName(), u"b");
  EXPECT_FALSE(label->IsTabStop());
}

TEST_F(LabelTest, IconsMeasureToTheirSizeAndDrawCentred) {
  // Aligned to the start so the icon keeps its own 16x16 size instead of stretching across the
  // stack.
  auto* icon = root->AddChild(std::make_unique<Icon>(0xE946, 0, ColorKind::Accent));
  icon->SetHorizontalAlignment(Alignment::Start);
  auto canvas = host.Frame();
  EXPECT_EQ(icon->size(), (Size{16, 16}));
  auto draws = canvas.CallsOf(CanvasOp::DrawIcon);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].codePoint, 0xE946u);
  EXPECT_EQ(draws[0].rect, (Rect{0, 0, 16, 16}));
  EXPECT_EQ(draws[0].color, host.theme().accent);
  icon->SetSize(32);
  host.Layout();
  EXPECT_EQ(icon->size(), (Size{32, 32}));
}

}  // namespace
}  // namespace Corvan::Widget
