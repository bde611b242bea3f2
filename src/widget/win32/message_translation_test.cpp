/*
 * Tests for the pure message-translation rules, fed with hand-packed message parameters. Each test
 * builds the raw wParam, lParam or UTF-16 units a window procedure would see and checks the host
 * event or value that comes out. Most tests run table cases through a single translation function.
 * The character cases start each case on a fresh CharacterJoiner, because a waiting high surrogate
 * would otherwise carry over into the next case.
 */
#include "widget/win32/message_translation.h"

#include <gtest/gtest.h>

#include <vector>

namespace Corvan::Widget::Detail {
namespace {

// Each value is cut to 16 bits before packing, so a negative coordinate keeps its two's-complement
// form in its own half: -30 becomes 0xFFE2 in the low word and does not spill into the high word.
intptr_t MakeLParam(int low, int high) { return intptr_t(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)); }

// Passes every unit through the same joiner with no modifiers, so a high surrogate from one unit
// can pair with the next; units that yield nothing (dropped or pending) are simply absent from the
// result.
std::vector<char32_t> Feed(CharacterJoiner& joiner, std::vector<uint32_t> units, bool system = false) {
  std::vector<char32_t> out;
  for (uint32_t u : units) {
    if (auto e = joiner.Feed(u, 0, system)) out.push_back(e->codePoint);
  }
  return out;
}

TEST(MessageTranslation, CharactersJoinSurrogatesAndDropControls) {
  struct Case {
    std::vector<uint32_t> units;
    bool system;
    std::vector<char32_t> expected;
  } cases[] = {
      {{0xD83D, 0xDE00}, false, {U'\U0001F600'}},          // a pair through two messages
      {{0xD83D, 'a'}, false, {U'a'}},                      // a high surrogate left alone is dropped
      {{0xDE00, 'b'}, false, {U'b'}},                      // so is a low one without its partner
      {{0xD83D, 0xD83D, 0xDE00}, false, {U'\U0001F600'}},  // the later high surrogate wins
      {{'\t', '\r', 27, 127, 31, 32}, false, {U' '}},      // controls and DEL never reach widgets
      {{'\r', 'f'}, true, {U'\r', U'f'}},                  // unless they come as system characters
      {{0xAC00, 0x3042}, false, {U'가', U'あ'}},
  };
  // A fresh joiner per case keeps a pending surrogate from one case out of the next.
  for (const Case& c : cases) {
    CharacterJoiner joiner;
    EXPECT_EQ(Feed(joiner, c.units, c.system), c.expected);
  }
  // Checked on its own, outside the table: a system character passes its system flag and the given
  // modifiers into the event.
  CharacterJoiner joiner;
  auto e = joiner.Feed('x', Modifier::Alt, true);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->system);
  EXPECT_EQ(e->modifiers, Modifier::Alt);
}

// The key data packs the previous-state bit at 30 (read as repeat), the extended bit at 24, the
// scan code in bits 16 to 23 and a repeat count of 1 in the low word.
TEST(MessageTranslation, KeyFlagsComeFromTheKeyData) {
  // Right arrow, scan code 0x4D, extended, already down.
  intptr_t data = intptr_t((1u << 30) | (1u << 24) | (0x4Du << 16) | 1u);
  KeyEvent e = KeyEventFrom(Key::Right, data, Modifier::Shift, false);
  EXPECT_EQ(e.key, Key::Right);
  EXPECT_EQ(e.scanCode, 0x4D);
  EXPECT_TRUE(e.extended);
  EXPECT_TRUE(e.repeat);
  EXPECT_FALSE(e.system);
  EXPECT_EQ(e.modifiers, Modifier::Shift);
  // Only a scan code (0x38) is set here, so the repeat and extended bits both read as clear.
  KeyEvent alt = KeyEventFrom(Key::Alt, intptr_t(0x38u << 16), Modifier::Alt, true);
  EXPECT_FALSE(alt.repeat);
  EXPECT_FALSE(alt.extended);
  EXPECT_TRUE(alt.system);
  EXPECT_EQ(ModifiersFrom(true, true, true, true), Modifier::Shift | Modifier::Ctrl | Modifier::Alt | Modifier::Win);
}

// 0xF100 is SC_KEYMENU and 0xF060 is SC_CLOSE; an lParam of 0 means the menu was opened by a key
// with no character.
TEST(MessageTranslation, AltAloneNeverOpensTheWindowMenu) {
  EXPECT_TRUE(IsBareKeyMenu(0xF100, 0));
  EXPECT_TRUE(IsBareKeyMenu(0xF100 | 0x3, 0));  // the low bits are the system's own
  EXPECT_FALSE(IsBareKeyMenu(0xF100, ' '));     // Alt+Space still opens it
  EXPECT_FALSE(IsBareKeyMenu(0xF060, 0));       // closing is not touched
}

// Deltas are divided by 120 per notch, so 30 gives 0.25 and -60 gives -0.5. Anything under one
// notch is marked precise. A horizontal delta goes to deltaX only, and a vertical one to deltaY
// only.
TEST(MessageTranslation, WheelNotchesAndPreciseDeltas) {
  struct Case {
    int delta;
    bool horizontal;
    float x, y;
    bool precise;
  } cases[] = {
      {120, false, 0, 1, false},   {-240, false, 0, -2, false}, {30, false, 0, 0.25f, true},
      {-60, true, -0.5f, 0, true}, {360, true, 3, 0, false},
  };
  for (const Case& c : cases) {
    // The delta is stored as a signed 16-bit value in the high word: -240 becomes 0xFF10, shifted
    // up by 16.
    uintptr_t wParam = uintptr_t(uint16_t(int16_t(c.delta))) << 16;
    WheelEvent e = WheelEventFrom(wParam, {5, 6}, c.horizontal, Modifier::Ctrl);
    EXPECT_EQ(e.deltaX, c.x) << c.delta;
    EXPECT_EQ(e.deltaY, c.y) << c.delta;
    EXPECT_EQ(e.precise, c.precise) << c.delta;
    EXPECT_EQ(e.position, (Point{5, 6}));
    EXPECT_EQ(e.modifiers, Modifier::Ctrl);
  }
}

// The cases show that the kind depends on the signature bits: the 0x80 bit picks touch over pen,
// the lowest bits do not change the answer, and a different top byte means a plain mouse.
TEST(MessageTranslation, PenAndTouchSignature) {
  EXPECT_EQ(PointerKindFromExtraInfo(0), PointerKind::Mouse);
  EXPECT_EQ(PointerKindFromExtraInfo(0xFF515700), PointerKind::Pen);
  EXPECT_EQ(PointerKindFromExtraInfo(0xFF515780), PointerKind::Touch);
  EXPECT_EQ(PointerKindFromExtraInfo(0xFF515701), PointerKind::Pen);
  EXPECT_EQ(PointerKindFromExtraInfo(0x12515780), PointerKind::Mouse);  // no signature
}

// A double-click message counts as a press with clickCount 2, while release and move messages are
// told apart from it.
TEST(MessageTranslation, ButtonsAndPositions) {
  auto dbl = ButtonMessageFrom(Message::RightDouble);
  ASSERT_TRUE(dbl);
  EXPECT_EQ(dbl->button, PointerButton::Right);
  EXPECT_TRUE(dbl->down);
  EXPECT_EQ(dbl->clickCount, 2);
  auto up = ButtonMessageFrom(Message::MiddleUp);
  EXPECT_FALSE(up->down);
  EXPECT_EQ(up->button, PointerButton::Middle);
  EXPECT_FALSE(ButtonMessageFrom(Message::MouseMove));
  // Coordinates are signed (a captured pointer left of the window) and scaled.
  EXPECT_EQ(ClientPointFrom(MakeLParam(-30, 150), 144), (Point{-20, 100}));
}

// Sizes are scaled by 96 / dpi: 1620 x 1020 at 144 DPI gives 1080 x 680. The last case exceeds
// 32767 and still comes back intact, so size halves are read unsigned, unlike mouse coordinates.
TEST(MessageTranslation, SizesKeepTheLastOneWhenASideIsZero) {
  EXPECT_EQ(ClientSizeFrom(0, MakeLParam(1620, 1020), 144), (Size{1080, 680}));
  EXPECT_EQ(ClientSizeFrom(0, MakeLParam(800, 0), 96), std::nullopt);
  EXPECT_EQ(ClientSizeFrom(0, MakeLParam(0, 600), 96), std::nullopt);
  EXPECT_EQ(ClientSizeFrom(1, MakeLParam(160, 28), 96), std::nullopt);               // minimised
  EXPECT_EQ(ClientSizeFrom(2, MakeLParam(40000, 30000), 96), (Size{40000, 30000}));  // maximised, large
}

// Timer periods round up to at least 1 ms and are capped at 0x7FFFFFFF. For the IME, the caret
// {10, 20, 1, 16} at 144 DPI scales by 1.5 to x 15, y 30 and height 24, and the candidate window
// goes to y 30 + 24 = 54.
TEST(MessageTranslation, TimersImeWindowsAndPlacement) {
  EXPECT_EQ(TimerMilliseconds(0), 1u);
  EXPECT_EQ(TimerMilliseconds(0.0004), 1u);
  EXPECT_EQ(TimerMilliseconds(0.15), 150u);
  EXPECT_EQ(TimerMilliseconds(1e12), 0x7FFFFFFFu);

  ImePlacement ime = ImePlacementFor({10, 20, 1, 16}, 144);
  EXPECT_EQ(ime.composition, (Point{15, 30}));
  EXPECT_EQ(ime.exclude, (Rect{15, 30, 2, 24}));
  EXPECT_EQ(ime.candidate, (Point{15, 54}));  // just below the caret

  // Centring 400 x 300 over {100, 100, 1000, 700} gives 600 - 200 = 400 and 450 - 150 = 300. Over
  // the small rectangle the centre would be 1700, 800, which is pulled back to 1920 - 400 = 1520
  // and 1040 - 300 = 740. A window 3000 wide cannot fit, so it stays at x 0.
  Rect work = {0, 0, 1920, 1040};
  EXPECT_EQ(CenteredPosition({400, 300}, {100, 100, 1000, 700}, work), (Point{400, 300}));
  EXPECT_EQ(CenteredPosition({400, 300}, {1800, 900, 200, 100}, work), (Point{1520, 740}));  // kept inside
  EXPECT_EQ(CenteredPosition({3000, 300}, work, work), (Point{0, 370}));  // too wide: the left edge shows

  // The 200 x 150 minimum is inclusive, and a rectangle that is not on a monitor is rejected
  // whatever its size.
  EXPECT_TRUE(PlacementUsable({10, 10, 200, 150}, true));
  EXPECT_FALSE(PlacementUsable({10, 10, 199, 600}, true));
  EXPECT_FALSE(PlacementUsable({10, 10, 800, 600}, false));

  // The backdrop needs all of these: a request, a build of at least 22621, no popup, no own frame
  // and no opt-out.
  EXPECT_TRUE(BackdropApplies(true, false, false, 22621, false));
  EXPECT_FALSE(BackdropApplies(true, false, false, 22621, true));  // CORVAN_WIDGET_NO_MICA
  EXPECT_FALSE(BackdropApplies(true, false, false, 22000, false));
  EXPECT_FALSE(BackdropApplies(true, true, false, 22621, false));
  EXPECT_FALSE(BackdropApplies(true, false, true, 22621, false));
  EXPECT_FALSE(BackdropApplies(false, false, false, 22621, false));
}

}  // namespace
}  // namespace Corvan::Widget::Detail
