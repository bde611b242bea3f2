/*
 * Exercises Host through TestHost and ProbeWidget. TestHost exposes counters the tests read, such
 * as captureCalls, redrawRequests, scheduledTimer, focusNotifications and textInputUpdates.
 * ProbeWidget appends "name.event" entries to a shared Journal and runs any handler a test
 * assigns. The fixture's Add places each child at an exact rectangle in its parent, so after
 * Layout window positions follow from adding offsets. Tests drive input with Move, Press, PressKey
 * and the like, then compare the journal order, the host's state accessors and the recorded
 * counters.
 */
#include "widget/host.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "widget/accessibility.h"
#include "widget/testing/probe_widget.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget {
namespace {

using Testing::Journal;
using Testing::ProbeWidget;
using Testing::TestHost;

// Each test starts with a root probe at a 200 by 200 client size. Widgets get positions only once
// Layout runs, which tests that hit test call first.
struct HostTest : ::testing::Test {
  HostTest() {
    root = host.SetRoot(std::make_unique<ProbeWidget>("root", Size{}, &journal));
    host.SetClientSize({200, 200});
  }

  // A child of `parent` at `r` in the parent's coordinates.
  ProbeWidget* Add(Widget* parent, std::string name, Rect r) {
    // A margin offset plus Start alignment on both axes keeps the child at its requested size,
    // with its top-left at (r.x, r.y) in parent coordinates, instead of stretched. AddFocusable's
    // default empty rect suits tests that never hit test.
    auto* w = parent->AddChild(std::make_unique<ProbeWidget>(std::move(name), Size{r.width, r.height}, &journal));
    w->SetMargin({r.x, r.y, 0, 0});
    w->SetHorizontalAlignment(Alignment::Start);
    w->SetVerticalAlignment(Alignment::Start);
    return w;
  }
  ProbeWidget* AddFocusable(Widget* parent, std::string name, Rect r = {}) {
    ProbeWidget* w = Add(parent, std::move(name), r);
    w->focusable = true;
    return w;
  }
  bool Logged(const std::string& entry) const {
    // Matches an entry at any position; tests that care about order compare the whole journal.
    return std::find(journal.begin(), journal.end(), entry) != journal.end();
  }

  TestHost host;
  Journal journal;
  ProbeWidget* root;
};

auto Handles(bool result = true) {
  // A generic lambda, so the same helper fits any handler signature.
  return [result](ProbeWidget&, const auto&) { return result; };
}

// ---- Pointer routing ----

TEST_F(HostTest, PointerEventsBubbleInLocalCoordinatesAndTheHandlerTakesCapture) {
  ProbeWidget* panel = Add(root, "panel", {10, 10, 100, 100});
  ProbeWidget* button = Add(panel, "button", {5, 5, 20, 20});
  panel->onPointerDown = Handles();
  panel->onPointerUp = Handles();
  host.Layout();

  // (20,20) lies in the button, whose window origin is (15,15). The button sees (5,5) and the
  // panel (10,10); the button does not handle the press, so the panel does and takes capture.
  host.Move({20, 20});
  EXPECT_EQ(host.Hovered(), button);
  EXPECT_TRUE(panel->hovered());
  EXPECT_TRUE(host.Press({20, 20}));
  EXPECT_EQ(button->lastPointer.position, (Point{5, 5}));
  EXPECT_EQ(panel->lastPointer.position, (Point{10, 10}));
  EXPECT_EQ(host.CaptureWidget(), panel);
  EXPECT_TRUE(panel->pressed());
  EXPECT_EQ(host.captureCalls, (std::vector<bool>{true}));

  journal.clear();
  host.Move({150, 150});  // outside, but the capture holder hears it
  // With capture, the window point (150,150) minus the panel origin (10,10) gives (140,140).
  EXPECT_EQ(panel->lastPointer.position, (Point{140, 140}));
  EXPECT_TRUE(host.Release({150, 150}));
  EXPECT_EQ(host.CaptureWidget(), nullptr);
  EXPECT_FALSE(panel->pressed());
  EXPECT_EQ(host.captureCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Logged("panel.captureLost"));
  // The release goes straight to the capture holder, so the button under the original press is
  // never asked.
  EXPECT_FALSE(Logged("button.up"));
  // After release, hover is recomputed at (150,150), where only the root lies.
  EXPECT_EQ(host.Hovered(), root);
}

TEST_F(HostTest, DisabledAncestorsAreSkippedAndCannotTakeFocus) {
  ProbeWidget* panel = AddFocusable(root, "panel", {0, 0, 100, 100});
  ProbeWidget* button = AddFocusable(panel, "button", {0, 0, 20, 20});
  button->onPointerDown = Handles();
  host.Layout();
  // Disabling a panel reaches its descendants' visual state and raises one accessibility event.
  panel->SetEnabled(false);
  EXPECT_TRUE(Logged("button.visual"));  // descendants hear about the change
  EXPECT_EQ(host.CountAccessEvents(panel, AccessEvent::EnabledChanged), 1);
  journal.clear();
  // No enabled widget below the root handles the press, and the root leaves it unhandled. The
  // disabled field cannot take pointer focus either.
  EXPECT_FALSE(host.Press({5, 5}));
  // Hovering still reaches them, the press only the enabled root.
  EXPECT_EQ(journal, (Journal{"button.enter", "button.visual", "panel.enter", "panel.visual", "root.enter",
                              "root.visual", "root.down"}));
  EXPECT_EQ(host.Focused(), nullptr);
  // Programmatic focus is refused too, because of the disabled ancestor.
  EXPECT_FALSE(button->Focus(FocusReason::Programmatic));
}

TEST_F(HostTest, AHandlerThatDestroysItsWidgetStopsTheBubbling) {
  ProbeWidget* panel = Add(root, "panel", {0, 0, 100, 100});
  ProbeWidget* field = AddFocusable(panel, "field", {0, 0, 50, 50});
  // The field removes itself and returns false. Bubble finds its link empty and stops, so the key
  // is unhandled and the panel above never runs.
  field->onKeyDown = [panel](ProbeWidget& self, const KeyEvent&) {
    panel->RemoveChild(&self);  // destroys it
    return false;
  };
  panel->onKeyDown = Handles();
  host.Layout();
  ASSERT_TRUE(field->Focus(FocusReason::Keyboard));
  int notifications = host.focusNotifications;

  EXPECT_FALSE(host.PressKey('A'));  // unhandled: the panel above the destroyed widget is not asked
  EXPECT_TRUE(Logged("field.keyDown"));
  EXPECT_FALSE(Logged("panel.keyDown"));
  EXPECT_EQ(host.Focused(), nullptr);
  // Removing the focused widget clears focus and notifies the window one more time.
  EXPECT_EQ(host.focusNotifications, notifications + 1);

  // A pointer handler that destroys its widget and reports the press handled.
  ProbeWidget* button = Add(panel, "button", {0, 0, 50, 50});
  // The press is handled, but the host gets a null widget back, so nothing captures or is pressed
  // and the platform is never asked for capture.
  button->onPointerDown = [panel](ProbeWidget& self, const PointerEvent&) {
    panel->RemoveChild(&self);
    return true;
  };
  host.Layout();
  host.Move({10, 10});
  EXPECT_TRUE(host.Press({10, 10}));  // handled, but there is nothing left to capture or press
  EXPECT_EQ(host.CaptureWidget(), nullptr);
  EXPECT_EQ(host.PressedWidget(), nullptr);
  EXPECT_TRUE(host.captureCalls.empty());
  host.Release({10, 10});
  // The release recomputes hover; with the button gone, the panel is hit at (10,10).
  EXPECT_EQ(host.Hovered(), panel);
}

TEST(HostLifetime, AHandlerMayDestroyTheHost) {
  auto host = std::make_unique<TestHost>();
  auto* root = host->SetRoot(std::make_unique<ProbeWidget>("root"));
  root->focusable = true;
  // Destroying the host mid-routing makes alive_ false, so routing returns false at once without
  // touching the destroyed host.
  root->onKeyDown = [&](ProbeWidget&, const KeyEvent&) {
    host.reset();
    return true;
  };
  host->Layout();
  ASSERT_TRUE(root->Focus(FocusReason::Programmatic));
  EXPECT_FALSE(host->PressKey('X'));  // reported unhandled: the host is gone
  EXPECT_EQ(host, nullptr);

  host = std::make_unique<TestHost>();
  root = host->SetRoot(std::make_unique<ProbeWidget>("root"));
  // The same holds for a pointer handler that destroys the host.
  root->onPointerDown = [&](ProbeWidget&, const PointerEvent&) {
    host.reset();
    return true;
  };
  host->Layout();
  EXPECT_FALSE(host->Press({5, 5}));
  EXPECT_EQ(host, nullptr);
}

TEST_F(HostTest, HoverChainsEnterAndLeaveOnlyWhatChanged) {
  ProbeWidget* panel = Add(root, "panel", {0, 0, 100, 100});
  ProbeWidget* a = Add(panel, "a", {0, 0, 40, 40});
  Add(panel, "b", {50, 0, 40, 40});
  host.Layout();
  host.Move({10, 10});
  journal.clear();
  // Moving from a to b, only a leaves and only b enters. The panel and root stay hovered without
  // enter or leave, and the move then bubbles up from b.
  host.Move({60, 10});
  EXPECT_EQ(journal, (Journal{"a.leave", "a.visual", "b.enter", "b.visual", "b.move", "panel.move", "root.move"}));
  EXPECT_FALSE(a->hovered());
  EXPECT_TRUE(panel->hovered());

  journal.clear();
  // Leaving the window sends leaves deepest first and leaves nothing hovered.
  host.PointerLeave();
  EXPECT_EQ(journal, (Journal{"b.leave", "b.visual", "panel.leave", "panel.visual", "root.leave", "root.visual"}));
  EXPECT_EQ(host.Hovered(), nullptr);
}

TEST_F(HostTest, WheelGoesToCaptureThenHitThenTheDeepestVisibleWidget) {
  ProbeWidget* glass = Add(root, "glass", {0, 0, 100, 100});
  // With both glass and root hit-test invisible, hit testing finds nothing and the fallback picks
  // glass. Its position stays (30,40) because glass sits at the origin.
  glass->SetHitTestVisible(false);
  root->SetHitTestVisible(false);
  glass->onWheel = Handles();
  host.Layout();
  EXPECT_TRUE(host.ScrollWheel({30, 40}, -1));  // no hit: the deepest visible widget under the point
  EXPECT_EQ(glass->lastWheel.position, (Point{30, 40}));
  EXPECT_EQ(glass->lastWheel.deltaY, -1);

  ProbeWidget* holder = Add(root, "holder", {150, 150, 10, 10});
  holder->onPointerDown = Handles();
  holder->onWheel = Handles();
  host.Layout();
  host.Move({155, 155});
  host.Press({155, 155});
  // The captured holder at (150,150) gets the wheel from far away: (30,40) minus (150,150) is
  // (-120,-110).
  EXPECT_TRUE(host.ScrollWheel({30, 40}, 1));
  EXPECT_EQ(holder->lastWheel.position, (Point{-120, -110}));
}

TEST_F(HostTest, CaptureLostMidDragEndsThePress) {
  ProbeWidget* thumb = Add(root, "thumb", {0, 0, 20, 20});
  thumb->onPointerDown = Handles();
  host.Layout();
  host.Move({5, 5});
  host.Press({5, 5});
  ASSERT_EQ(host.CaptureWidget(), thumb);
  journal.clear();

  // Capture taken by another window ends the press and tells the holder, but makes no platform
  // call.
  host.CaptureLost();
  EXPECT_EQ(host.CaptureWidget(), nullptr);
  EXPECT_EQ(host.PressedWidget(), nullptr);
  EXPECT_FALSE(thumb->pressed());
  EXPECT_TRUE(Logged("thumb.captureLost"));
  EXPECT_EQ(host.captureCalls, (std::vector<bool>{true}));  // the platform already took it

  journal.clear();
  host.Move({100, 100});  // no longer routed to the former holder
  EXPECT_FALSE(Logged("thumb.move"));
  // Without capture the release goes to whatever is hit, and (100,100) lies outside the thumb.
  host.Release({100, 100});
  EXPECT_FALSE(Logged("thumb.up"));
}

TEST_F(HostTest, DeactivationReleasesCaptureAndPress) {
  ProbeWidget* thumb = Add(root, "thumb", {0, 0, 20, 20});
  thumb->onPointerDown = Handles();
  host.Layout();
  host.Move({5, 5});
  host.Press({5, 5});
  // Deactivation drops the press and releases capture with the platform, telling the holder.
  host.SetActive(false);
  EXPECT_FALSE(host.active());
  EXPECT_EQ(host.CaptureWidget(), nullptr);
  EXPECT_FALSE(thumb->pressed());
  EXPECT_EQ(host.captureCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Logged("thumb.captureLost"));
}

TEST_F(HostTest, DisablingThePressedWidgetReleasesIt) {
  ProbeWidget* thumb = Add(root, "thumb", {0, 0, 20, 20});
  thumb->onPointerDown = Handles();
  host.Layout();
  host.Move({5, 5});
  host.Press({5, 5});
  // Disabling the pressed holder clears the press and releases capture through the widget.
  thumb->SetEnabled(false);
  EXPECT_EQ(host.CaptureWidget(), nullptr);
  EXPECT_EQ(host.PressedWidget(), nullptr);
  EXPECT_FALSE(thumb->pressed());
  EXPECT_EQ(host.captureCalls, (std::vector<bool>{true, false}));
  journal.clear();
  // The thumb is hit but disabled, so Bubble passes over it.
  host.Release({5, 5});
  EXPECT_FALSE(Logged("thumb.up"));
}

TEST_F(HostTest, CaptureMovesBetweenWidgetsAndIgnoresLeave) {
  ProbeWidget* a = Add(root, "a", {0, 0, 20, 20});
  ProbeWidget* b = Add(root, "b", {50, 0, 20, 20});
  host.Layout();
  host.Move({5, 5});
  a->CapturePointer();
  b->CapturePointer();  // a loses it; the platform capture stays
  EXPECT_TRUE(Logged("a.captureLost"));
  EXPECT_EQ(host.captureCalls, (std::vector<bool>{true}));
  // Leaving the window during capture is ignored, so a stays hovered.
  host.PointerLeave();
  EXPECT_EQ(host.Hovered(), a);
  a->ReleasePointerCapture();  // not the holder: nothing
  EXPECT_TRUE(b->HasCapture());
  // Only the holder's release reaches the platform.
  b->ReleasePointerCapture();
  EXPECT_EQ(host.captureCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Logged("b.captureLost"));
}

// ---- Focus ----

TEST_F(HostTest, PressFocusesTheNearestFocusableAncestor) {
  ProbeWidget* field = AddFocusable(root, "field", {0, 0, 100, 100});
  Add(field, "glyph", {0, 0, 10, 10});
  host.Layout();
  host.Move({5, 5});
  // The press lands on glyph, which is not focusable, so its parent field takes focus with the
  // Pointer reason and no focus visual.
  host.Press({5, 5});
  EXPECT_EQ(host.Focused(), field);
  EXPECT_TRUE(field->focused());
  EXPECT_FALSE(host.focusVisible());
  EXPECT_FALSE(field->ShowsFocusVisual());
  EXPECT_TRUE(Logged("field.focus"));
  EXPECT_TRUE(Logged("root.descendantFocused"));
  // One focus change gives one window notification and one accessibility event.
  EXPECT_EQ(host.focusNotifications, 1);
  EXPECT_EQ(host.CountAccessEvents(field, AccessEvent::FocusChanged), 1);

  EXPECT_TRUE(field->Focus(FocusReason::Keyboard));  // already focused: only shows the focus visual
  EXPECT_TRUE(host.focusVisible());
  EXPECT_TRUE(field->ShowsFocusVisual());
  EXPECT_EQ(host.focusNotifications, 1);
}

TEST_F(HostTest, FocusRequestsThatAreRefused) {
  ProbeWidget* a = AddFocusable(root, "a");
  ProbeWidget* plain = Add(root, "plain", {});
  ProbeWidget* box = Add(root, "box", {});
  ProbeWidget* inside = AddFocusable(box, "inside");
  TestHost other;
  auto* foreign = other.SetRoot(std::make_unique<ProbeWidget>("foreign"));
  foreign->focusable = true;
  ASSERT_TRUE(a->Focus(FocusReason::Programmatic));

  // A widget of another host is refused.
  EXPECT_FALSE(host.SetFocus(foreign, FocusReason::Programmatic));
  EXPECT_FALSE(plain->Focus(FocusReason::Programmatic));
  // A hidden ancestor, then a disabled one, each refuse focus for the widget inside.
  box->SetVisible(false);
  EXPECT_FALSE(inside->Focus(FocusReason::Programmatic));
  box->SetVisible(true);
  box->SetEnabled(false);
  EXPECT_FALSE(inside->Focus(FocusReason::Programmatic));
  EXPECT_EQ(host.Focused(), a);
  // Null is always accepted.
  EXPECT_TRUE(host.SetFocus(nullptr, FocusReason::Programmatic));
  EXPECT_EQ(host.Focused(), nullptr);
  EXPECT_TRUE(Logged("a.blur"));
}

TEST_F(HostTest, FocusLeavesAHiddenOrRemovedWidget) {
  ProbeWidget* panel = Add(root, "panel", {});
  ProbeWidget* field = AddFocusable(panel, "field");
  ProbeWidget* other = AddFocusable(root, "other");
  field->onKeyDown = Handles();
  ASSERT_TRUE(field->Focus(FocusReason::Keyboard));

  panel->SetVisible(false);  // hiding an ancestor hides the focused widget too
  EXPECT_EQ(host.Focused(), nullptr);
  EXPECT_FALSE(field->focused());
  // Two notifications: one when the field gained focus, one when hiding took it away.
  EXPECT_EQ(host.focusNotifications, 2);
  journal.clear();
  EXPECT_FALSE(host.PressKey('A'));  // keys now start at the root
  EXPECT_EQ(journal, (Journal{"root.keyDown"}));

  ASSERT_TRUE(other->Focus(FocusReason::Keyboard));
  // Removing the focused child clears focus and resets the flag on the widget that lives on in
  // removed.
  auto removed = root->RemoveChild(other);
  EXPECT_EQ(host.Focused(), nullptr);
  EXPECT_FALSE(removed->focused());
  EXPECT_EQ(host.CountAccessEvents(root, AccessEvent::StructureChanged), 4);
}

TEST_F(HostTest, TabWithNothingFocusableIsStillHandled) {
  Add(root, "plain", {});
  ProbeWidget* hidden = AddFocusable(root, "hidden");
  hidden->SetVisible(false);
  // plain is not focusable and hidden fails the visibility check, yet Tab in both directions
  // counts as handled.
  EXPECT_TRUE(host.PressKey(Key::Tab));
  EXPECT_TRUE(host.PressKey(Key::Tab, Modifier::Shift));
  EXPECT_EQ(host.Focused(), nullptr);

  TestHost empty;  // no root at all
  // MoveFocus returns at once without a root, and KeyDown still reports Tab handled.
  EXPECT_TRUE(empty.PressKey(Key::Tab));
}

TEST_F(HostTest, TabOrderSkipsWhatCannotTakeFocusAndWraps) {
  ProbeWidget* a = AddFocusable(root, "a");
  ProbeWidget* notStop = AddFocusable(root, "notStop");
  notStop->tabStop = false;
  AddFocusable(root, "hidden")->SetVisible(false);
  ProbeWidget* box = Add(root, "box", {});
  ProbeWidget* d = AddFocusable(box, "d");
  ProbeWidget* off = AddFocusable(root, "off");
  off->SetEnabled(false);

  // The order is a, notStop, hidden, d, off; box is not focusable but its child is listed. With
  // nothing focused, forward starts at index 0, and the keyboard reason shows the focus visual.
  host.PressKey(Key::Tab);
  EXPECT_EQ(host.Focused(), a);
  EXPECT_TRUE(host.focusVisible());
  // From a, notStop is not a tab stop and hidden is invisible, so d.
  host.PressKey(Key::Tab);
  EXPECT_EQ(host.Focused(), d);
  // off is disabled, so the walk wraps to a.
  host.PressKey(Key::Tab);
  EXPECT_EQ(host.Focused(), a);
  // Backward from index 0 tries off, which is skipped, then d.
  host.PressKey(Key::Tab, Modifier::Shift);
  EXPECT_EQ(host.Focused(), d);

  ASSERT_TRUE(notStop->Focus(FocusReason::Pointer));  // from a widget that is not a tab stop
  // The walk starts from notStop's place at index 1: hidden is skipped, then d.
  host.PressKey(Key::Tab);
  EXPECT_EQ(host.Focused(), d);

  // With d hidden, a is the only stop, and Pointer focus has turned the focus visual off.
  d->SetVisible(false);
  ASSERT_TRUE(a->Focus(FocusReason::Pointer));
  EXPECT_FALSE(host.focusVisible());
  host.PressKey(Key::Tab);  // the only stop: stays, but shows its focus now
  EXPECT_EQ(host.Focused(), a);
  EXPECT_TRUE(host.focusVisible());
}

TEST_F(HostTest, ArrowKeysCycleTheNearestGroupWithWrapping) {
  ProbeWidget* group = Add(root, "group", {});
  group->SetArrowGroup(true);
  // The group's members are x, y, z; off is excluded because it is disabled, and outside is not in
  // the group.
  ProbeWidget* x = AddFocusable(group, "x");
  ProbeWidget* off = AddFocusable(group, "off");
  off->SetEnabled(false);
  ProbeWidget* y = AddFocusable(group, "y");
  ProbeWidget* z = AddFocusable(group, "z");
  ProbeWidget* outside = AddFocusable(root, "outside");

  ASSERT_TRUE(z->Focus(FocusReason::Programmatic));
  // z is index 2 of 3, and (2 + 1) % 3 = 0 gives x.
  EXPECT_TRUE(host.PressKey(Key::Right));
  EXPECT_EQ(host.Focused(), x);  // wrapped
  EXPECT_TRUE(host.PressKey(Key::Left));
  EXPECT_EQ(host.Focused(), z);
  EXPECT_TRUE(host.PressKey(Key::Up));
  EXPECT_EQ(host.Focused(), y);  // the disabled member is skipped

  journal.clear();
  // With Shift the arrow bubbles from y; nobody handles it, so it is reported unhandled.
  EXPECT_FALSE(host.PressKey(Key::Down, Modifier::Shift));  // routed normally, not moved
  EXPECT_EQ(host.Focused(), y);
  EXPECT_TRUE(Logged("y.keyDown"));

  ASSERT_TRUE(outside->Focus(FocusReason::Programmatic));
  EXPECT_FALSE(host.PressKey(Key::Right));  // no group above
  EXPECT_EQ(host.Focused(), outside);
}

TEST_F(HostTest, UnhandledKeysReachTheWindowLast) {
  std::vector<uint32_t> unhandled;
  // The test host's unhandledKey hook answers for the window's last step; the root has no key
  // handler, so both keys reach it.
  host.unhandledKey = [&](const KeyEvent& e) {
    unhandled.push_back(e.key);
    return e.key == Key::Enter;
  };
  EXPECT_TRUE(host.PressKey(Key::Enter));
  EXPECT_FALSE(host.PressKey(Key::Escape));
  EXPECT_EQ(unhandled, (std::vector<uint32_t>{Key::Enter, Key::Escape}));
}

TEST_F(HostTest, TextInputStateFollowsTheFocusedWidget) {
  ProbeWidget* panel = Add(root, "panel", {10, 20, 100, 50});
  ProbeWidget* field = AddFocusable(panel, "field", {5, 5, 80, 30});
  ProbeWidget* button = AddFocusable(root, "button", {0, 100, 40, 20});
  field->acceptsText = true;
  field->caret = {12, 3, 1, 16};
  host.Layout();
  // With nothing focused: no text input and an empty caret rect.
  EXPECT_FALSE(host.FocusedAcceptsTextInput());
  EXPECT_EQ(host.FocusedCaretRect(), (Rect{}));

  ASSERT_TRUE(field->Focus(FocusReason::Pointer));
  EXPECT_TRUE(host.FocusedAcceptsTextInput());
  // (10 + 5 + 12, 20 + 5 + 3) = (27,28); the caret size carries over.
  EXPECT_EQ(host.FocusedCaretRect(), (Rect{27, 28, 1, 16}));  // in window DIPs
  EXPECT_EQ(host.textInputUpdates, 1);
  ASSERT_TRUE(button->Focus(FocusReason::Pointer));
  EXPECT_FALSE(host.FocusedAcceptsTextInput());
  EXPECT_EQ(host.textInputUpdates, 2);

  // Losing the focused widget tells the window too, so the IME is switched off.
  ASSERT_TRUE(field->Focus(FocusReason::Pointer));
  // The third update comes from focusing the field again, the fourth from hiding its panel.
  panel->SetVisible(false);
  EXPECT_EQ(host.Focused(), nullptr);
  EXPECT_EQ(host.textInputUpdates, 4);
}

TEST_F(HostTest, CharactersKeyUpAndImeBubbleFromTheFocusedWidget) {
  ProbeWidget* field = AddFocusable(root, "field");
  root->onChar = Handles();
  root->onIme = Handles();
  ASSERT_TRUE(field->Focus(FocusReason::Programmatic));
  journal.clear();
  // Each kind bubbles from the focused field to the root. The root handles characters and IME but
  // not key-up, so ReleaseKey reports false.
  EXPECT_TRUE(host.Type(U'a'));
  EXPECT_FALSE(host.ReleaseKey('A'));
  EXPECT_TRUE(host.Ime({ImeKind::Updated, u"가", 1, {0}}));
  EXPECT_EQ(journal, (Journal{"field.char", "root.char", "field.keyUp", "root.keyUp", "field.ime", "root.ime"}));
}

// ---- Access keys ----

TEST_F(HostTest, AltAloneShowsAccessKeysWithoutReachingTheFocusedWidget) {
  ProbeWidget* field = AddFocusable(root, "field");
  ASSERT_TRUE(field->Focus(FocusReason::Programmatic));
  journal.clear();
  int redraws = host.redrawRequests;
  // Layout clears the frame request, so showing the cues has to cause a new redraw.
  host.Layout();
  // Alt alone returns false and the focused field never hears it.
  EXPECT_FALSE(host.PressKey(Key::Alt));
  EXPECT_TRUE(host.accessKeysShown());
  EXPECT_GT(host.redrawRequests, redraws);
  EXPECT_FALSE(Logged("field.keyDown"));

  EXPECT_FALSE(host.PressKey(Key::Escape));  // hides them and is still routed
  EXPECT_FALSE(host.accessKeysShown());
  EXPECT_TRUE(Logged("field.keyDown"));

  // A field claiming Alt gets the key routed to it, and the cues stay hidden.
  field->capturesAlt = true;
  journal.clear();
  host.PressKey(Key::Alt);
  EXPECT_FALSE(host.accessKeysShown());
  EXPECT_TRUE(Logged("field.keyDown"));

  field->capturesAlt = false;
  host.PressKey(Key::Alt);
  host.Press({1, 1});  // a click hides them
  EXPECT_FALSE(host.accessKeysShown());
}

TEST_F(HostTest, RepeatedAltLetterWalksThroughEveryMatch) {
  // Two labels with the same key, each handing focus to its own field.
  ProbeWidget* field1 = AddFocusable(root, "field1");
  ProbeWidget* field2 = AddFocusable(root, "field2");
  ProbeWidget* label1 = Add(root, "label1", {});
  ProbeWidget* label2 = Add(root, "label2", {});
  label1->accessKey = u'N';
  label2->accessKey = u'N';
  label1->onAccessKey = [field1](ProbeWidget&) { field1->Focus(FocusReason::Keyboard); };
  label2->onAccessKey = [field2](ProbeWidget&) { field2->Focus(FocusReason::Keyboard); };

  // Nothing is focused, so the first match, label1, focuses field1.
  EXPECT_TRUE(host.TypeSystem(U'n'));
  EXPECT_EQ(host.Focused(), field1);
  // Upper case is the same key. Focus on field1 came from label1, so the walk continues from
  // label1 to label2.
  EXPECT_TRUE(host.TypeSystem(U'N'));
  EXPECT_EQ(host.Focused(), field2);
  // From label2 the walk wraps to label1.
  EXPECT_TRUE(host.TypeSystem(U'n'));
  EXPECT_EQ(host.Focused(), field1);

  // Widgets that focus themselves alternate through the plain rule.
  ProbeWidget* ok = AddFocusable(root, "ok");
  ProbeWidget* other = AddFocusable(root, "other");
  for (ProbeWidget* w : {ok, other}) {
    w->accessKey = u'K';
    w->onAccessKey = [](ProbeWidget& self) { self.Focus(FocusReason::Keyboard); };
  }
  // Focus still follows label1, which is not a K match, so the first K match, ok, is chosen.
  host.TypeSystem(U'k');
  EXPECT_EQ(host.Focused(), ok);
  // ok focused itself, so the walk continues from ok to other.
  host.TypeSystem(U'k');
  EXPECT_EQ(host.Focused(), other);

  label2->SetVisible(false);
  // With label2 hidden, only label1 matches, and both presses land on field1.
  host.TypeSystem(U'n');
  host.TypeSystem(U'n');
  EXPECT_EQ(host.Focused(), field1);  // a single visible match

  // q matches nothing, and a code point above 0xFFFF is refused outright.
  EXPECT_FALSE(host.TypeSystem(U'q'));
  EXPECT_FALSE(host.TypeSystem(0x1F600));
  other->capturesAlt = true;
  ASSERT_TRUE(other->Focus(FocusReason::Programmatic));
  journal.clear();
  EXPECT_TRUE(host.TypeSystem(U'n'));  // consumed by the focused widget's claim on Alt
  EXPECT_FALSE(Logged("label1.accessKey"));
}

// ---- Tooltips ----

TEST_F(HostTest, TooltipsAppearAfterTheDelayAndReshowAtOnce) {
  struct Shown {
    Widget* widget;
    std::u16string text;
  };
  std::vector<Shown> presented;
  // The presenter receives the widget, text and a point; empty text is how a hide shows up.
  host.SetTooltipPresenter([&](Widget* w, const std::u16string& text, Point) { presented.push_back({w, text}); });
  ProbeWidget* a = Add(root, "a", {0, 0, 20, 20});
  ProbeWidget* b = Add(root, "b", {50, 0, 20, 20});
  a->SetTooltip(u"Alpha");
  b->SetTooltip(u"Beta");
  host.Layout();

  host.Move({5, 5});
  // Half the pause passes with nothing shown; the second 0.25 brings the tooltip.
  host.AdvanceTime(0.25);
  EXPECT_TRUE(presented.empty());
  host.AdvanceTime(0.25);
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].widget, a);
  EXPECT_EQ(presented[0].text, u"Alpha");
  EXPECT_TRUE(host.tooltipShown());
  host.Move({6, 6});  // moving over the same widget keeps it
  EXPECT_EQ(presented.size(), 1u);

  host.Move({55, 5});  // hidden, and the next one shows at once
  ASSERT_EQ(presented.size(), 2u);
  EXPECT_EQ(presented[1].text, u"");
  // b's tooltip appears after zero time.
  host.AdvanceTime(0);
  ASSERT_EQ(presented.size(), 3u);
  EXPECT_EQ(presented[2].widget, b);

  host.PressKey('A');  // keys cancel it
  EXPECT_EQ(presented.back().text, u"");
  host.Move({150, 150});
  // After a second away, the test expects the full pause again.
  host.AdvanceTime(1);
  host.Move({5, 5});
  host.AdvanceTime(0.25);
  EXPECT_EQ(presented.back().text, u"");  // long after the last one: the full delay again
  host.AdvanceTime(0.25);
  EXPECT_EQ(presented.back().text, u"Alpha");
}

// ---- Timers ----

TEST_F(HostTest, TimersSetAndKilledFromInsideCallbacks) {
  std::vector<std::string> fired;
  uint64_t second = 0;
  // Both timers fall due at 1 s, so the earliest due delay scheduled is 1.
  root->SetTimer(
      1,
      [&] {
        fired.push_back("first");
        root->KillTimer(second);  // due in the same dispatch, never runs
        root->SetTimer(
            0, [&] { fired.push_back("added"); }, false);
      },
      false);
  second = root->SetTimer(
      1, [&] { fired.push_back("second"); }, false);
  EXPECT_EQ(host.scheduledTimer, 1);

  // The first callback kills the second in the same dispatch and adds a zero-delay timer. After
  // dispatch, rearming gives max(0, due - now) = 0.
  host.AdvanceTime(1);
  EXPECT_EQ(fired, (std::vector<std::string>{"first"}));  // the new one waits for the next dispatch
  EXPECT_EQ(host.scheduledTimer, 0);
  host.AdvanceTime(0);
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "added"}));
  EXPECT_EQ(host.TimerCount(), 0u);
  // The queue is empty, so -1 cancels the platform timer.
  EXPECT_EQ(host.scheduledTimer, -1);
}

TEST_F(HostTest, RepeatingTimersAndRearming) {
  int ticks = 0;
  uint64_t repeat = root->SetTimer(
      0, [&] { ++ticks; }, true);
  // The first run comes at once. Per the test comment, the repeat waits at least 1 ms, so 0.5 ms
  // adds nothing and 1.1 ms in total gives the second tick.
  host.AdvanceTime(0);
  host.AdvanceTime(0.0005);
  EXPECT_EQ(ticks, 1);  // an interval of 0 still waits 1 ms
  host.AdvanceTime(0.0006);
  EXPECT_EQ(ticks, 2);
  root->KillTimer(repeat);

  // The scheduled delay follows the earliest due timer: 2, then 0.5, back to 2 after killing soon,
  // then -1.
  uint64_t late = root->SetTimer(
      2, [] {}, false);
  EXPECT_EQ(host.scheduledTimer, 2);
  uint64_t soon = root->SetTimer(
      0.5, [] {}, false);
  EXPECT_EQ(host.scheduledTimer, 0.5);
  root->KillTimer(soon);
  EXPECT_EQ(host.scheduledTimer, 2);
  root->KillTimer(late);
  EXPECT_EQ(host.scheduledTimer, -1);
}

TEST_F(HostTest, TimersDieWithTheirOwner) {
  ProbeWidget* owner = Add(root, "owner", {});
  int otherRan = 0;
  // All three timers belong to owner, and the first two fall due together.
  owner->SetTimer(
      1, [&] { root->RemoveChild(owner); }, false);
  owner->SetTimer(
      1, [&] { ++otherRan; }, false);
  owner->SetTimer(
      5, [&] { ++otherRan; }, true);
  host.AdvanceTime(1);  // the first callback destroys the owner; its other timers go with it
  EXPECT_EQ(otherRan, 0);
  EXPECT_EQ(host.TimerCount(), 0u);

  ProbeWidget* hidden = Add(root, "hidden", {});
  hidden->SetTimer(
      1, [] {}, true);
  // Hiding a widget drops its own timers.
  hidden->SetVisible(false);
  EXPECT_EQ(host.TimerCount(), 0u);
}

// ---- Frames, DPI, theme, cursor ----

TEST_F(HostTest, FrameRequestsCollapseUntilTheFrameAndAnimationsKeepThemComing) {
  host.Layout();
  int before = host.redrawRequests;
  // Two invalidations and a margin change produce one redraw until the next Layout.
  root->InvalidateVisual();
  root->InvalidateVisual();
  root->SetMargin({1, 1, 1, 1});
  EXPECT_EQ(host.redrawRequests, before + 1);
  host.Layout();
  EXPECT_FALSE(host.frameRequested());

  // Starting an animation wakes the host.
  uint64_t id = host.animator().Start(0, 1, 1, Easing::Linear, {});
  EXPECT_TRUE(host.frameRequested());  // the animator's wake asked for a frame
  // Layout asks again while the animation runs; once it is cancelled, the next Layout leaves the
  // flag clear.
  host.Layout();
  EXPECT_TRUE(host.frameRequested());
  host.animator().Cancel(id);
  host.Layout();
  EXPECT_FALSE(host.frameRequested());
}

TEST_F(HostTest, DpiAndThemeChangesReachEveryWidget) {
  Add(root, "child", {});
  host.Layout();
  journal.clear();
  // Zero, negative, NaN and a change under 0.01 are all ignored.
  host.SetDpi(0);
  host.SetDpi(-96);
  host.SetDpi(NAN);
  host.SetDpi(96.005f);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(host.dpi(), 96);
  // The DPI change reaches root then child in pre-order and requests layout.
  host.SetDpi(144);
  EXPECT_EQ(journal, (Journal{"root.dpi", "child.dpi"}));
  EXPECT_TRUE(host.layoutRequested());

  journal.clear();
  Theme dark = DarkTheme(Color::Rgb(0x0078D4));
  // The theme reaches every widget in pre-order and leaves the root's measurement invalid.
  host.SetTheme(dark);
  EXPECT_EQ(journal, (Journal{"root.theme", "child.theme"}));
  EXPECT_EQ(root->CurrentTheme().mode, ThemeMode::Dark);
  EXPECT_FALSE(root->measureValid());
}

TEST_F(HostTest, CursorComesFromCaptureOrHoverWhenEnabled) {
  ProbeWidget* a = Add(root, "a", {0, 0, 20, 20});
  ProbeWidget* b = Add(root, "b", {50, 0, 20, 20});
  a->cursor = CursorKind::IBeam;
  b->cursor = CursorKind::Hand;
  host.Layout();
  host.Move({5, 5});
  EXPECT_EQ(host.Cursor(), CursorKind::IBeam);
  // The capture holder's cursor wins over the hovered widget's.
  b->CapturePointer();
  EXPECT_EQ(host.Cursor(), CursorKind::Hand);
  b->ReleasePointerCapture();
  // A disabled hovered widget shows the arrow.
  a->SetEnabled(false);
  EXPECT_EQ(host.Cursor(), CursorKind::Arrow);
}

TEST_F(HostTest, DestroyingTheHostLeavesLinksCleared) {
  auto host2 = std::make_unique<TestHost>();
  auto* w = host2->SetRoot(std::make_unique<ProbeWidget>("w"));
  w->focusable = true;
  // A timer and focus give destruction state to clear.
  w->SetTimer(
      1, [] {}, false);
  ASSERT_TRUE(w->Focus(FocusReason::Keyboard));
  auto widgetLink = w->Link();
  auto hostLink = host2->Link();
  // Both links outlive the host and report null afterwards.
  host2.reset();
  EXPECT_EQ(widgetLink->widget, nullptr);
  EXPECT_EQ(hostLink->host, nullptr);
}

}  // namespace
}  // namespace Corvan::Widget
