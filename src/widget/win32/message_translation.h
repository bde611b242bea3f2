// How window messages become host events: the parameter decoding of the Windows
// message table as pure functions over the raw message numbers and parameters.
// Nothing here includes a Windows header, so the same rules are tested natively
// and a port to another windowing system can check itself against them.
#pragma once

#include <cstdint>
#include <optional>

#include "widget/events.h"
#include "widget/types.h"

namespace Corvan::Widget::Detail {

// Message numbers the translation needs.
namespace Message {
constexpr uint32_t KeyDown = 0x0100;
constexpr uint32_t KeyUp = 0x0101;
constexpr uint32_t Char = 0x0102;
constexpr uint32_t SysKeyDown = 0x0104;
constexpr uint32_t SysKeyUp = 0x0105;
constexpr uint32_t SysChar = 0x0106;
constexpr uint32_t SysCommand = 0x0112;
constexpr uint32_t MouseMove = 0x0200;
constexpr uint32_t LeftDown = 0x0201;
constexpr uint32_t LeftUp = 0x0202;
constexpr uint32_t LeftDouble = 0x0203;
constexpr uint32_t RightDown = 0x0204;
constexpr uint32_t RightUp = 0x0205;
constexpr uint32_t RightDouble = 0x0206;
constexpr uint32_t MiddleDown = 0x0207;
constexpr uint32_t MiddleUp = 0x0208;
constexpr uint32_t MiddleDouble = 0x0209;
constexpr uint32_t MouseWheel = 0x020A;
constexpr uint32_t MouseHWheel = 0x020E;
}  // namespace Message

uint8_t ModifiersFrom(bool shift, bool ctrl, bool alt, bool windowsKey);

// Key-down and key-up messages, plain or system: key from wParam; scan code, the
// extended bit (24) and the previous-state bit (30, the repeat flag) from lParam.
KeyEvent KeyEventFrom(uintptr_t wParam, intptr_t lParam, uint8_t modifiers, bool system);

// Character messages deliver UTF-16 units; this joins surrogate pairs into one
// code point and drops what widgets never see: the control characters below 32
// and 127 (unless they arrive as system characters) and unpaired surrogates.
class CharacterJoiner {
 public:
  // nullopt while a high surrogate waits for its partner, and for dropped units.
  std::optional<CharEvent> Feed(uint32_t unit, uint8_t modifiers, bool system);

 private:
  char16_t pendingHigh_ = 0;
};

// Signed 16-bit client coordinates of a mouse message, as DIPs.
Point ClientPointFrom(intptr_t lParam, float dpi);
Point PixelsToDips(Point pixels, float dpi);
Point DipsToPixels(Point dips, float dpi);

struct ButtonMessage {
  PointerButton button = PointerButton::None;
  bool down = false;
  int32_t clickCount = 1;
};
// Press, double-click and release messages of the three buttons.
std::optional<ButtonMessage> ButtonMessageFrom(uint32_t message);

// Mouse messages synthesised from pen and touch input carry a signature in
// their extra information.
PointerKind PointerKindFromExtraInfo(uintptr_t extraInfo);

// The wheel delta (high word of wParam) in notches of 120; precise when below one
// notch, as touchpads send.
WheelEvent WheelEventFrom(uintptr_t wParam, Point position, bool horizontal, uint8_t modifiers);

// The client size of a size message in DIPs; nullopt when minimised or when a
// side is zero, so the host keeps its last size.
std::optional<Size> ClientSizeFrom(uintptr_t wParam, intptr_t lParam, float dpi);

// The system command that opens the window menu from the keyboard with no
// character: Alt (or F10) pressed alone. Swallowed so that a lone Alt only shows
// access keys.
bool IsBareKeyMenu(uintptr_t wParam, intptr_t lParam);

// The system cursor resource number for a cursor shape.
uint16_t SystemCursorId(CursorKind kind);

// The platform timer's period for a host's ScheduleTimer: at least 1 ms.
uint32_t TimerMilliseconds(double seconds);

// Where the IME windows go for a caret given in window DIPs: the composition
// window at the caret, the candidate window just below it, never over it.
struct ImePlacement {
  Point composition;  // window pixels
  Point candidate;
  Rect exclude;
};
ImePlacement ImePlacementFor(Rect caret, float dpi);

// The top-left corner (pixels) that centres a window of `size` on `over`, kept
// inside `workArea` as far as it fits.
Point CenteredPosition(Size size, Rect over, Rect workArea);

// Whether a restored placement may be used: at least 200 x 150 pixels and on a
// monitor.
bool PlacementUsable(Rect rect, bool onMonitor);

// Whether a window gets the system backdrop.
bool BackdropApplies(bool requested, bool popup, bool ownFrame, uint32_t osBuild, bool noMicaSet);

}  // namespace Corvan::Widget::Detail
