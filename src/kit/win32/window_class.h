// The hidden windows of the desktop services are of classes named by the
// application's class prefix (given to the toolkit) and a fixed suffix.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace Corvan::Widget::Kit {

std::wstring KitClassName(std::wstring_view suffix);

// Registers a class of the executable's module; a class registered before counts
// as registered. The objects behind the windows keep themselves in GWLP_USERDATA.
bool RegisterKitClass(const std::wstring& name, WNDPROC procedure);

template <typename T>
T* WindowObject(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace Corvan::Widget::Kit
