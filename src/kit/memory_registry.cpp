/*
 * Keeps registry keys as maps in memory: each key is stored under its root prefix and case-folded
 * path, and each value under its folded name, with its type and the raw bytes a registry value
 * holds. Open hands out Key objects that carry only the registry and the key's name, so every read
 * or write takes the registry's mutex and looks the key up again. Set, Get and HasKey work on the
 * same maps directly, so a test can plant values and inspect what was written without going
 * through Key's typed checks.
 */
#include "kit/memory_registry.h"

#include "base/ascii.h"

#include <cstring>

namespace Corvan::Widget::Kit {

namespace {

// Copies the UTF-16 units byte for byte, two bytes per unit in memory order, so the stored bytes
// match what a string value holds.
std::string UnitsToBytes(std::u16string_view units) {
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

// A trailing odd byte is dropped: a planted value of 5 bytes gives 5 / 2 = 2 units.
std::u16string BytesToUnits(const std::string& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * 2);
  return units;
}

// Lays the number out least significant byte first, so 0x01020304 as uint32_t becomes the bytes 04
// 03 02 01.
template <typename T>
std::string NumberBytes(T value) {
  std::string bytes(sizeof value, '\0');
  for (size_t i = 0; i < sizeof value; ++i) bytes[i] = char(uint8_t(value >> (8 * i)));
  return bytes;
}

// Reads sizeof(T) bytes back in the same order; callers check the length first, as the loop reads
// bytes[0] to bytes[sizeof(T) - 1] unchecked.
template <typename T>
T BytesNumber(const std::string& bytes) {
  T value = 0;
  for (size_t i = 0; i < sizeof value; ++i) value |= T(uint8_t(bytes[i])) << (8 * i);
  return value;
}

}  // namespace

// An open key is only a name into the registry's map, so a key absent from the map reads as empty
// and the next write creates it again.
class MemoryRegistry::Key final : public IRegistryKey {
 public:
  Key(MemoryRegistry& registry, std::u16string name) : registry_(registry), name_(std::move(name)) {}

  std::optional<uint32_t> ReadDword(std::u16string_view name) override {
    auto value = Find(name);
    // A value planted with the right type but a length other than 4 bytes reads as missing, like
    // one of another type.
    if (!value || value->type != RegistryType::Dword || value->bytes.size() != 4) return std::nullopt;
    return BytesNumber<uint32_t>(value->bytes);
  }

  std::optional<uint64_t> ReadQword(std::u16string_view name) override {
    auto value = Find(name);
    if (!value || value->type != RegistryType::Qword || value->bytes.size() != 8) return std::nullopt;
    return BytesNumber<uint64_t>(value->bytes);
  }

  std::optional<std::u16string> ReadString(std::u16string_view name) override {
    auto value = Find(name);
    // Both string types answer, and an expandable string comes back unexpanded.
    if (!value || (value->type != RegistryType::String && value->type != RegistryType::ExpandString)) {
      return std::nullopt;
    }
    std::u16string text = BytesToUnits(value->bytes);
    // Cuts at the first NUL, so neither the terminator WriteString adds nor anything after an
    // embedded NUL is returned.
    if (size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    return text;
  }

  std::optional<std::u16string> ReadMultiString(std::u16string_view name) override {
    auto value = Find(name);
    if (!value || value->type != RegistryType::MultiString) return std::nullopt;
    // Handed back whole, terminators included; no NUL is added or stripped.
    return BytesToUnits(value->bytes);
  }

  bool WriteDword(std::u16string_view name, uint32_t value) override {
    return Store(name, {RegistryType::Dword, NumberBytes(value)});
  }
  bool WriteQword(std::u16string_view name, uint64_t value) override {
    return Store(name, {RegistryType::Qword, NumberBytes(value)});
  }
  bool WriteString(std::u16string_view name, std::u16string_view value) override {
    std::u16string text(value);
    // The terminator becomes part of the stored value, so "ab" takes 6 bytes.
    text.push_back(u'\0');
    return Store(name, {RegistryType::String, UnitsToBytes(text)});
  }
  bool WriteMultiString(std::u16string_view name, std::u16string_view data) override {
    return Store(name, {RegistryType::MultiString, UnitsToBytes(data)});
  }

  bool DeleteValue(std::u16string_view name) override {
    std::lock_guard lock(registry_.mutex_);
    auto key = registry_.keys_.find(name_);
    // False when either the key or the value does not exist; the name is folded, so its case does
    // not matter.
    return key != registry_.keys_.end() && key->second.erase(Fold(name)) > 0;
  }

 private:
  std::optional<RegistryValue> Find(std::u16string_view name) {
    std::lock_guard lock(registry_.mutex_);
    auto key = registry_.keys_.find(name_);
    if (key == registry_.keys_.end()) return std::nullopt;
    auto value = key->second.find(Fold(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
  }

  // Always succeeds and creates the key when missing; writability is checked only when a key is
  // opened.
  bool Store(std::u16string_view name, RegistryValue value) {
    std::lock_guard lock(registry_.mutex_);
    registry_.keys_[name_][Fold(name)] = std::move(value);
    return true;
  }

  MemoryRegistry& registry_;
  std::u16string name_;
};

// ReadWrite creates an empty key unless SetWritable(false) was called, which makes it answer null;
// Read answers null for a key never created by an open or by Set.
std::unique_ptr<IRegistryKey> MemoryRegistry::Open(RegistryRoot root, std::u16string_view path, Access access) {
  std::u16string name = KeyName(root, path);
  std::lock_guard lock(mutex_);
  if (access == Access::ReadWrite) {
    if (!writable_) return nullptr;
    // operator[] inserts an empty value map for a new key and leaves an existing one untouched.
    keys_[name];
  } else if (!keys_.contains(name)) {
    return nullptr;
  }
  return std::make_unique<Key>(*this, std::move(name));
}

void MemoryRegistry::SetWritable(bool writable) {
  std::lock_guard lock(mutex_);
  writable_ = writable;
}

bool MemoryRegistry::HasKey(RegistryRoot root, std::u16string_view path) const {
  std::lock_guard lock(mutex_);
  return keys_.contains(KeyName(root, path));
}

std::optional<RegistryValue> MemoryRegistry::Get(RegistryRoot root, std::u16string_view path,
                                                 std::u16string_view name) const {
  std::lock_guard lock(mutex_);
  auto key = keys_.find(KeyName(root, path));
  if (key == keys_.end()) return std::nullopt;
  auto value = key->second.find(Fold(name));
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

void MemoryRegistry::Set(RegistryRoot root, std::u16string_view path, std::u16string_view name, RegistryValue value) {
  std::lock_guard lock(mutex_);
  keys_[KeyName(root, path)][Fold(name)] = std::move(value);
}

// Lowers letters through AsciiLowered, the same way for paths and value names, so "Version" and
// "VERSION" find one entry.
std::u16string MemoryRegistry::Fold(std::u16string_view s) { return AsciiLowered(std::u16string(s)); }

std::u16string MemoryRegistry::KeyName(RegistryRoot root, std::u16string_view path) {
  // Keys under the two roots never collide: CurrentUser with "Software\\App" becomes
  // "hkcu\\software\\app".
  return (root == RegistryRoot::CurrentUser ? u"hkcu\\" : u"hklm\\") + Fold(path);
}

}  // namespace Corvan::Widget::Kit
