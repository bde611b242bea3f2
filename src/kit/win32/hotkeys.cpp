/*
 * Registers system-wide hotkeys and runs a stored action when one is pressed. Register creates a
 * message-only window on first use, registers the combination against it (or through the test
 * hooks) and keeps one entry per id. Procedure turns each WM_HOTKEY into OnHotkey, which looks up
 * the id and runs its action. Release undoes a single registration and is shared by Register,
 * Unregister and the destructor.
 */
#include "kit/win32/hotkeys.h"

#include "kit/win32/window_class.h"

namespace Corvan::Widget::Kit {

namespace {

constexpr uint32_t kNoRepeat = 0x4000;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    // wParam carries the id given at registration; a message for a window with no attached object
    // is dropped.
    if (auto* hotkeys = WindowObject<Hotkeys>(window)) hotkeys->OnHotkey(int(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

Hotkeys::Hotkeys(RegisterHook registerHook, UnregisterHook unregisterHook)
    : registerHook_(std::move(registerHook)), unregisterHook_(std::move(unregisterHook)) {}

Hotkeys::~Hotkeys() {
  for (auto& [id, entry] : entries_) Release(id, entry);
  // Entries are released first because UnregisterHotKey needs the window they were registered
  // with.
  if (window_) DestroyWindow(static_cast<HWND>(window_));
}

int Hotkeys::Register(int id, uint32_t modifiers, uint32_t key, std::function<void()> action) {
  // Checked before any window is made, so a bad id or key never creates one; for example, id
  // 0xC000 or key 256 returns Failed.
  if (id < 0 || id > 0xBFFF || key < 1 || key > 255) return Failed;
  if (!EnsureWindow()) return Failed;
  // The old entry is released and erased before the new attempt, so if the new attempt fails the
  // id has no entry left.
  if (auto old = entries_.find(id); old != entries_.end()) {
    Release(id, old->second);
    entries_.erase(old);
  }
  // Only the four modifier bits pass; for example, Control|Alt|0x30 becomes 0x3, and with
  // kNoRepeat the system receives 0x4003.
  uint32_t flags = (modifiers & 0xF) | kNoRepeat;
  int answer;
  if (registerHook_) {
    answer = registerHook_(id, flags, key);
  } else if (RegisterHotKey(static_cast<HWND>(window_), id, flags, key)) {
    answer = Registered;
  } else {
    // Only this error means another registration holds the combination; every other failure is
    // Failed.
    answer = GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED ? Taken : Failed;
  }
  // The entry stores the masked modifiers, not the flags; a Taken entry is stored with registered
  // false, so Release later skips it.
  if (answer != Failed) entries_[id] = Entry{modifiers & 0xF, key, std::move(action), answer == Registered};
  return answer;
}

bool Hotkeys::Unregister(int id) {
  auto entry = entries_.find(id);
  if (entry == entries_.end()) return false;
  Release(id, entry->second);
  entries_.erase(entry);
  return true;
}

void Hotkeys::OnHotkey(int id) {
  auto entry = entries_.find(id);
  if (entry == entries_.end() || !entry->second.action) return;
  // A copy: the action may register or unregister hotkeys.
  std::function<void()> action = entry->second.action;
  action();
}

bool Hotkeys::EnsureWindow() {
  if (window_) return true;
  std::wstring className = KitClassName(L".Hotkeys");
  if (!RegisterKitClass(className, Procedure)) return false;
  HWND window = CreateWindowExW(0, className.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return false;
  // Stored with the window so that WindowObject in Procedure can find this object.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
  return true;
}

void Hotkeys::Release(int id, Entry& entry) {
  // An entry that was never registered, such as a Taken one, has nothing to undo.
  if (!entry.registered) return;
  if (unregisterHook_) {
    unregisterHook_(id);
  } else {
    UnregisterHotKey(static_cast<HWND>(window_), id);
  }
  entry.registered = false;
}

}  // namespace Corvan::Widget::Kit
