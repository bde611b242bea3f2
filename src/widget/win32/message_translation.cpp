/*
 * Pure helpers that turn raw Win32 message parameters into the toolkit's event and geometry
 * values, and back to pixels where the system needs them. The only state is CharacterJoiner, which
 * holds a pending high surrogate so two character messages can form one code point. Positions and
 * sizes arrive in physical pixels and are converted to device-independent pixels at 96 per inch.
 * The other helpers pick cursor ids, clamp timer intervals, place IME and centred windows, and
 * decide whether saved placements and the backdrop apply.
 */
#include "widget/win32/message_translation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Corvan::Widget::Detail {

namespace {

constexpr uintptr_t kKeyMenu = 0xF100;
constexpr uintptr_t kPenSignatureMask = 0xFFFFFF00;
constexpr uintptr_t kPenSignature = 0xFF515700;
constexpr uintptr_t kTouchBit = 0x80;
constexpr uint32_t kMinimized = 1;

// Sign-extends the 16 bits, since client coordinates can be negative. Example: 0xFFFF gives -1.
int16_t LowWord(intptr_t v) { return int16_t(uint16_t(uintptr_t(v) & 0xFFFF)); }
int16_t HighWord(intptr_t v) { return int16_t(uint16_t((uintptr_t(v) >> 16) & 0xFFFF)); }

}  // namespace

uint8_t ModifiersFrom(bool shift, bool ctrl, bool alt, bool windowsKey) {
  return uint8_t((shift ? Modifier::Shift : 0) | (ctrl ? Modifier::Ctrl : 0) | (alt ? Modifier::Alt : 0) |
                 (windowsKey ? Modifier::Win : 0));
}

KeyEvent KeyEventFrom(uintptr_t wParam, intptr_t lParam, uint8_t modifiers, bool system) {
  uintptr_t bits = uintptr_t(lParam);
  KeyEvent e;
  e.key = uint32_t(wParam);
  // From the keystroke lParam: bits 16-23 give the scan code, bit 24 the extended flag and bit 30
  // the previous key state, used here as repeat.
  e.scanCode = uint8_t((bits >> 16) & 0xFF);
  e.modifiers = modifiers;
  e.repeat = (bits >> 30) & 1;
  e.extended = (bits >> 24) & 1;
  e.system = system;
  return e;
}

std::optional<CharEvent> CharacterJoiner::Feed(uint32_t unit, uint8_t modifiers, bool system) {
  char32_t codePoint = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    // A high surrogate produces nothing yet; a second one in a row replaces the first.
    pendingHigh_ = char16_t(unit);
    return std::nullopt;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    // A low surrogate with no pending high one is dropped.
    if (!pendingHigh_) return std::nullopt;
    // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    codePoint = 0x10000 + ((char32_t(pendingHigh_) - 0xD800) << 10) + (unit - 0xDC00);
  }
  // Cleared for any unit that isn't a high surrogate, so a high surrogate followed by an ordinary
  // character is lost.
  pendingHigh_ = 0;
  // Control characters and DEL are dropped unless the message was a system character.
  if (!system && (codePoint < 32 || codePoint == 127)) return std::nullopt;
  return CharEvent{codePoint, modifiers, system};
}

Point PixelsToDips(Point pixels, float dpi) {
  // A dpi of zero or below means a factor of 1. Example: at 144 dpi the factor is 1.5, so 300
  // pixels become 200 DIPs.
  float f = dpi > 0 ? dpi / 96 : 1;
  return {pixels.x / f, pixels.y / f};
}

Point DipsToPixels(Point dips, float dpi) {
  float f = dpi > 0 ? dpi / 96 : 1;
  return {dips.x * f, dips.y * f};
}

Point ClientPointFrom(intptr_t lParam, float dpi) {
  return PixelsToDips({float(LowWord(lParam)), float(HighWord(lParam))}, dpi);
}

std::optional<ButtonMessage> ButtonMessageFrom(uint32_t message) {
  switch (message) {
    case Message::LeftDown: return ButtonMessage{PointerButton::Left, true, 1};
    case Message::LeftDouble: return ButtonMessage{PointerButton::Left, true, 2};
    case Message::LeftUp: return ButtonMessage{PointerButton::Left, false, 1};
    case Message::RightDown: return ButtonMessage{PointerButton::Right, true, 1};
    case Message::RightDouble: return ButtonMessage{PointerButton::Right, true, 2};
    case Message::RightUp: return ButtonMessage{PointerButton::Right, false, 1};
    case Message::MiddleDown: return ButtonMessage{PointerButton::Middle, true, 1};
    case Message::MiddleDouble: return ButtonMessage{PointerButton::Middle, true, 2};
    case Message::MiddleUp: return ButtonMessage{PointerButton::Middle, false, 1};
    default: return std::nullopt;
  }
}

PointerKind PointerKindFromExtraInfo(uintptr_t extraInfo) {
  // Extra info whose masked bits don't match the signature counts as mouse; matching values are
  // split by kTouchBit into touch and pen.
  if ((extraInfo & kPenSignatureMask) != kPenSignature) return PointerKind::Mouse;
  return (extraInfo & kTouchBit) ? PointerKind::Touch : PointerKind::Pen;
}

WheelEvent WheelEventFrom(uintptr_t wParam, Point position, bool horizontal, uint8_t modifiers) {
  // The signed high word of wParam, with 120 per notch. Example: -240 gives -2 notches; 40 gives
  // about 0.333 and is marked precise because it is under one notch.
  int delta = HighWord(intptr_t(wParam));
  WheelEvent e;
  e.position = position;
  float notches = float(delta) / 120;
  (horizontal ? e.deltaX : e.deltaY) = notches;
  e.precise = std::abs(delta) < 120;
  e.modifiers = modifiers;
  return e;
}

std::optional<Size> ClientSizeFrom(uintptr_t wParam, intptr_t lParam, float dpi) {
  if (wParam == kMinimized) return std::nullopt;
  // Read back as unsigned, so sizes above 32767 stay positive.
  int width = uint16_t(LowWord(lParam));
  int height = uint16_t(HighWord(lParam));
  // A zero width or height gives no size, just as minimising does.
  if (width == 0 || height == 0) return std::nullopt;
  Point dips = PixelsToDips({float(width), float(height)}, dpi);
  return Size{dips.x, dips.y};
}

// The low four bits of wParam are masked off before comparing, and lParam must be 0.
bool IsBareKeyMenu(uintptr_t wParam, intptr_t lParam) { return (wParam & 0xFFF0) == kKeyMenu && lParam == 0; }

uint16_t SystemCursorId(CursorKind kind) {
  switch (kind) {
    case CursorKind::Arrow: return 32512;
    case CursorKind::Hand: return 32649;
    case CursorKind::IBeam: return 32513;
    case CursorKind::SizeWE: return 32644;
    case CursorKind::SizeNS: return 32645;
    case CursorKind::SizeAll: return 32646;
    case CursorKind::Wait: return 32514;
    case CursorKind::No: return 32648;
    case CursorKind::Cross: return 32515;
    case CursorKind::SizeNWSE: return 32642;
    case CursorKind::SizeNESW: return 32643;
  }
  // Reached only for values outside the enum; falls back to the arrow's id.
  return 32512;
}

uint32_t TimerMilliseconds(double seconds) {
  double ms = std::round(seconds * 1000);
  // The negated test also sends NaN, negatives and anything that rounds below 1 ms to 1. Example:
  // 0.0004 s rounds to 0 and gives 1; very large values clamp at 0x7FFFFFFF.
  if (!(ms >= 1)) return 1;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFF : uint32_t(ms);
}

ImePlacement ImePlacementFor(Rect caret, float dpi) {
  Point top = DipsToPixels({caret.x, caret.y}, dpi);
  Point bottom = DipsToPixels({caret.x + caret.width, caret.y + caret.height}, dpi);
  // The corners are rounded before subtracting, so the width and height are whole pixels that
  // match the rounded edges.
  Rect exclude = {std::round(top.x), std::round(top.y), std::round(bottom.x) - std::round(top.x),
                  std::round(bottom.y) - std::round(top.y)};
  // Both points sit on the caret's left edge, one at its top and one at its bottom.
  return {{exclude.x, exclude.y}, {exclude.x, exclude.Bottom()}, exclude};
}

Point CenteredPosition(Size size, Rect over, Rect workArea) {
  float x = std::round(over.x + (over.width - size.width) / 2);
  float y = std::round(over.y + (over.height - size.height) / 2);
  // Clamping to the right or bottom edge first, then to the left or top, pins a window larger than
  // the work area to its top-left corner.
  x = std::max(workArea.x, std::min(x, workArea.Right() - size.width));
  y = std::max(workArea.y, std::min(y, workArea.Bottom() - size.height));
  return {x, y};
}

// Rejected when onMonitor is false or when the rectangle is smaller than 200 x 150.
bool PlacementUsable(Rect rect, bool onMonitor) { return onMonitor && rect.width >= 200 && rect.height >= 150; }

bool BackdropApplies(bool requested, bool popup, bool ownFrame, uint32_t osBuild, bool noMicaSet) {
  // Example: a requested backdrop on build 22000 stays off, and so does any popup or window that
  // draws its own frame.
  return requested && !popup && !ownFrame && osBuild >= 22621 && !noMicaSet;
}

}  // namespace Corvan::Widget::Detail
