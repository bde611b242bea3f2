/*
 * Tests SingleInstance within one process and against a second process, the peer program
 * KIT_INSTANCE_PEER. RunPeer starts the peer on a helper thread while the test thread pumps
 * messages. This is needed because the first instance's window lives on the test thread and must
 * answer the peer's synchronous sends. Ids combine the process id with a counter, so no two tests
 * or parallel runs share a mutex. A last test sends hand-built WM_COPYDATA messages to show that
 * malformed payloads are refused.
 */
#include "kit/win32/single_instance.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/process.h"

namespace Corvan::Widget::Kit {
namespace {

// Must produce the same text as the peer's PeerText, so that what arrives can be compared unit by
// unit.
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
// lives on this thread and answers inside the peer's send. Returns what it printed.
std::string RunPeer(const std::vector<std::string>& args) {
  std::vector<std::string> command{KIT_INSTANCE_PEER};
  command.insert(command.end(), args.begin(), args.end());
  // Atomic because the runner thread sets it while this thread polls it.
  std::atomic<bool> done = false;
  Testing::ProcessResult result;
  std::thread runner([&] {
    Testing::ProcessOptions options;
    options.timeoutMs = 120000;
    result = Testing::RunProcess(command, options);
    done = true;
  });
  while (!done) {
    // Waits at most 20 ms for input, then drains the queue; PeekMessageW also delivers messages
    // sent from other threads, such as the peer's WM_COPYDATA.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  runner.join();
  if (result.exitCode != 0) return "exit " + std::to_string(result.exitCode);
  // Only the first line of the output is compared, so the kind of line ending doesn't matter.
  return result.out.substr(0, result.out.find_first_of("\r\n"));
}

TEST(SingleInstanceTest, OnlyTheFirstObjectOfAnIdIsFirst) {
  std::string id = UniqueId();
  {
    SingleInstance first(Wide(id));
    EXPECT_TRUE(first.IsFirst());
    // The mutex already exists, so a second object in the same process is not first either.
    SingleInstance again(Wide(id));
    EXPECT_FALSE(again.IsFirst());
  }
  EXPECT_TRUE(SingleInstance(Wide(id)).IsFirst());  // released with the first object
}

TEST(SingleInstanceTest, SecondProcessFindsTheFirstAndItsCommandsArriveWhole) {
  std::string id = UniqueId();
  SingleInstance first(Wide(id));
  std::vector<std::u16string> received;
  first.SetOnCommand([&](const std::u16string& command) { received.push_back(command); });

  // 32,767 characters and the NUL fill 65,536 bytes; one more makes 65,538, rejected.
  EXPECT_EQ(RunPeer({id, "3000", "32767", "32768"}), "second accepted accepted rejected");
  // Only the two accepted commands reached the handler.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], PeerText(3000));
  EXPECT_EQ(received[1], PeerText(32767));

  first.SetOnCommand(nullptr);
  // Without a handler, commands are refused.
  EXPECT_EQ(RunPeer({id, "4"}), "second rejected");
}

TEST(SingleInstanceTest, WithoutARunningInstanceTheStartIsFirst) {
  // The peer's own window answers its send, and with no handler set it answers 0.
  EXPECT_EQ(RunPeer({UniqueId(), "4"}), "first rejected");  // nobody but itself to send to
}

TEST(SingleInstanceTest, MalformedMessagesAreAnsweredWithZero) {
  std::string id = UniqueId();
  SingleInstance first(Wide(id));
  int calls = 0;
  first.SetOnCommand([&](const std::u16string&) { ++calls; });
  HWND window =
      FindWindowExW(HWND_MESSAGE, nullptr, L"CorvanWidget.Instance", std::wstring(id.begin(), id.end()).c_str());
  ASSERT_NE(window, nullptr);
  // Ten bytes hold the four characters and the terminator.
  wchar_t text[] = L"show";
  auto send = [&](ULONG_PTR tag, void* data, DWORD bytes) {
    COPYDATASTRUCT copy{tag, bytes, data};
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  };
  // This tag with this payload is accepted and reaches the handler.
  EXPECT_EQ(send(0x43525349, text, 10), 1);
  // Changing the tag, passing no data, an odd byte count, zero bytes or no COPYDATASTRUCT at all
  // each get 0.
  EXPECT_EQ(send(0x43525348, text, 10), 0);
  EXPECT_EQ(send(0x43525349, nullptr, 10), 0);
  EXPECT_EQ(send(0x43525349, text, 9), 0);
  EXPECT_EQ(send(0x43525349, text, 0), 0);
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, 0), 0);
  // Only the first message reached the handler.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace Corvan::Widget::Kit
