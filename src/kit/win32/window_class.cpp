/*
 * Derives window class names from the application's class prefix and registers them for the
 * executable's module. A class that is already registered counts as success, so several windows
 * can share one class.
 */
#include "kit/win32/window_class.h"

#include "widget/application.h"

namespace Corvan::Widget::Kit {

std::wstring KitClassName(std::wstring_view suffix) {
  const std::u16string& prefix = Application::Instance().classPrefix();
  return std::wstring(prefix.begin(), prefix.end()) + std::wstring(suffix);
}

bool RegisterKitClass(const std::wstring& name, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name.c_str();
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace Corvan::Widget::Kit
