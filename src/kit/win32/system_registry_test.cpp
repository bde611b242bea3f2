/*
 * Exercises the Windows registry behind IRegistry end to end. Each test gets its own key under the
 * current user, named with the process id. Values of every type are written through one handle and
 * read back through a second. A value read as the wrong type, a missing value and a deleted value
 * must all come back empty.
 */
#include "kit/win32/system_registry.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace Corvan::Widget::Kit {
namespace {

// A key of its own under the test prefix's current user, removed afterwards.
class SystemRegistryTest : public ::testing::Test {
 protected:
  // The wide path is widened from the UTF-16 path one unit at a time. RegDeleteTreeW removes the
  // key and everything below it, so a failed test leaves nothing behind.
  ~SystemRegistryTest() override { RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(path.begin(), path.end()).c_str()); }

  // The process id in the name keeps test runs in separate processes on separate keys.
  std::u16string path = u"Software\\CorvanSearchKitTest-" + [] {
    std::string pid = std::to_string(GetCurrentProcessId());
    return std::u16string(pid.begin(), pid.end());
  }();
  IRegistry& registry = SystemRegistry();
};

TEST_F(SystemRegistryTest, ValuesRoundTripWithTheirTypes) {
  // The key does not exist yet, so a read-only open gives null. The read-write open below creates
  // it.
  EXPECT_EQ(registry.Open(RegistryRoot::CurrentUser, path, IRegistry::Access::Read), nullptr);
  auto key = registry.Open(RegistryRoot::CurrentUser, path, IRegistry::Access::ReadWrite);
  ASSERT_NE(key, nullptr);
  // The top bit is set, which checks that 32-bit values come back unsigned and unchanged.
  EXPECT_TRUE(key->WriteDword(u"D", 0xFFFF8300));
  // The value is larger than 32 bits, so a truncating write would show.
  EXPECT_TRUE(key->WriteQword(u"Q", 1'700'000'000'000ull));
  EXPECT_TRUE(key->WriteString(u"S", u"\"C:\\한글 경로\\x.exe\" --tray"));
  // This is two strings, "a" and "bc", each ending in a NUL, plus the list's final NUL: 6 units.
  // The length constructor keeps the embedded NULs.
  std::u16string multi(u"a\0bc\0\0", 6);
  EXPECT_TRUE(key->WriteMultiString(u"M", multi));
  // An empty list is a single NUL.
  EXPECT_TRUE(key->WriteMultiString(u"Empty", std::u16string(1, u'\0')));

  auto reread = registry.Open(RegistryRoot::CurrentUser, path, IRegistry::Access::Read);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->ReadDword(u"d"), 0xFFFF8300u);  // names compare without case
  EXPECT_EQ(reread->ReadQword(u"Q"), 1'700'000'000'000ull);
  EXPECT_EQ(reread->ReadString(u"S"), std::u16string(u"\"C:\\한글 경로\\x.exe\" --tray"));
  auto readMulti = reread->ReadMultiString(u"M");
  ASSERT_TRUE(readMulti);
  // Only the first 6 units are compared, so a read that carries extra terminators still passes.
  EXPECT_EQ(readMulti->substr(0, 6), multi);
  // Reading the stored size through the raw API shows the empty list was kept as one 2-byte UTF-16
  // unit.
  DWORD bytes = 0;
  RegGetValueW(HKEY_CURRENT_USER, std::wstring(path.begin(), path.end()).c_str(), L"Empty", RRF_RT_ANY, nullptr,
               nullptr, &bytes);
  EXPECT_EQ(bytes, 2u);

  // A value of another type reads as missing.
  EXPECT_EQ(reread->ReadDword(u"S"), std::nullopt);
  EXPECT_EQ(reread->ReadString(u"D"), std::nullopt);
  EXPECT_EQ(reread->ReadMultiString(u"Q"), std::nullopt);
  EXPECT_EQ(reread->ReadQword(u"D"), std::nullopt);
  EXPECT_EQ(reread->ReadDword(u"Missing"), std::nullopt);

  // Deleting the same name a second time reports false, and the other handle then no longer sees
  // the value.
  EXPECT_TRUE(key->DeleteValue(u"S"));
  EXPECT_FALSE(key->DeleteValue(u"S"));
  EXPECT_EQ(reread->ReadString(u"S"), std::nullopt);
}

}  // namespace
}  // namespace Corvan::Widget::Kit
