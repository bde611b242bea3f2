/*
 * Implements IRegistry over the Windows registry. SystemRegistry hands out one Registry object.
 * Its Open maps the root to the current-user or local-machine hive and returns a SystemKey that
 * owns the opened HKEY, or null on any failure. SystemKey reads values with RegGetValueW limited
 * to the expected type, so a value of another type reads as absent. It writes values with
 * RegSetValueExW, and strings travel as UTF-16 units whose byte size is twice their length.
 */
#include "kit/win32/system_registry.h"

#include <windows.h>

#include <vector>

namespace Corvan::Widget::Kit {

namespace {

std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

class SystemKey final : public IRegistryKey {
 public:
  explicit SystemKey(HKEY key) : key_(key) {}
  // The key is owned here and closed along with the object.
  ~SystemKey() override { RegCloseKey(key_); }

  std::optional<uint32_t> ReadDword(std::u16string_view name) override {
    DWORD value = 0, size = sizeof value;
    // RRF_RT_REG_DWORD makes a value of any other type fail, which reads as nullopt.
    if (RegGetValueW(key_, nullptr, Wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return value;
  }

  std::optional<uint64_t> ReadQword(std::u16string_view name) override {
    uint64_t value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(key_, nullptr, Wide(name).c_str(), RRF_RT_REG_QWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return value;
  }

  std::optional<std::u16string> ReadString(std::u16string_view name) override {
    // RRF_NOEXPAND returns expandable strings with their %...% references left as they are.
    auto units = ReadUnits(name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND);
    // Cuts at the first NUL; when there is none, find returns npos and min keeps the whole size,
    // so "ab\0\0" becomes "ab".
    if (units) units->resize(std::min(units->size(), units->find(u'\0')));
    return units;
  }

  std::optional<std::u16string> ReadMultiString(std::u16string_view name) override {
    // Returns every unit, inner separators and final terminators included, for the caller to
    // split.
    return ReadUnits(name, RRF_RT_REG_MULTI_SZ);
  }

  bool WriteDword(std::u16string_view name, uint32_t value) override {
    DWORD data = value;
    return Set(name, REG_DWORD, &data, sizeof data);
  }
  bool WriteQword(std::u16string_view name, uint64_t value) override {
    return Set(name, REG_QWORD, &value, sizeof value);
  }
  bool WriteString(std::u16string_view name, std::u16string_view value) override {
    std::u16string text(value);
    // Stored with its terminator, so "ab" is written as 6 bytes.
    text.push_back(u'\0');
    return Set(name, REG_SZ, text.data(), text.size() * 2);
  }
  bool WriteMultiString(std::u16string_view name, std::u16string_view data) override {
    // Written exactly as given, so the caller's data must already hold its separators and
    // terminators.
    return Set(name, REG_MULTI_SZ, data.data(), data.size() * 2);
  }
  bool DeleteValue(std::u16string_view name) override {
    return RegDeleteValueW(key_, Wide(name).c_str()) == ERROR_SUCCESS;
  }

 private:
  // The value's data as UTF-16 units; RegGetValueW adds terminators a string
  // value lacks, so the size is asked first and the read repeated if it grew.
  std::optional<std::u16string> ReadUnits(std::u16string_view name, DWORD flags) {
    std::wstring wname = Wide(name);
    // Allows up to four size-then-read rounds; a value that keeps growing between them gives
    // nullopt.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD size = 0;
      LSTATUS status = RegGetValueW(key_, nullptr, wname.c_str(), flags, nullptr, nullptr, &size);
      if (status != ERROR_SUCCESS) return std::nullopt;
      // size/2 + 1 units covers an odd byte count; for example, a reported 7 bytes gets 4 units,
      // which is 8 bytes of room.
      std::vector<wchar_t> buffer(size / 2 + 1);
      size = DWORD(buffer.size() * 2);
      status = RegGetValueW(key_, nullptr, wname.c_str(), flags, nullptr, buffer.data(), &size);
      // The value grew after its size was read, so the size is asked for again.
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) return std::nullopt;
      // After the call, size holds the bytes written, so size / 2 units are kept.
      return std::u16string(buffer.begin(), buffer.begin() + size / 2);
    }
    return std::nullopt;
  }

  bool Set(std::u16string_view name, DWORD type, const void* data, size_t bytes) {
    return RegSetValueExW(key_, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), DWORD(bytes)) ==
           ERROR_SUCCESS;
  }

  HKEY key_;
};

class Registry final : public IRegistry {
 public:
  std::unique_ptr<IRegistryKey> Open(RegistryRoot root, std::u16string_view path, Access access) override {
    // Any root other than CurrentUser means the local-machine hive.
    HKEY base = root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    HKEY key = nullptr;
    LSTATUS status;
    if (access == Access::ReadWrite) {
      // ReadWrite creates the key when it is missing, with rights to query and set values only.
      status = RegCreateKeyExW(base, Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    } else {
      // Read opens only an existing key, so a missing key gives null and nothing is created.
      status = RegOpenKeyExW(base, Wide(path).c_str(), 0, KEY_QUERY_VALUE, &key);
    }
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<SystemKey>(key);
  }
};

}  // namespace

IRegistry& SystemRegistry() {
  // A function-local static is built once, with thread-safe initialization, and lives for the rest
  // of the program.
  static Registry registry;
  return registry;
}

}  // namespace Corvan::Widget::Kit
