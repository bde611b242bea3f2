/*
 * Pins each easing curve at exact points and checks the Animator's frame behaviour under a
 * hand-driven clock. It then checks that AnimatedValue and AnimatedColor run on a TestHost's clock
 * and stop when their widget or value goes away.
 */
#include "widget/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widget/animated_value.h"
#include "widget/testing/probe_widget.h"
#include "widget/testing/test_host.h"

namespace Corvan::Widget {
namespace {

using Testing::ProbeWidget;
using Testing::TestHost;

TEST(Easing, CurvesAtKnownPoints) {
  struct Case {
    Easing easing;
    float t;
    float expected;
  } cases[] = {
      {Easing::Linear, 0.25f, 0.25f},           {Easing::EaseOutQuadratic, 0.5f, 0.75f},
      {Easing::EaseOutCubic, 0.5f, 0.875f},     {Easing::EaseInOutCubic, 0.25f, 0.0625f},
      {Easing::EaseInOutCubic, 0.75f, 0.9375f}, {Easing::EaseOutCubic, -1, 0},
      {Easing::EaseInOutCubic, 2, 1},
  };
  // EaseOutQuadratic at 0.5 is 1 - 0.25 = 0.75 and EaseOutCubic is 1 - 0.125 = 0.875; the last two
  // cases check that -1 and 2 are clamped.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Ease(c.easing, c.t), c.expected) << int(c.easing) << " " << c.t;
}

struct AnimatorFixture : ::testing::Test {
  double now = 10;
  // The clock reads the fixture's now, so every Start records 10 unless a test changes now first.
  Animator animator{[this] { return now; }};
  std::vector<std::string> log;
};

TEST_F(AnimatorFixture, ZeroDurationTicksAndFinishesBeforeReturning) {
  uint64_t id = animator.Start(
      0, 5, 0, Easing::Linear, [&](float v) { log.push_back("tick " + std::to_string(int(v))); },
      [&] { log.push_back("done"); });
  // A zero id means no entry was kept, which the false HasRunning confirms.
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"tick 5", "done"}));
  EXPECT_FALSE(animator.HasRunning());
}

TEST_F(AnimatorFixture, InterpolatesThenFinishesOnceWithTheEndValue) {
  std::vector<float> ticks;
  int done = 0;
  animator.Start(
      0, 100, 2, Easing::Linear, [&](float v) { ticks.push_back(v); }, [&] { ++done; });
  // With start 10 and duration 2, p at 9 is -0.5 and is clamped to 0. At 11, p is 0.5, giving 50.
  // At 12.5, p is 1.25, so the entry finishes with 100 and is removed. At 13 nothing is left to
  // tick.
  EXPECT_TRUE(animator.Advance(9));  // before the start counts as 0
  EXPECT_TRUE(animator.Advance(11));
  EXPECT_FALSE(animator.Advance(12.5));
  EXPECT_FALSE(animator.Advance(13));
  EXPECT_EQ(ticks, (std::vector<float>{0, 50, 100}));
  EXPECT_EQ(done, 1);
}

TEST_F(AnimatorFixture, RepeatingEntryWrapsAndNeverFinishes) {
  std::vector<float> ticks;
  int done = 0;
  uint64_t id = animator.Start(
      0, 1, 1, Easing::Linear, [&](float v) { ticks.push_back(v); }, [&] { ++done; }, true);
  // At 10.25, p is 0.25; at 13.5, p is 3.5 and wraps to 0.5. FinishAll skips repeating entries, so
  // only Cancel removes this one.
  EXPECT_TRUE(animator.Advance(10.25));
  EXPECT_TRUE(animator.Advance(13.5));
  animator.FinishAll();
  EXPECT_TRUE(animator.HasRunning());
  animator.Cancel(id);
  EXPECT_FALSE(animator.HasRunning());
  EXPECT_EQ(ticks, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_EQ(done, 0);
}

TEST_F(AnimatorFixture, CallbacksMayCancelAndStartDuringAnAdvance) {
  uint64_t self = 0;
  uint64_t later = 0;
  std::vector<float> second;
  self = animator.Start(0, 1, 1, Easing::Linear, [&](float) {
    animator.Cancel(self);
    later = animator.Start(0, 1, 1, Easing::Linear, [&](float v) { log.push_back("late " + std::to_string(v)); });
  });
  animator.Start(0, 10, 1, Easing::Linear, [&](float v) { second.push_back(v); });
  // The first entry cancels itself inside its own tick and starts another. The count taken before
  // the walk keeps the new entry out of this walk, and the second entry still gets p = 0.5, so it
  // ticks 5.
  EXPECT_TRUE(animator.Advance(10.5));
  EXPECT_EQ(second, (std::vector<float>{5}));  // not disturbed by the cancellation before it
  EXPECT_TRUE(log.empty());                    // started during the walk: waits for the next advance
  // Changing now does not move the late entry's start, which was recorded as 10 when its Start
  // ran, so Advance(10.75) gives it p = 0.75.
  now = 10.5;
  animator.Advance(10.75);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_NE(later, 0u);
}

TEST_F(AnimatorFixture, WakesOnlyWhenTheFirstEntryStarts) {
  int wakes = 0;
  animator.SetWake([&] { ++wakes; });
  animator.Start(0, 1, 1, Easing::Linear, {});
  animator.Start(0, 1, 1, Easing::Linear, {});
  EXPECT_EQ(wakes, 1);
  // Both entries have an empty onTick and no onDone, so FinishAll only flags and erases them. The
  // next Start then finds the list empty and wakes again.
  animator.FinishAll();
  EXPECT_FALSE(animator.HasRunning());
  animator.Start(0, 1, 1, Easing::Linear, {});
  EXPECT_EQ(wakes, 2);
}

TEST(AnimatedValue, AnimatesOnTheHostClockAndStopsWhenDetached) {
  TestHost host;
  auto* root = host.SetRoot(std::make_unique<Widget>());
  auto* probe = root->AddChild(std::make_unique<ProbeWidget>("p"));
  AnimatedValue value(*probe, 0);

  value.AnimateTo(10, 1, Easing::Linear);
  EXPECT_TRUE(value.Running());
  host.now += 0.5;
  // Half a second past the start, linear progress is 0.5, so the value is 5.
  host.Layout();  // the frame advances the animator
  EXPECT_FLOAT_EQ(value.Value(), 5);
  EXPECT_TRUE(host.frameRequested());  // animation keeps frames coming

  auto removed = root->RemoveChild(probe);
  // Taking the widget out of the tree ends its animation: the value stays at 5 through the later
  // frame, and no frame is requested.
  EXPECT_FALSE(value.Running());
  host.now += 1;
  host.Layout();
  EXPECT_FLOAT_EQ(value.Value(), 5);
  EXPECT_FALSE(host.frameRequested());

  value.AnimateTo(7, 1);  // detached: jumps
  EXPECT_FLOAT_EQ(value.Value(), 7);
  EXPECT_FALSE(value.Running());
}

TEST(AnimatedValue, DestroyingTheValueOrItsWidgetCancelsTheAnimation) {
  TestHost host;
  auto* root = host.SetRoot(std::make_unique<Widget>());
  {
    AnimatedValue value(*root, 0);
    value.AnimateTo(1, 1);
  }
  // Destroying the value at the end of the block leaves the animator with no entry.
  EXPECT_FALSE(host.animator().HasRunning());

  auto* child = root->AddChild(std::make_unique<Widget>());
  auto value = std::make_unique<AnimatedValue>(*child, 0);
  value->AnimateTo(1, 1);
  // ClearChildren destroys the child widget; afterwards the animator is empty and the value still
  // accepts AnimateTo.
  root->ClearChildren();
  EXPECT_FALSE(host.animator().HasRunning());
  value->AnimateTo(3, 1);  // its widget is gone: only the value changes
  EXPECT_FLOAT_EQ(value->Value(), 3);
}

TEST(AnimatedColor, FadesFromTransparentWithoutAForeignColour) {
  TestHost host;
  auto* root = host.SetRoot(std::make_unique<Widget>());
  AnimatedColor color(*root, Color::White(0));
  Color red = Color::Rgb(0xFF0000);
  // The start is fully transparent, so the animation begins from the target's colour channels at
  // alpha 0. Only alpha animates, and no white shows during the fade.
  color.AnimateTo(red, 1);
  EXPECT_EQ(color.Current(), Color::Rgb(0xFF0000, 0));  // white's channels replaced by red's
  host.now += 0.5;
  host.Layout();
  Color mid = color.Current();
  EXPECT_FLOAT_EQ(mid.r, 1);
  EXPECT_FLOAT_EQ(mid.g, 0);
  // Alpha follows EaseOutCubic, so at half time it is 0.875 rather than 0.5.
  EXPECT_FLOAT_EQ(mid.a, Ease(Easing::EaseOutCubic, 0.5f));
  host.now += 1;
  host.Layout();
  EXPECT_EQ(color.Current(), red);

  color.AnimateTo(Color::Black(0), 0);  // fading out keeps red's channels and snaps
  EXPECT_EQ(color.Current(), Color::Rgb(0xFF0000, 0));
}

}  // namespace
}  // namespace Corvan::Widget
