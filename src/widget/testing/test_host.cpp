/*
 * Turns each test driver into the event a window would deliver and hands it to the matching Host
 * entry point, returning what Host reports. The Host constructor gets a clock that reads the
 * public `now` field, so AdvanceTime changes the time the widgets see. Accessibility events are
 * stored with the widget's link and counted by comparing that link's widget.
 */
#include "widget/testing/test_host.h"

namespace Corvan::Widget::Testing {

// The lambda captures `this`, so every time query reads the current `now`; with no router given,
// the host's own ownRouter_ receives the input.
TestHost::TestHost(InputRouter* router) : Host([this] { return now; }, router ? router : &ownRouter_) {}

void TestHost::AdvanceTime(double seconds) {
  now += seconds;
  // Timers run only when some are registered; e.g. with now 1000, AdvanceTime(0.5) makes it 1000.5
  // and then runs whatever RunDueTimers finds due.
  if (TimerCount()) RunDueTimers();
}

RecordingCanvas TestHost::Frame(float scale) {
  // Layout comes first so the painted frame uses the current geometry.
  Layout();
  RecordingCanvas canvas(scale);
  Paint(canvas);
  return canvas;
}

bool TestHost::Move(Point p, uint8_t modifiers) { return PointerMove({p, PointerButton::None, modifiers}); }

bool TestHost::Press(Point p, PointerButton button, uint8_t modifiers) {
  return PointerDown({p, button, modifiers, 1});
}

bool TestHost::Release(Point p, PointerButton button, uint8_t modifiers) {
  return PointerUp({p, button, modifiers, 1});
}

void TestHost::Click(Point p, PointerButton button) {
  // The pointer reaches `p` before pressing, as a real one would; the three return values are
  // dropped.
  Move(p);
  Press(p, button);
  Release(p, button);
}

bool TestHost::ScrollWheel(Point p, float notchesY, float notchesX, uint8_t modifiers) {
  WheelEvent e;
  e.position = p;
  e.deltaX = notchesX;
  e.deltaY = notchesY;
  e.modifiers = modifiers;
  return Wheel(e);
}

bool TestHost::PressKey(uint32_t key, uint8_t modifiers) {
  KeyEvent e;
  e.key = key;
  e.modifiers = modifiers;
  // Alt held, or the Alt key itself, marks the key as a system key; e.g. PressKey(Key::Alt) with
  // no modifiers still sets it.
  e.system = (modifiers & Modifier::Alt) != 0 || key == Key::Alt;
  return KeyDown(e);
}

bool TestHost::ReleaseKey(uint32_t key, uint8_t modifiers) {
  KeyEvent e;
  e.key = key;
  e.modifiers = modifiers;
  return KeyUp(e);
}

bool TestHost::Type(char32_t codePoint, uint8_t modifiers) { return Char({codePoint, modifiers, false}); }

bool TestHost::TypeSystem(char32_t codePoint) { return Char({codePoint, Modifier::Alt, true}); }

void TestHost::RaiseAccessibilityEvent(Widget* widget, int32_t event, int32_t detail) {
  // A null widget stores a null link, which CountAccessEvents never counts.
  accessEvents.push_back({widget ? widget->Link() : nullptr, event, detail});
}

int TestHost::CountAccessEvents(Widget* widget, int32_t event) const {
  int count = 0;
  for (const AccessRecord& r : accessEvents) {
    if (r.event == event && r.widget && r.widget->widget == widget) ++count;
  }
  return count;
}

}  // namespace Corvan::Widget::Testing
