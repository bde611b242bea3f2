/*
 * Tests buttons, check boxes and radio buttons through a TestHost that feeds pointer, key and
 * timing events into a Stack root, with a fake text engine fixing text sizes. Click tests check
 * when pointer, Space, Enter, access keys and accessibility invoke reach onClick; measure and
 * paint tests trace the sizes and canvas calls a RecordingCanvas captures; colour tests advance
 * time until transitions settle. Check box and radio tests cover state cycling, grouping by name
 * among siblings, arrow navigation and tab stops.
 */
#include "widget/button.h"

#include <gtest/gtest.h>

#include <cmath>

#include "widget/accessibility.h"
#include "widget/check_box.h"
#include "widget/radio_button.h"
#include "widget/stack.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget {
namespace {

using Testing::CanvasOp;
using Testing::RecordingCanvas;
using Testing::ScopedFakeTextEngine;
using Testing::TestHost;

// The fake engine is declared before the host, so it is constructed first and destroyed last,
// outliving every layout the host's widgets make.
struct ButtonTest : ::testing::Test {
  ButtonTest() {
    root = host.SetRoot(std::make_unique<Stack>(true, 0));
    host.SetClientSize({400, 300});
  }
  template <class T>
  T* Add(std::unique_ptr<T> w, Widget* parent = nullptr) {
    // Children go to root unless a parent is given; aligning them to Start keeps each at its
    // measured width, which the paint test's 36-wide fill relies on.
    T* added = (parent ? parent : root)->AddChild(std::move(w));
    added->SetHorizontalAlignment(Alignment::Start);
    return added;
  }
  // Converts the widget's local centre to window coordinates, where the host's pointer events are
  // delivered.
  Point Center(Widget* w) const { return w->LocalToWindow({w->size().width / 2, w->size().height / 2}); }

  ScopedFakeTextEngine engine;
  TestHost host;
  Stack* root;
};

// Settled transitions land on their target up to float rounding.
::testing::AssertionResult Near(Color actual, Color expected) {
  // Each channel may differ by less than 1e-5, enough for float rounding in settled animations.
  auto close = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
  if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
      close(actual.a, expected.a)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                       << ") is not (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
                                       << expected.a << ")";
}

// ---- Click rules ----

TEST_F(ButtonTest, APressReleasedOutsideDoesNotClick) {
  auto* button = Add(std::make_unique<Button>(u"OK"));
  int clicks = 0;
  button->onClick = [&] { ++clicks; };
  host.Layout();
  host.Move(Center(button));
  host.Press(Center(button));
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(host.CaptureWidget(), button);
  // Moving away while captured keeps the press on the button, so the release outside it ends the
  // press without a click.
  host.Move({300, 250});
  host.Release({300, 250});
  EXPECT_EQ(clicks, 0);
  host.Click(Center(button));
  EXPECT_EQ(clicks, 1);
  // Right presses are not claimed by the button, so they never click.
  host.Press(Center(button), PointerButton::Right);
  host.Release(Center(button), PointerButton::Right);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, SpaceClicksOnReleaseUnlessFocusMovedMeanwhile) {
  auto* first = Add(std::make_unique<Button>(u"One"));
  auto* second = Add(std::make_unique<Button>(u"Two"));
  int clicks = 0;
  first->onClick = [&] { ++clicks; };
  host.Layout();
  first->Focus(FocusReason::Keyboard);
  host.PressKey(Key::Space);
  EXPECT_TRUE(first->pressedByKey());
  host.ReleaseKey(Key::Space);
  EXPECT_EQ(clicks, 1);

  host.PressKey(Key::Space);
  // Tab moves focus while Space is held; losing focus clears pressedByKey, so the later release
  // finds no press.
  host.PressKey(Key::Tab);
  EXPECT_EQ(host.Focused(), second);
  EXPECT_FALSE(first->pressedByKey());
  host.ReleaseKey(Key::Space);
  EXPECT_EQ(clicks, 1);

  first->Focus(FocusReason::Keyboard);
  // A Ctrl chord is ignored on both down and up, while Shift alone still counts.
  host.PressKey(Key::Space, Modifier::Ctrl);
  host.ReleaseKey(Key::Space, Modifier::Ctrl);
  EXPECT_EQ(clicks, 1);
  host.PressKey(Key::Space, Modifier::Shift);
  host.ReleaseKey(Key::Space, Modifier::Shift);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, EnterClicksButtonsButNotCheckBoxesAndNotOnRepeat) {
  auto* button = Add(std::make_unique<Button>(u"Go"));
  auto* box = Add(std::make_unique<CheckBox>(u"Option"));
  int clicks = 0;
  button->onClick = [&] { ++clicks; };
  host.Layout();
  button->Focus(FocusReason::Keyboard);
  EXPECT_TRUE(host.PressKey(Key::Enter));
  KeyEvent repeat;
  repeat.key = Key::Enter;
  repeat.repeat = true;
  // A repeated Enter key-down must not click again, so the count stays 1.
  host.KeyDown(repeat);
  EXPECT_EQ(clicks, 1);
  box->Focus(FocusReason::Keyboard);
  // A check box does not activate on Enter, so the key goes unhandled and its state stays Clear.
  EXPECT_FALSE(host.PressKey(Key::Enter));
  EXPECT_EQ(box->checkState(), CheckState::Clear);
}

TEST_F(ButtonTest, AccessKeysFocusAndClickAndInvokeNeedEnabledAncestors) {
  auto* panel = Add(std::make_unique<Stack>());
  auto* button = Add(std::make_unique<Button>(u"&Apply"), panel);
  int clicks = 0;
  button->onClick = [&] { ++clicks; };
  host.Layout();
  EXPECT_EQ(button->AccessKey(), u'A');
  EXPECT_EQ(button->AccessName(), u"Apply");
  // Typing a lowercase a triggers the access key of "&Apply", focusing by keyboard, which makes
  // focus visible, and clicking.
  host.TypeSystem(U'a');
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(host.Focused(), button);
  EXPECT_TRUE(host.focusVisible());
  EXPECT_TRUE(button->AccessInvoke());
  EXPECT_EQ(clicks, 2);
  panel->SetEnabled(false);
  EXPECT_FALSE(button->AccessInvoke());
  // Once the enclosing panel is disabled, even a direct OnClick leaves the count at 2.
  button->OnClick();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, AResultEndsTheModalLoopEvenWhenOnClickDestroysTheButton) {
  auto* button = Add(std::make_unique<Button>(u"OK", ButtonStyle::Accent));
  button->SetResult(1);
  // The handler destroys the button mid-click; the result 1 must still reach the host's modal
  // loop.
  button->onClick = [&] { root->ClearChildren(); };
  host.Layout();
  host.Click(Center(button));
  EXPECT_EQ(host.modalResults, (std::vector<int32_t>{1}));
  EXPECT_EQ(root->ChildCount(), 0u);
}

// ---- Measure and paint ----

TEST_F(ButtonTest, MeasureAddsPaddingIconGapAndChevron) {
  // With the fake engine, two narrow characters measure 14 wide, so 22 DIPs of horizontal padding
  // give 36.
  Button plain(u"OK");  // two narrow characters: 14 x 16.8
  EXPECT_EQ(plain.Measure({INFINITY, INFINITY}), (Size{36, 32}));
  Button full(u"OK");
  full.SetIcon(0xE710);
  full.SetChevron(0xE70D);
  // The terms are padding 22, icon 16, kIconGap 8, text 14 and kChevronWidth 18, all at the
  // minimum height of 32.
  EXPECT_EQ(full.Measure({INFINITY, INFINITY}), (Size{22 + 16 + 8 + 14 + 18, 32}));
  Button iconOnly;
  iconOnly.SetIcon(0xE710, 24);
  // With no text there is no gap: 22 padding plus the 24 icon; the larger icon also raises the
  // height to 34.
  EXPECT_EQ(iconOnly.Measure({INFINITY, INFINITY}), (Size{46, 34}));
  Button empty;
  EXPECT_EQ(empty.Measure({INFINITY, INFINITY}), (Size{32, 32}));
}

TEST_F(ButtonTest, ColoursFollowStyleAndStateOnceTheTransitionEnds) {
  const Theme& t = host.theme();
  struct Case {
    const char* what;
    ButtonStyle style;
    bool isDefault;
    bool toggle;
    bool hover;
    bool disabled;
    Color background;
    Color outline;
    Color text;
  };
  const Color none = Color::Black(0);
  const Case cases[] = {
      {"standard", ButtonStyle::Standard, false, false, false, false, t.controlFill, t.controlStroke, t.textPrimary},
      {"standard hovered", ButtonStyle::Standard, false, false, true, false, t.controlFillHover, t.controlStroke,
       t.textPrimary},
      {"standard disabled", ButtonStyle::Standard, false, false, false, true, t.controlFillDisabled,
       t.controlSubtleStroke, t.textDisabled},
      {"default", ButtonStyle::Standard, true, false, false, false, t.accent, none, t.textOnAccent},
      {"accent hovered", ButtonStyle::Accent, false, false, true, false, t.accentHover, none, t.textOnAccent},
      {"accent disabled", ButtonStyle::Accent, false, false, false, true, t.accentDisabled, none,
       t.textOnAccentDisabled},
      {"subtle", ButtonStyle::Subtle, false, false, false, false, none, none, t.textPrimary},
      {"subtle hovered", ButtonStyle::Subtle, false, false, true, false, t.subtleFillHover, none, t.textPrimary},
      {"toggled", ButtonStyle::Standard, false, true, false, false, t.accent, none, t.textOnAccent},
      {"toggled subtle", ButtonStyle::Subtle, false, true, false, false, t.subtleFillPressed, none, t.accent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root->ClearChildren();
    auto* button = Add(std::make_unique<Button>(u"B", c.style));
    button->SetDefault(c.isDefault);
    button->SetToggle(c.toggle);
    button->SetEnabled(!c.disabled);
    host.Layout();
    // Non-hover cases park the pointer at (390, 290), away from the start-aligned button.
    host.Move(c.hover ? Center(button) : Point{390, 290});
    // 0.2 seconds is enough for every transition here to settle, as the hover test below also
    // shows.
    host.AdvanceTime(0.2);
    host.Frame();
    ButtonBase::StateColors colors = button->CurrentColors();
    // A transparent colour's channels do not matter.
    EXPECT_TRUE(Near(c.background.a == 0 ? colors.background.WithAlpha(0) : colors.background,
                     c.background.a == 0 ? colors.background.WithAlpha(0) : c.background));
    // For a transparent expected outline only alpha is compared, since the other channels are
    // copied from the actual colour.
    EXPECT_TRUE(Near(colors.outline, c.outline.a == 0 ? colors.outline.WithAlpha(0) : c.outline));
    EXPECT_TRUE(Near(colors.text, c.text));
  }
}

TEST_F(ButtonTest, HoverAnimatesOverTheThemeDuration) {
  auto* button = Add(std::make_unique<Button>(u"B"));
  host.Layout();
  host.Move(Center(button));
  // After 0.05 seconds the background is between the two fills; another 0.15 reaches the hover
  // fill.
  host.AdvanceTime(0.05);
  host.Frame();
  Color mid = button->CurrentColors().background;
  EXPECT_NE(mid, host.theme().controlFill);
  EXPECT_NE(mid, host.theme().controlFillHover);
  host.AdvanceTime(0.15);
  host.Frame();
  EXPECT_TRUE(Near(button->CurrentColors().background, host.theme().controlFillHover));
  // A theme change snaps the colours, so no time needs to pass before the check.
  host.SetTheme(DarkTheme(Color::Rgb(0x0078D4)));  // snaps
  EXPECT_TRUE(Near(button->CurrentColors().background, host.theme().controlFillHover));
}

TEST_F(ButtonTest, PaintsFillOneDevicePixelOutlineAndAFocusRingOnlyForKeyboardFocus) {
  auto* button = Add(std::make_unique<Button>(u"OK"));
  host.Layout();
  // At scale 1.5 the outline width is 1 / 1.5 DIP, exactly one device pixel.
  RecordingCanvas canvas = host.Frame(1.5f);
  auto fills = canvas.CallsOf(CanvasOp::FillRoundedRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color, host.theme().controlFill);
  EXPECT_EQ(fills[0].rect, (Rect{0, 0, 36, 32}));
  auto strokes = canvas.CallsOf(CanvasOp::StrokeRoundedRect);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_FLOAT_EQ(strokes[0].width, 1 / 1.5f);
  auto text = canvas.CallsOf(CanvasOp::DrawTextLayout);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].from, (Point{11, 8}));  // centred: (36 - 14) / 2, round((32 - 16.8) / 2)

  // Focus from a pointer click shows no ring, so only the outline is stroked; keyboard focus adds
  // the outer then the inner ring stroke.
  host.Click(Center(button));
  EXPECT_EQ(host.Frame().CallsOf(CanvasOp::StrokeRoundedRect).size(), 1u);
  button->Focus(FocusReason::Keyboard);
  auto ring = host.Frame().CallsOf(CanvasOp::StrokeRoundedRect);
  ASSERT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring[1].color, host.theme().focusOuter);
  EXPECT_EQ(ring[2].color, host.theme().focusInner);
}

// ---- Check boxes ----

TEST_F(ButtonTest, CheckBoxesCycleThroughTwoOrThreeStates) {
  auto* box = Add(std::make_unique<CheckBox>(u"Include hidden files"));
  std::vector<CheckState> seen;
  box->onCheckChanged = [&](CheckState s) { seen.push_back(s); };
  host.Layout();
  EXPECT_EQ(box->AccessToggleState(), 1);
  // A two-state box alternates Set and Clear; with three states, Set goes to Mixed and then back
  // to Clear.
  for (int i = 0; i < 3; ++i) box->OnClick();
  EXPECT_EQ(seen, (std::vector<CheckState>{CheckState::Set, CheckState::Clear, CheckState::Set}));
  box->SetThreeState(true);
  box->OnClick();
  EXPECT_EQ(box->checkState(), CheckState::Mixed);
  EXPECT_EQ(box->AccessToggleState(), 3);
  box->OnClick();
  EXPECT_EQ(box->checkState(), CheckState::Clear);
  // Setting the state it already has fires no callback and no access event, leaving both counts at
  // 5.
  box->SetCheckState(CheckState::Clear);
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(host.CountAccessEvents(box, AccessEvent::ToggleStateChanged), 5);

  EXPECT_EQ(box->size().height, 32);
  // The 20 characters measure 7 each, added to the 28-DIP box offset; the height is the 32
  // minimum.
  EXPECT_EQ(box->size().width, 28 + 20 * 7);
  box->SetCheckState(CheckState::Set);
  RecordingCanvas canvas = host.Frame();
  EXPECT_EQ(canvas.CallsOf(CanvasOp::StrokePath).size(), 1u);  // the check mark
  EXPECT_EQ(canvas.CallsOf(CanvasOp::DrawTextLayout).at(0).from.x, 28);
}

// ---- Radio buttons ----

struct RadioTest : ButtonTest {
  // Radios group by name among siblings: a, b and c share one group, other is alone under its own
  // name, and elsewhere sits in another parent despite sharing the name.
  RadioTest() {
    a = Add(std::make_unique<RadioButton>(u"A", u"where"));
    b = Add(std::make_unique<RadioButton>(u"B", u"where"));
    other = Add(std::make_unique<RadioButton>(u"X", u"what"));
    c = Add(std::make_unique<RadioButton>(u"C", u"where"));
    auto* panel = Add(std::make_unique<Stack>());
    elsewhere = Add(std::make_unique<RadioButton>(u"E", u"where"), panel);
    host.Layout();
  }
  RadioButton* a;
  RadioButton* b;
  RadioButton* other;
  RadioButton* c;
  RadioButton* elsewhere;
};

TEST_F(RadioTest, CheckingOneUnchecksItsGroupSiblingsOnly) {
  other->SetChecked(true);
  elsewhere->SetChecked(true);
  a->SetChecked(true);
  std::vector<bool> bChanges;
  b->onCheckedChanged = [&](bool v) { bChanges.push_back(v); };
  // Clicking b unchecks only a; other has a different name and elsewhere a different parent, so
  // both stay checked.
  host.Click(Center(b));
  EXPECT_FALSE(a->checked());
  EXPECT_TRUE(b->checked());
  EXPECT_TRUE(other->checked());
  EXPECT_TRUE(elsewhere->checked());
  EXPECT_EQ(bChanges, (std::vector<bool>{true}));
  c->SetChecked(true);
  EXPECT_EQ(bChanges, (std::vector<bool>{true, false}));
  EXPECT_EQ(host.CountAccessEvents(c, AccessEvent::SelectionChanged), 1);
}

TEST_F(RadioTest, ArrowsWrapThroughTheGroupAndSkipDisabledRadios) {
  c->SetChecked(true);
  c->Focus(FocusReason::Keyboard);
  // Right from the last radio c wraps to a, moving the check with the focus.
  host.PressKey(Key::Right);  // the last wraps to the first
  EXPECT_EQ(host.Focused(), a);
  EXPECT_TRUE(a->checked());
  EXPECT_FALSE(c->checked());
  b->SetEnabled(false);
  // With b disabled, Down from a skips it to c; other is never visited because its name differs.
  host.PressKey(Key::Down);
  EXPECT_EQ(host.Focused(), c);
  host.PressKey(Key::Up);
  EXPECT_EQ(host.Focused(), a);
  host.PressKey(Key::Left);
  EXPECT_EQ(host.Focused(), c);
  EXPECT_FALSE(other->checked());
}

TEST_F(RadioTest, OnlyTheCheckedRadioOrTheFirstIsATabStop) {
  // With nothing checked the first radio of each group is the tab stop; hiding a hands that role
  // to b.
  EXPECT_TRUE(a->IsTabStop());
  EXPECT_FALSE(b->IsTabStop());
  EXPECT_TRUE(other->IsTabStop());
  a->SetVisible(false);
  EXPECT_TRUE(b->IsTabStop());
  b->SetChecked(true);
  EXPECT_FALSE(c->IsTabStop());
  EXPECT_TRUE(b->IsTabStop());
  c->Focus(FocusReason::Keyboard);
  host.PressKey(Key::Tab);
  EXPECT_EQ(host.Focused(), elsewhere);  // alone in its parent: a group of its own
}

}  // namespace
}  // namespace Corvan::Widget
