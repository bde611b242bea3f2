/*
 * Tests the Windows desktop services against the real machine. It checks HTTPS requests that must
 * fail quickly without reaching a server, and the system services' random bytes, OS version, UI
 * locale, environment and clock. It also checks a by-hand update check that must report failure
 * through the presenter set beforehand, and stopping a usage report that never started. The
 * by-hand check answers through the application's task queue, so its test drains that queue until
 * the presenter has been called.
 */
#include "kit/win32/desktop_services.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "kit/win32/https_client.h"
#include "kit/win32/system_registry.h"
#include "widget/application.h"
#include "widget/toolkit_text.h"

namespace Corvan::Widget::Kit {
namespace {

using Clock = std::chrono::steady_clock;

TEST(HttpsClientTest, AnythingButHttpsIsRefusedAndNoNetworkFailsCleanly) {
  // None of these reaches a server: the scheme or the address is refused, no name
  // resolves and nothing listens on this machine's port 443.
  const std::u16string_view servers[] = {
      u"http://updates.corvanlabs.test", u"ftp://updates.corvanlabs.test",      u"https://updates.corvanlabs.test:80",
      u"updates.corvanlabs.test",        u"https://updates.corvanlabs.invalid", u"https://127.0.0.1",
  };
  for (auto server : servers) {
    auto start = Clock::now();
    EXPECT_EQ(FetchUpdateInfo(server, u"/updates/corvansearch.json"), std::nullopt);
    // Each WinHTTP phase times out after 5 s, so a refused or unreachable server must come back
    // well inside this bound.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  }
  // SendHttps, called directly with a POST body, fails for the local address the same way
  // FetchUpdateInfo does.
  HttpsRequest post{u"https://127.0.0.1", u"POST", u"/mp/collect", u"Content-Type: application/json\r\n", "{}"};
  EXPECT_EQ(SendHttps(post), std::nullopt);
}

TEST(DesktopServicesTest, SystemServicesDescribeThisMachine) {
  auto usage = SystemUsageServices();
  uint8_t bytes[16] = {};
  EXPECT_TRUE(usage->random(bytes, sizeof bytes));
  std::string os = usage->osVersion();
  // Passes only when the string holds at least two dots at different places, that is, three or
  // more dot-separated parts.
  EXPECT_EQ(os.find('.') != std::string::npos && os.rfind('.') != os.find('.'), true) << os;
  EXPECT_FALSE(usage->uiLocaleName().empty());

  SetEnvironmentVariableW(L"CORVAN_KIT_TEST_EMPTY", L"");
  auto update = SystemUpdateServices();
  EXPECT_FALSE(update->hasEnvironmentVariable(u"CORVAN_KIT_TEST_UNSET"));
  SetEnvironmentVariableW(L"CORVAN_KIT_TEST_SET", L"1");
  EXPECT_TRUE(update->hasEnvironmentVariable(u"CORVAN_KIT_TEST_SET"));
  // A seconds count above this bound shows that the clock was really read and not left at zero.
  EXPECT_GT(update->nowSeconds(), 1'600'000'000);
}

TEST(DesktopServicesTest, CheckByHandWithoutConfigurationAnswersCouldNotCheck) {
  // The key path is unique to this process, so parallel runs don't share registry state; the final
  // check expects this key never to be created.
  std::u16string key = u"Software\\CorvanSearchKitTest-" + [] {
    std::string pid = std::to_string(GetCurrentProcessId());
    return std::u16string(pid.begin(), pid.end());
  }();
  std::u16string message;
  UpdatePresenter presenter;
  presenter.showError = [&](WindowHandle, const std::u16string&, const std::u16string& text) { message = text; };
  SetUpdatePresenter(presenter);
  // The expected text below is the English one, so the UI language is pinned for the test's scope.
  ScopedUiLanguage english(UiLanguage::English);
  CheckForUpdateByHand(nullptr, {u"corvansearch", u"0.1.1.0", key, RegistryRoot::CurrentUser}, u"CorvanSearch");
  auto deadline = Clock::now() + std::chrono::seconds(20);
  // Polls for up to 20 s while draining the application's queued tasks, because the error reaches
  // the presenter from there and not during the call.
  while (message.empty() && Clock::now() < deadline) {
    Application::Instance().DrainTasks();
    Sleep(10);
  }
  EXPECT_EQ(message, u"Could not check for a new version. Check the internet connection and try again.");
  // The check changed nothing: without configuration no request time is recorded.
  EXPECT_EQ(SystemRegistry().Open(RegistryRoot::CurrentUser, key, IRegistry::Access::Read), nullptr);
}

TEST(DesktopServicesTest, StopWithoutStartReturnsAtOnce) {
  auto start = Clock::now();
  StopUsageStats(std::chrono::milliseconds(1500));
  // With no report started there is nothing to wait for, so the call must return well before its
  // 1500 ms timeout.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace Corvan::Widget::Kit
