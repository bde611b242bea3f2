// Input event records the window hands to its Host. Positions are window DIPs when
// handed over; routing converts them to the receiving widget's local coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widget/types.h"

namespace Corvan::Widget {

// Modifier bits, sampled by the window when it builds an event.
namespace Modifier {
constexpr uint8_t Shift = 1;
constexpr uint8_t Ctrl = 2;
constexpr uint8_t Alt = 4;
constexpr uint8_t Win = 8;
}  // namespace Modifier

// Virtual-key codes in the Windows numbering, which every port uses.
namespace Key {
constexpr uint32_t Tab = 9;
constexpr uint32_t Enter = 13;
constexpr uint32_t Alt = 18;
constexpr uint32_t Escape = 27;
constexpr uint32_t Space = 32;
constexpr uint32_t PageUp = 33;
constexpr uint32_t PageDown = 34;
constexpr uint32_t End = 35;
constexpr uint32_t Home = 36;
constexpr uint32_t Left = 37;
constexpr uint32_t Up = 38;
constexpr uint32_t Right = 39;
constexpr uint32_t Down = 40;
constexpr uint32_t Delete = 46;
}  // namespace Key

enum class PointerButton : uint8_t { None = 0, Left = 1, Right = 2, Middle = 3 };
enum class PointerKind : uint8_t { Mouse = 0, Pen = 1, Touch = 2 };

struct PointerEvent {
  Point position;
  PointerButton button = PointerButton::None;
  uint8_t modifiers = 0;
  int32_t clickCount = 1;  // 2 for the second press of a double click
  PointerKind kind = PointerKind::Mouse;
};

// Deltas in notches (platform delta / 120); precise when below one notch.
struct WheelEvent {
  Point position;
  float deltaX = 0;
  float deltaY = 0;
  bool precise = false;
  uint8_t modifiers = 0;
};

struct KeyEvent {
  uint32_t key = 0;
  uint8_t scanCode = 0;
  uint8_t modifiers = 0;
  bool repeat = false;  // the key was already down
  bool extended = false;
  bool system = false;  // arrived as a system key (Alt held, or F10)
};

struct CharEvent {
  char32_t codePoint = 0;  // surrogate pairs already joined
  uint8_t modifiers = 0;
  bool system = false;  // an Alt+key mnemonic
};

enum class ImeKind : uint8_t { Started = 0, Updated = 1, Committed = 2, Ended = 3 };

struct ImeEvent {
  ImeKind kind = ImeKind::Started;
  std::u16string text;              // composition (Updated) or result (Committed)
  int32_t caret = 0;                // inside the composition, Updated only
  std::vector<uint8_t> attributes;  // one per composition unit, Updated only
};

}  // namespace Corvan::Widget
