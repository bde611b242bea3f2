// IRegistry: the small part of the Windows registry the desktop services and the
// application's settings use — keys below a root, and DWORD, QWORD, string and
// multi-string values in them. SystemRegistry (win32/system_registry.h) is the real
// one; MemoryRegistry keeps keys in memory for tests.
//
// Key paths and value names compare without regard to ASCII case, as the registry's
// do. An open key is used by one thread at a time; a registry may open keys from
// any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Corvan::Widget::Kit {

enum class RegistryRoot : uint8_t { CurrentUser, LocalMachine };

class IRegistryKey {
 public:
  virtual ~IRegistryKey() = default;

  // Each read answers nullopt when the value is missing or of another type.
  virtual std::optional<uint32_t> ReadDword(std::u16string_view name) = 0;
  virtual std::optional<uint64_t> ReadQword(std::u16string_view name) = 0;
  // A string value (REG_SZ or REG_EXPAND_SZ, unexpanded), without its final NUL.
  virtual std::optional<std::u16string> ReadString(std::u16string_view name) = 0;
  // The raw UTF-16 units of a REG_MULTI_SZ value, terminators included.
  virtual std::optional<std::u16string> ReadMultiString(std::u16string_view name) = 0;

  virtual bool WriteDword(std::u16string_view name, uint32_t value) = 0;
  virtual bool WriteQword(std::u16string_view name, uint64_t value) = 0;
  // Stored as REG_SZ with a terminating NUL counted in its length.
  virtual bool WriteString(std::u16string_view name, std::u16string_view value) = 0;
  // Stored as REG_MULTI_SZ exactly as given (the caller supplies the terminators).
  virtual bool WriteMultiString(std::u16string_view name, std::u16string_view data) = 0;
  virtual bool DeleteValue(std::u16string_view name) = 0;
};

class IRegistry {
 public:
  enum class Access : uint8_t {
    Read,       // an existing key, for reading
    ReadWrite,  // created when missing, for reading and writing
  };

  virtual ~IRegistry() = default;
  // Null when the key cannot be opened (or created) with that access.
  virtual std::unique_ptr<IRegistryKey> Open(RegistryRoot root, std::u16string_view path, Access access) = 0;
};

}  // namespace Corvan::Widget::Kit
