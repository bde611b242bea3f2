#include "kit/win32/single_instance.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "testing/process.h"

namespace Corvan::Widget::Kit {
namespace {

std::u16string PeerText(size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) text.push_back(i % 3 == 0 ? char16_t(u'가' + i % 100) : char16_t(u'a' + i % 26));
  return text;
}

std::string UniqueId() {
  static int counter = 0;
  return "CorvanLabs.KitTest." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++counter);
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Runs the peer while this thread pumps messages: the first instance's window
// lives on this thread and answers inside the peer's send.
int RunPeer(const std::vector<std::string>& args) {
  std::vector<std::string> command{KIT_INSTANCE_PEER};
  command.insert(command.end(), args.begin(), args.end());
  std::atomic<bool> done = false;
  Testing::ProcessResult result;
  std::thread runner([&] {
    Testing::ProcessOptions options;
    options.timeoutMs = 60000;
    result = Testing::RunProcess(command, options);
    done = true;
  });
  while (!done) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  runner.join();
  return result.exitCode;
}

TEST(SingleInstanceTest, OnlyTheFirstObjectOfAnIdIsFirst) {
  std::string id = UniqueId();
  {
    SingleInstance first(Wide(id));
    EXPECT_TRUE(first.IsFirst());
    SingleInstance again(Wide(id));
    EXPECT_FALSE(again.IsFirst());
    EXPECT_EQ(RunPeer({"probe", id}), 2);
    EXPECT_EQ(RunPeer({"probe", id + ".other"}), 3);  // another instance id is its own domain
  }
  EXPECT_TRUE(SingleInstance(Wide(id)).IsFirst());  // released with the first object
}

TEST(SingleInstanceTest, CommandFromASecondProcessArrivesWhole) {
  std::string id = UniqueId();
  SingleInstance first(Wide(id));
  std::vector<std::u16string> received;
  first.SetOnCommand([&](const std::u16string& command) { received.push_back(command); });

  EXPECT_EQ(RunPeer({"send", id, "3000"}), 0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], PeerText(3000));

  // 32,767 characters and the NUL fill 65,536 bytes; one more is rejected.
  EXPECT_EQ(RunPeer({"send", id, "32767"}), 0);
  EXPECT_EQ(RunPeer({"send", id, "32768"}), 1);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1], PeerText(32767));
}

TEST(SingleInstanceTest, WithoutAHandlerOrAnInstanceNothingIsAccepted) {
  std::string id = UniqueId();
  {
    SingleInstance first(Wide(id));
    EXPECT_EQ(RunPeer({"send", id, "4"}), 1);
    first.SetOnCommand(nullptr);
    EXPECT_EQ(RunPeer({"send", id, "4"}), 1);
  }
  EXPECT_EQ(RunPeer({"send", UniqueId(), "4"}), 1);
}

TEST(SingleInstanceTest, MalformedMessagesAreAnsweredWithZero) {
  std::string id = UniqueId();
  SingleInstance first(Wide(id));
  int calls = 0;
  first.SetOnCommand([&](const std::u16string&) { ++calls; });
  HWND window =
      FindWindowExW(HWND_MESSAGE, nullptr, L"CorvanWidget.Instance", std::wstring(id.begin(), id.end()).c_str());
  ASSERT_NE(window, nullptr);
  wchar_t text[] = L"show";
  auto send = [&](ULONG_PTR tag, void* data, DWORD bytes) {
    COPYDATASTRUCT copy{tag, bytes, data};
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  };
  EXPECT_EQ(send(0x43525349, text, 10), 1);
  EXPECT_EQ(send(0x43525348, text, 10), 0);
  EXPECT_EQ(send(0x43525349, nullptr, 10), 0);
  EXPECT_EQ(send(0x43525349, text, 9), 0);
  EXPECT_EQ(send(0x43525349, text, 0), 0);
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, 0), 0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace Corvan::Widget::Kit
