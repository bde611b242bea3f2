// MemoryRegistry: an IRegistry held in memory, for tests. Values keep the
// registry's type and raw bytes, so a test can plant a value of the wrong type or
// length and see exactly what a writer stored. All methods may be called from any
// thread; open keys refer to the registry, which must outlive them.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "kit/registry.h"

namespace Corvan::Widget::Kit {

// The registry's value type numbers.
enum class RegistryType : uint32_t {
  String = 1,
  ExpandString = 2,
  Binary = 3,
  Dword = 4,
  MultiString = 7,
  Qword = 11,
};

struct RegistryValue {
  RegistryType type;
  std::string bytes;
};

class MemoryRegistry final : public IRegistry {
 public:
  std::unique_ptr<IRegistryKey> Open(RegistryRoot root, std::u16string_view path, Access access) override;

  // Makes every ReadWrite open fail, as for a key the user may not write.
  void SetWritable(bool writable);

  bool HasKey(RegistryRoot root, std::u16string_view path) const;
  std::optional<RegistryValue> Get(RegistryRoot root, std::u16string_view path, std::u16string_view name) const;
  // Creates the key when missing.
  void Set(RegistryRoot root, std::u16string_view path, std::u16string_view name, RegistryValue value);

 private:
  class Key;
  using Values = std::map<std::u16string, RegistryValue>;

  static std::u16string Fold(std::u16string_view s);
  static std::u16string KeyName(RegistryRoot root, std::u16string_view path);

  mutable std::mutex mutex_;
  bool writable_ = true;
  std::map<std::u16string, Values> keys_;
};

}  // namespace Corvan::Widget::Kit
