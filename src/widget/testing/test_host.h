// TestHost: a Host standing in for a window. Its clock is advanced by hand; it
// records what the window would have been asked to do (redraws, pointer capture,
// the platform timer, IME updates and composition ends, accessibility events,
// modal results) and offers short drivers for input. Keys go through its own
// input router unless one is given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "widget/host.h"
#include "widget/testing/recording_canvas.h"

namespace Corvan::Widget::Testing {

class TestHost : public Host {
 public:
  explicit TestHost(InputRouter* router = nullptr);

  // ---- Clock and timers ----
  double now = 1000;
  // Moves the clock on and, as the platform timer would, runs the timers now due.
  void AdvanceTime(double seconds);
  // The last value handed to ScheduleTimer (-1: cancelled, never armed).
  double scheduledTimer = -1;

  // ---- Drivers ----
  // Layout, then paint onto a fresh recording canvas.
  RecordingCanvas Frame(float scale = 1);
  bool Move(Point p, uint8_t modifiers = 0);
  bool Press(Point p, PointerButton button = PointerButton::Left, uint8_t modifiers = 0);
  bool Release(Point p, PointerButton button = PointerButton::Left, uint8_t modifiers = 0);
  // Move, press and release at `p`.
  void Click(Point p, PointerButton button = PointerButton::Left);
  bool ScrollWheel(Point p, float notchesY, float notchesX = 0, uint8_t modifiers = 0);
  bool PressKey(uint32_t key, uint8_t modifiers = 0);
  bool ReleaseKey(uint32_t key, uint8_t modifiers = 0);
  bool Type(char32_t codePoint, uint8_t modifiers = 0);
  // Alt+character as the window delivers a mnemonic.
  bool TypeSystem(char32_t codePoint);

  // ---- What the window was asked ----
  int redrawRequests = 0;
  std::vector<bool> captureCalls;
  int focusNotifications = 0;
  int textInputUpdates = 0;
  // EndComposition calls, true for commit.
  std::vector<bool> compositionEnds;
  std::vector<int32_t> modalResults;
  struct AccessRecord {
    std::shared_ptr<WidgetLink> widget;
    int32_t event;
    int32_t detail;
  };
  std::vector<AccessRecord> accessEvents;
  int CountAccessEvents(Widget* widget, int32_t event) const;
  // Answers OnUnhandledKey when set.
  std::function<bool(const KeyEvent&)> unhandledKey;
  // Added by ToScreen.
  Point screenOffset;

  void EndModal(int32_t result) override { modalResults.push_back(result); }
  void RaiseAccessibilityEvent(Widget* widget, int32_t event, int32_t detail) override;
  Point ToScreen(Point p) const override { return p + screenOffset; }
  void EndComposition(bool commit) override { compositionEnds.push_back(commit); }
  void UpdateTextInput() override { ++textInputUpdates; }

 protected:
  void RequestRedraw() override { ++redrawRequests; }
  void SetPointerCapture(bool capture) override { captureCalls.push_back(capture); }
  void ScheduleTimer(double seconds) override { scheduledTimer = seconds; }
  void OnFocusChanged() override { ++focusNotifications; }
  bool OnUnhandledKey(const KeyEvent& e) override { return unhandledKey && unhandledKey(e); }

 private:
  InputRouter ownRouter_;
};

}  // namespace Corvan::Widget::Testing
