/*
 * Tests Hotkeys through hooks that record every register and unregister call, so the order of
 * calls and the flags passed can be compared. It also tests against the real system, where two
 * objects compete for one combination. A final test sends WM_HOTKEY straight to the object's
 * message-only window to show that only ids with an entry run their action.
 */
#include "kit/win32/hotkeys.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvan::Widget::Kit {
namespace {

constexpr uint32_t kCtrlAlt = HotkeyModifier::Control | HotkeyModifier::Alt;

TEST(HotkeysTest, RegistrationGoesThroughTheHooksAndReplacesAnEarlierOne) {
  std::vector<std::string> log;
  int answer = Hotkeys::Registered;
  {
    Hotkeys hotkeys(
        [&](int id, uint32_t modifiers, uint32_t key) {
          log.push_back("register " + std::to_string(id) + " " + std::to_string(modifiers) + " " + std::to_string(key));
          // Returns whatever answer the test last set, to drive both Registered and Taken.
          return answer;
        },
        [&](int id) {
          log.push_back("unregister " + std::to_string(id));
          return true;
        });
    // 16387 in the log is 0x4003: Control 0x2 and Alt 0x1 plus the no-repeat bit 0x4000, with the
    // 0x30 bits dropped; 70 is 'F'.
    EXPECT_EQ(hotkeys.Register(1, kCtrlAlt | 0x30, 'F', [] {}), Hotkeys::Registered);
    // Re-registering id 1 logs "unregister 1" before registering 'G' (71).
    EXPECT_EQ(hotkeys.Register(1, kCtrlAlt, 'G', [] {}), Hotkeys::Registered);
    answer = Hotkeys::Taken;
    // Taken keeps id 2 as an unregistered entry, so neither Unregister nor destruction logs a
    // release for it.
    EXPECT_EQ(hotkeys.Register(2, kCtrlAlt, 'F', [] {}), Hotkeys::Taken);
    EXPECT_TRUE(hotkeys.Unregister(2));  // kept although not registered; nothing to release
    EXPECT_FALSE(hotkeys.Unregister(2));
    // Each pair is out of range: an id above 0xBFFF, key 0, key 256 and a negative id.
    for (auto [id, key] : {std::pair{0xC000, 0x46}, {3, 0}, {3, 256}, {-1, 0x46}}) {
      EXPECT_EQ(hotkeys.Register(id, kCtrlAlt, uint32_t(key), [] {}), Hotkeys::Failed);
    }
  }
  // Modifiers beyond the four keys are dropped and key repeat is switched off;
  // destruction releases what is registered.
  EXPECT_EQ(log, (std::vector<std::string>{"register 1 16387 70", "unregister 1", "register 1 16387 71",
                                           "register 2 16387 70", "unregister 1"}));
}

TEST(HotkeysTest, CombinationHeldByAnotherRegistrationAnswersTaken) {
  // Both objects use the real system call, each with its own window, so the second finds the
  // combination already registered.
  Hotkeys first, second;
  ASSERT_EQ(first.Register(1, kCtrlAlt, 'F', [] {}), Hotkeys::Registered);
  EXPECT_EQ(second.Register(1, kCtrlAlt, 'F', [] {}), Hotkeys::Taken);
  EXPECT_EQ(first.Register(1, kCtrlAlt, 'F', [] {}), Hotkeys::Registered);  // its own earlier one is released first
  EXPECT_TRUE(first.Unregister(1));
  // Once the first object has released it, the combination is free again.
  EXPECT_EQ(second.Register(1, kCtrlAlt, 'F', [] {}), Hotkeys::Registered);
}

TEST(HotkeysTest, HotkeyMessageRunsTheAction) {
  Hotkeys hotkeys([](int, uint32_t, uint32_t) { return int(Hotkeys::Registered); }, [](int) { return true; });
  int pressed = 0;
  ASSERT_EQ(hotkeys.Register(7, kCtrlAlt, 'F', [&] { ++pressed; }), Hotkeys::Registered);
  // The hooks replace only the system call; Register still creates the message-only window, so it
  // can be found by its class name.
  HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"CorvanWidget.Hotkeys", nullptr);
  ASSERT_NE(window, nullptr);
  SendMessageW(window, WM_HOTKEY, 7, 0);
  // Id 8 has no entry and is ignored, so the action runs only once.
  SendMessageW(window, WM_HOTKEY, 8, 0);
  EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace Corvan::Widget::Kit
