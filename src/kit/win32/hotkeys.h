// Hotkeys: system-wide hotkeys delivered to callbacks through a message-only
// window (class prefix + ".Hotkeys"), created on the first registration. UI thread
// only; destruction unregisters every hotkey and destroys the window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace Corvan::Widget::Kit {

namespace HotkeyModifier {
constexpr uint32_t Alt = 0x1;
constexpr uint32_t Control = 0x2;
constexpr uint32_t Shift = 0x4;
constexpr uint32_t Win = 0x8;
}  // namespace HotkeyModifier

class Hotkeys {
 public:
  enum Answer : int { Registered = 0, Taken = 1, Failed = 2 };

  // Stand-ins for the system's registration, for tests: the register hook answers
  // like Register; the unregister hook reports success.
  using RegisterHook = std::function<int(int id, uint32_t modifiers, uint32_t key)>;
  using UnregisterHook = std::function<bool(int id)>;

  explicit Hotkeys(RegisterHook registerHook = {}, UnregisterHook unregisterHook = {});
  ~Hotkeys();
  Hotkeys(const Hotkeys&) = delete;
  Hotkeys& operator=(const Hotkeys&) = delete;

  // Registers `id` (up to 0xBFFF) for the modifiers and virtual key (1-255), with
  // key repeat off, releasing an earlier registration of the same id first. Taken
  // means another program holds the combination; the entry is kept (unregistered)
  // so that Unregister and destruction still find it. Failed drops the action.
  int Register(int id, uint32_t modifiers, uint32_t key, std::function<void()> action);
  // False when `id` has no entry.
  bool Unregister(int id);

  // The window's handling of WM_HOTKEY.
  void OnHotkey(int id);

 private:
  struct Entry {
    uint32_t modifiers = 0;
    uint32_t key = 0;
    std::function<void()> action;
    bool registered = false;
  };

  bool EnsureWindow();
  void Release(int id, Entry& entry);

  RegisterHook registerHook_;
  UnregisterHook unregisterHook_;
  void* window_ = nullptr;  // HWND
  std::map<int, Entry> entries_;
};

}  // namespace Corvan::Widget::Kit
