// Small helpers shared by the toolkit's Windows files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace Corvan::Widget::Detail {

// UTF-16 strings as the wide-character APIs take them (16-bit wchar_t here).
inline const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline std::wstring WideString(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// A function of a system library that older systems or Wine may lack; null then.
template <class Function>
Function LoadFunction(const wchar_t* module, const char* name) {
  HMODULE library = GetModuleHandleW(module);
  if (!library) library = LoadLibraryW(module);
  if (!library) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The operating system's build number, as the kernel reports it (not the
// compatibility-shimmed version).
uint32_t OsBuildNumber();

// Whether an environment variable exists, whatever its value.
bool EnvironmentVariableSet(const wchar_t* name);

// Whether the program runs under Wine; tests skip what Wine is known to lack.
bool RunningUnderWine();

}  // namespace Corvan::Widget::Detail
