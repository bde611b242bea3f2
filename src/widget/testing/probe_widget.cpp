/*
 * Implements ProbeWidget's overrides. Each one notes "<label>.<event>" in the journal when one is
 * set, keeps the last pointer or wheel event, and then hands over to the test's handler, whose
 * answer becomes the widget's answer. Measuring counts calls and grows the desired size to fit the
 * children.
 */
#include "widget/testing/probe_widget.h"

namespace Corvan::Widget::Testing {

namespace {

// Calls a copy of `handler`, so that a handler destroying the probe (and with it
// the stored function) finishes safely; nothing of the probe is touched afterwards.
template <class Handler, class... Args>
bool Run(const Handler& handler, Args&&... args) {
  // An unset handler means the event is not handled.
  if (!handler) return false;
  Handler copy = handler;
  return copy(std::forward<Args>(args)...);
}

}  // namespace

void ProbeWidget::Note(const char* event) {
  // With no journal the probe records nothing; labels are not checked, so two probes with one
  // label write the same entries.
  if (journal) journal->push_back(label + "." + event);
}

bool ProbeWidget::OnPointerDown(const PointerEvent& e) {
  Note("down");
  // The event is stored before the handler runs, so the handler can read it from the probe.
  lastPointer = e;
  return Run(onPointerDown, *this, e);
}

bool ProbeWidget::OnPointerUp(const PointerEvent& e) {
  Note("up");
  lastPointer = e;
  return Run(onPointerUp, *this, e);
}

bool ProbeWidget::OnPointerMove(const PointerEvent& e) {
  Note("move");
  lastPointer = e;
  return Run(onPointerMove, *this, e);
}

void ProbeWidget::OnPointerEnter(const PointerEvent& e) {
  Note("enter");
  lastPointer = e;
}

void ProbeWidget::OnPointerLeave() { Note("leave"); }

void ProbeWidget::OnCaptureLost() {
  Note("captureLost");
  if (onCaptureLost) {
    // Copied for the same reason as in Run: the handler may destroy the probe.
    auto copy = onCaptureLost;
    copy(*this);
  }
}

bool ProbeWidget::OnWheel(const WheelEvent& e) {
  Note("wheel");
  lastWheel = e;
  return Run(onWheel, *this, e);
}

bool ProbeWidget::OnKeyDown(const KeyEvent& e) {
  Note("keyDown");
  return Run(onKeyDown, *this, e);
}

bool ProbeWidget::OnKeyUp(const KeyEvent& e) {
  Note("keyUp");
  return Run(onKeyUp, *this, e);
}

bool ProbeWidget::OnChar(const CharEvent& e) {
  Note("char");
  return Run(onChar, *this, e);
}

bool ProbeWidget::OnIme(const ImeEvent& e) {
  Note("ime");
  return Run(onIme, *this, e);
}

void ProbeWidget::OnFocusChanged(bool focused) {
  Note(focused ? "focus" : "blur");
  if (onFocusChanged) {
    auto copy = onFocusChanged;
    copy(*this, focused);
  }
}

void ProbeWidget::OnAccessKey() {
  Note("accessKey");
  if (onAccessKey) {
    auto copy = onAccessKey;
    copy(*this);
  }
}

Size ProbeWidget::MeasureOverride(Size available) {
  ++measureCalls;
  lastAvailable = available;
  Size children = Widget::MeasureOverride(available);
  // Each axis takes the larger value: desired 50x10 with children needing 30x40 gives 50x40.
  return {std::max(desired.width, children.width), std::max(desired.height, children.height)};
}

void ProbeWidget::OnRender(Canvas& canvas) {
  // Rendering leaves no journal entry; only the handler sees the canvas.
  if (onRender) onRender(*this, canvas);
}

}  // namespace Corvan::Widget::Testing
