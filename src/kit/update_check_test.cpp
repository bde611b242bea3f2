#include "kit/update_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "kit/https_rules.h"
#include "kit/memory_registry.h"
#include "kit/update_text.h"

namespace Corvan::Widget::Kit {
namespace {

constexpr std::u16string_view kKey = u"Software\\CorvanSearch";
constexpr std::u16string_view kServer = u"https://updates.corvanlabs.test";
constexpr std::u16string_view kPrefix = u"https://www.corvanlabs.test/utilities/";
// A fixed clock value; the times below are offsets from it.
constexpr int64_t kNow = 1'700'000'000;
constexpr int64_t kHour = 3600;

// Builds a well-formed document; the default page is the prefix followed by the product id, so it
// passes IsDownloadPage.
std::string Document(std::string_view version,
                     std::string_view page = "https://www.corvanlabs.test/utilities/corvansearch") {
  return "{\"version\": \"" + std::string(version) + "\", \"page\": \"" + std::string(page) + "\"}";
}

// Services over an in-memory registry, a settable clock and a scripted server.
// Tasks posted "to the UI thread" wait in a queue until the test runs them.
class UpdateCheckTest : public ::testing::Test {
 protected:
  UpdateCheckTest() {
    settings.productId = u"corvansearch";
    settings.currentVersion = u"0.1.1.0";
    settings.registryKey = std::u16string(kKey);
    // Every test starts with a valid endpoint; tests clear it with Configure(u"", u"").
    Configure(kServer, kPrefix);

    auto s = std::make_shared<UpdateServices>();
    s->registry = &registry;
    // now is atomic because background threads read the clock.
    s->nowSeconds = [this] { return now.load(); };
    s->hasEnvironmentVariable = [this](std::u16string_view name) { return name == noCheckVariable; };
    // Runs on a worker thread, so the request, logged as server plus path, is recorded under the
    // mutex; the answer is the current body.
    s->fetch = [this](std::u16string_view server, std::u16string_view path) -> std::optional<std::string> {
      std::lock_guard lock(mutex);
      fetches.push_back(std::u16string(server) + std::u16string(path));
      return body;
    };
    s->openUrl = [this](std::u16string_view url) {
      opened.push_back(std::u16string(url));
      return true;
    };
    // Queues the task instead of running it and wakes RunNextPosted; the task runs only when the
    // test calls that.
    s->post = [this](std::function<void()> task) {
      std::lock_guard lock(mutex);
      posted.push_back(std::move(task));
      postedChanged.notify_all();
    };
    s->presenter.showToast = [this](UpdateToast toast) { toasts.push_back(std::move(toast)); };
    s->presenter.showInfo = [this](WindowHandle owner, const std::u16string& title, const std::u16string& message) {
      dialogs.push_back({"info", owner, title, message, {}});
    };
    s->presenter.showError = [this](WindowHandle owner, const std::u16string& title, const std::u16string& message) {
      dialogs.push_back({"error", owner, title, message, {}});
    };
    s->presenter.showChoice = [this](WindowHandle owner, const std::u16string& title, const std::u16string& message,
                                     const std::vector<std::u16string>& labels, int) {
      dialogs.push_back({"choice", owner, title, message, labels});
      // Returns the choice set by the test, -1 by default, as if the dialog were closed otherwise.
      return choice;
    };
    // Only the window held in liveWindow exists; with nullptr none does.
    s->presenter.windowExists = [this](WindowHandle window) { return window == liveWindow; };
    // No start delay, so the background thread checks at once.
    s->startDelay = std::chrono::milliseconds(0);
    services = s;
  }

  // Writes both endpoint values, valid or not, so tests can break the configuration.
  void Configure(std::u16string_view server, std::u16string_view prefix) {
    auto key = registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::ReadWrite);
    key->WriteString(u"UpdateServer", server);
    key->WriteString(u"UpdatePagePrefix", prefix);
  }

  // nullopt when either the key or the value is absent.
  std::optional<uint64_t> Qword(std::u16string_view name) {
    auto key = registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::Read);
    return key ? key->ReadQword(name) : std::nullopt;
  }

  void SetQword(std::u16string_view name, int64_t value) {
    registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::ReadWrite)->WriteQword(name, uint64_t(value));
  }

  bool Due() { return IsUpdateCheckDue(settings, *services); }

  // Waits for the next task posted to the UI thread and runs it.
  void RunNextPosted() {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex);
      // An ASSERT in a void helper returns from it, so a task that does not arrive within 10
      // seconds fails the test and nothing runs.
      ASSERT_TRUE(postedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return !posted.empty(); }));
      task = std::move(posted.front());
      posted.pop_front();
    }
    // Runs after the lock is released, so the task can take the mutex through any hook that does.
    task();
  }

  struct Dialog {
    std::string kind;
    WindowHandle owner;
    std::u16string title, message;
    std::vector<std::u16string> labels;
  };

  // The English text expected below depends on this language setting.
  ScopedUiLanguage english{UiLanguage::English};
  MemoryRegistry registry;
  UpdateCheckSettings settings;
  std::shared_ptr<const UpdateServices> services;
  std::atomic<int64_t> now{kNow};
  // Matches no variable the code asks about, so checks stay on until a test sets the real name.
  std::u16string noCheckVariable = u"(none)";
  std::optional<std::string> body = Document("0.2");
  std::mutex mutex;
  std::condition_variable postedChanged;
  std::deque<std::function<void()>> posted;
  std::vector<std::u16string> fetches, opened;
  std::vector<UpdateToast> toasts;
  std::vector<Dialog> dialogs;
  int choice = -1;
  WindowHandle liveWindow = nullptr;
};

TEST_F(UpdateCheckTest, DueEveryTwentyHoursAndAfterTheClockWasTurnedBack) {
  EXPECT_TRUE(Due());  // never checked
  // 19 hours is 68400 seconds, under the 72000-second interval.
  SetQword(u"UpdateCheckedAt", kNow - 19 * kHour);
  EXPECT_FALSE(Due());
  SetQword(u"UpdateCheckedAt", kNow - 20 * kHour);
  EXPECT_TRUE(Due());
  // A check time in the future reads as a clock turned back, so a check is due.
  SetQword(u"UpdateCheckedAt", kNow + kHour);
  EXPECT_TRUE(Due());
  noCheckVariable = u"CORVAN_SDK_NO_UPDATE_CHECK";
  EXPECT_FALSE(Due());
}

TEST_F(UpdateCheckTest, SnoozeHoldsForExactlyAWeekAndAFarOneIsIgnored) {
  // An old check time leaves the snooze as the only thing deciding.
  SetQword(u"UpdateCheckedAt", kNow - 30 * kHour);
  SnoozeWeek(settings, *services);
  EXPECT_EQ(Qword(u"UpdateSnoozedUntil"), uint64_t(kNow + 604800));
  // One second before the end the snooze holds; at the end itself it has ended.
  now = kNow + 604799;
  EXPECT_FALSE(Due());
  now = kNow + 604800;
  EXPECT_TRUE(Due());
  now = kNow - 1;  // the snooze now ends more than a week ahead: a clock change
  SetQword(u"UpdateCheckedAt", kNow - 30 * kHour);
  // The end now lies 604801 seconds ahead, over kSnoozeLength, so it is ignored and the old check
  // time makes a check due.
  EXPECT_TRUE(Due());
}

TEST_F(UpdateCheckTest, VersionComparison) {
  struct Case {
    std::u16string_view newer, current;
    bool expected;
  };
  // Missing trailing components count as 0, components compare as numbers and invalid input is
  // never newer; in the first capped case both leading components stop at thirteen nines, so .2
  // against .1 decides.
  const Case cases[] = {
      {u"0.1.1", u"0.1.1.0", false},
      {u"0.1.1.1", u"0.1.1.0", true},
      {u"0.2", u"0.1.1.0", true},
      {u"1.2.1", u"1.2", true},
      {u"1.2.0", u"1.2", false},
      {u"1.2", u"1.10", false},
      {u"0.1.1.0", u"0.1.1.0", false},
      {u"1..2", u"1.0", false},
      {u"2", u".1", false},
      // Components stop growing above 999,999,999,999: the later component decides.
      {u"99999999999999.2", u"9999999999999.1", true},
      {u"9999999999999999999999999999999999999.0", u"1", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNewerVersion(c.newer, c.current), c.expected)
        << std::string(c.newer.begin(), c.newer.end()) << " vs " << std::string(c.current.begin(), c.current.end());
  }
  // Refused are empty input, a dot at either end, a doubled dot, a letter and a space.
  for (auto bad : {u"", u".", u"1.", u".1", u"1..2", u"1.a", u"1 .2"}) EXPECT_FALSE(IsVersion(bad));
  // The length limit is 40 characters inclusive.
  EXPECT_FALSE(IsVersion(std::u16string(41, u'1')));
  EXPECT_TRUE(IsVersion(std::u16string(40, u'1')));
}

TEST_F(UpdateCheckTest, ParserTakesEscapesAndRefusesEverythingElse) {
  // Keys in reverse order, a tab and line breaks around the colon and escaped slashes must all be
  // accepted.
  auto info = ParseUpdateInfo(
      " { \"page\"\t:\r\n\"https:\\/\\/www.corvanlabs.test\\/utilities\\/corvansearch\", \"version\" :\"0.2\"}",
      kPrefix);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->version, u"0.2");
  EXPECT_EQ(info->page, u"https://www.corvanlabs.test/utilities/corvansearch");

  // Refused in turn: a doubled dot, another host, plain http, an uppercase id, an extra path
  // segment, an empty id, a 41-character id, a \n escape, an unterminated page, a missing colon, a
  // number value, a missing version, bytes that are not valid UTF-8, and an empty body.
  const std::string failures[] = {
      Document("0..2"),
      Document("0.2", "https://elsewhere.test/utilities/corvansearch"),
      Document("0.2", "http://www.corvanlabs.test/utilities/corvansearch"),
      Document("0.2", "https://www.corvanlabs.test/utilities/CorvanSearch"),
      Document("0.2", "https://www.corvanlabs.test/utilities/corvansearch/x"),
      Document("0.2", "https://www.corvanlabs.test/utilities/"),
      Document("0.2", "https://www.corvanlabs.test/utilities/" + std::string(41, 'a')),
      "{\"version\": \"0.2\\n\", \"page\": \"https://www.corvanlabs.test/utilities/a\"}",
      "{\"version\": \"0.2\", \"page\": \"https://www.corvanlabs.test/utilities/a}",
      "{\"version\" \"0.2\", \"page\": \"https://www.corvanlabs.test/utilities/a\"}",
      "{\"version\": 2, \"page\": \"https://www.corvanlabs.test/utilities/a\"}",
      "{\"page\": \"https://www.corvanlabs.test/utilities/a\"}",
      "{\"version\": \"0.\xC3\", \"page\": \"https://www.corvanlabs.test/utilities/a\"}",
      "",
  };
  for (const std::string& failure : failures) EXPECT_FALSE(ParseUpdateInfo(failure, kPrefix)) << failure;
}

TEST_F(UpdateCheckTest, EndpointMustBeHttpsOnANamedHost) {
  EXPECT_TRUE(ReadUpdateEndpoint(settings, registry));
  // The server cases must fail HttpsHost: plain http, a port, user info, a path and no host; the
  // last two fail IsPagePrefix by path and by scheme.
  const std::pair<std::u16string_view, std::u16string_view> bad[] = {
      {u"http://updates.corvanlabs.test", kPrefix},
      {u"https://updates.corvanlabs.test:8443", kPrefix},
      {u"https://user@updates.corvanlabs.test", kPrefix},
      {u"https://updates.corvanlabs.test/path", kPrefix},
      {u"https://", kPrefix},
      {kServer, u"https://www.corvanlabs.test/downloads/"},
      {kServer, u"http://www.corvanlabs.test/utilities/"},
  };
  for (const auto& [server, prefix] : bad) {
    // Each pair replaces the configuration left by the previous one, so each case is tested alone.
    Configure(server, prefix);
    EXPECT_FALSE(ReadUpdateEndpoint(settings, registry)) << std::string(server.begin(), server.end());
  }
}

TEST_F(UpdateCheckTest, CheckAsksTheServerAndRecordsTheTime) {
  UpdateCheckResult result = RunUpdateCheck(settings, false, *services);
  EXPECT_EQ(result.status, UpdateStatus::UpdateAvailable);
  EXPECT_EQ(result.newVersion, u"0.2");
  EXPECT_EQ(result.pageUrl, u"https://www.corvanlabs.test/utilities/corvansearch");
  // The request path is built from the product id.
  EXPECT_EQ(fetches, std::vector<std::u16string>{std::u16string(kServer) + u"/updates/corvansearch.json"});
  EXPECT_EQ(Qword(u"UpdateCheckedAt"), uint64_t(kNow));

  body = Document("0.1.1");
  EXPECT_EQ(RunUpdateCheck(settings, false, *services).status, UpdateStatus::UpToDate);
}

TEST_F(UpdateCheckTest, FailuresEndAsCheckFailed) {
  body = std::nullopt;  // no network, a time-out or a status other than 200
  EXPECT_EQ(RunUpdateCheck(settings, false, *services).status, UpdateStatus::CheckFailed);
  EXPECT_EQ(Qword(u"UpdateCheckedAt"), uint64_t(kNow));  // written before the request

  // 70000 bytes exceed kMaxUpdateBody, so the body is refused before parsing.
  body = std::string(70000, ' ');
  EXPECT_EQ(RunUpdateCheck(settings, false, *services).status, UpdateStatus::CheckFailed);
  // A page on another host fails parsing, which also ends as CheckFailed.
  body = Document("0.2", "https://elsewhere.test/utilities/corvansearch");
  EXPECT_EQ(RunUpdateCheck(settings, false, *services).status, UpdateStatus::CheckFailed);

  // An invalid product or no configured server fails without any request.
  fetches.clear();
  // Uppercase letters and a space fail IsProductId.
  settings.productId = u"Corvan Search";
  EXPECT_EQ(RunUpdateCheck(settings, true, *services).status, UpdateStatus::CheckFailed);
  settings.productId = u"corvansearch";
  // Empty values fail ReadUpdateEndpoint.
  Configure(u"", u"");
  EXPECT_EQ(RunUpdateCheck(settings, true, *services).status, UpdateStatus::CheckFailed);
  // Neither case reached the fetch hook.
  EXPECT_TRUE(fetches.empty());
}

TEST_F(UpdateCheckTest, ResponseBodyIsCappedAt64KiB) {
  std::string collected;
  // Two appends that together reach exactly 65536 bytes are both accepted, so the limit is
  // inclusive.
  EXPECT_TRUE(AppendCapped(collected, std::string(65536 - 4096, 'x'), kMaxUpdateBody));
  EXPECT_TRUE(AppendCapped(collected, std::string(4096, 'x'), kMaxUpdateBody));
  EXPECT_EQ(collected.size(), 65536u);
  // One byte more is refused and leaves the collected text as it was.
  EXPECT_FALSE(AppendCapped(collected, "x", kMaxUpdateBody));
  EXPECT_EQ(collected.size(), 65536u);
}

TEST_F(UpdateCheckTest, SkippedVersionSilencesOnlyTheBackgroundCheck) {
  SkipVersion(settings, u"0.2", *services);
  // The skipped 0.2 reads as UpToDate in the background but is still offered by hand.
  EXPECT_EQ(RunUpdateCheck(settings, false, *services).status, UpdateStatus::UpToDate);
  EXPECT_EQ(RunUpdateCheck(settings, true, *services).status, UpdateStatus::UpdateAvailable);
  // A version other than the skipped one is offered again.
  body = Document("0.3");
  EXPECT_EQ(RunUpdateCheck(settings, false, *services).status, UpdateStatus::UpdateAvailable);
}

TEST_F(UpdateCheckTest, OnlyAPageUnderThePrefixIsOpened) {
  EXPECT_TRUE(OpenDownloadPage(u"https://www.corvanlabs.test/utilities/corvansearch", kPrefix, *services));
  EXPECT_FALSE(OpenDownloadPage(u"https://elsewhere.test/utilities/corvansearch", kPrefix, *services));
  EXPECT_FALSE(OpenDownloadPage(u"https://www.corvanlabs.test/utilities/corvansearch", u"https://x/", *services));
  // Only the first call reached openUrl.
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(UpdateCheckTest, BackgroundCheckOffersAToastThatStaysUntilClosed) {
  StartUpdateCheck(settings, u"CorvanSearch", services);
  // Waits for the worker thread's post; the toast exists only once that task has run here.
  RunNextPosted();
  ASSERT_EQ(toasts.size(), 1u);
  const UpdateToast& toast = toasts[0];
  EXPECT_EQ(toast.title, u"CorvanSearch update");
  // Built from the app name, the fetched version and settings.currentVersion.
  EXPECT_EQ(toast.body, u"Version 0.2 is available. You have version 0.1.1.0.");
  EXPECT_EQ(toast.displayTime, 0);
  ASSERT_EQ(toast.buttons.size(), 2u);
  EXPECT_EQ(toast.buttons[0].label, u"Open download page");
  EXPECT_EQ(toast.buttons[1].label, u"Don't show for a week");
  // The actions run directly: the first opens the page, the second stores the snooze end at kNow
  // plus one week.
  toast.buttons[0].action();
  EXPECT_EQ(opened, std::vector<std::u16string>{u"https://www.corvanlabs.test/utilities/corvansearch"});
  toast.buttons[1].action();
  EXPECT_EQ(Qword(u"UpdateSnoozedUntil"), uint64_t(kNow + 604800));
}

TEST_F(UpdateCheckTest, BackgroundCheckDoesNothingWithoutConfiguration) {
  Configure(u"", u"");
  // With no endpoint StartUpdateCheck returns on the calling thread, so the check time stays
  // unwritten.
  StartUpdateCheck(settings, u"CorvanSearch", services);
  EXPECT_FALSE(Qword(u"UpdateCheckedAt"));  // returned before any thread could run
}

TEST_F(UpdateCheckTest, CheckByHandAlwaysAnswersWithADialog) {
  int window = 0;
  // Makes window the only live window, so the dialog keeps its owner.
  liveWindow = &window;
  SetQword(u"UpdateSnoozedUntil", kNow + 1000);  // a snooze does not hold back a check by hand
  // Picks index 1, Skip this version, so the answer writes UpdateSkipped.
  choice = 1;
  CheckForUpdateByHand(&window, settings, u"CorvanSearch", services);
  RunNextPosted();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, "choice");
  EXPECT_EQ(dialogs[0].owner, &window);
  EXPECT_EQ(dialogs[0].title, u"CorvanSearch update");
  EXPECT_EQ(dialogs[0].labels, (std::vector<std::u16string>{u"Open download page", u"Skip this version", u"Close"}));
  auto key = registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::Read);
  EXPECT_EQ(key->ReadString(u"UpdateSkipped"), std::u16string(u"0.2"));

  body = Document("0.1.1.0");
  liveWindow = nullptr;  // the owner has gone meanwhile
  CheckForUpdateByHand(&window, settings, u"CorvanSearch", services);
  RunNextPosted();
  EXPECT_EQ(dialogs[1].kind, "info");
  // The owner no longer exists, so ShowAnswer passes nullptr.
  EXPECT_EQ(dialogs[1].owner, nullptr);
  EXPECT_EQ(dialogs[1].message, u"You have the latest version (0.1.1.0).");

  // A failed fetch still ends in an error dialog.
  body = std::nullopt;
  CheckForUpdateByHand(nullptr, settings, u"CorvanSearch", services);
  RunNextPosted();
  EXPECT_EQ(dialogs[2].kind, "error");
  EXPECT_EQ(dialogs[2].message, u"Could not check for a new version. Check the internet connection and try again.");
  // Index 1 skipped the version, and the info and error dialogs offer no choice, so no page was
  // opened.
  EXPECT_TRUE(opened.empty());
}

TEST(UpdateTextTest, NamesAreReplacedWhereverTheyOccur) {
  UpdateTextValues values{u"CorvanSearch", u"0.2", u"0.1.1.0"};
  EXPECT_EQ(ExpandUpdateText(UpdateText(UpdateTextId::Available, UiLanguage::Korean), values),
            u"0.2 버전을 내려받을 수 있습니다. 지금 사용 중인 버전은 0.1.1.0입니다.");
  // Each placeholder is replaced at every occurrence, with nothing added between values.
  EXPECT_EQ(ExpandUpdateText(u"{app} {app} {new}{current}", values), u"CorvanSearch CorvanSearch 0.20.1.1.0");
  // A value is never searched for names itself.
  EXPECT_EQ(ExpandUpdateText(u"{app}", {u"{new}", u"9", u""}), u"{new}");
  // A UiLanguage given only as a number is expected to get the English text.
  EXPECT_EQ(UpdateText(UpdateTextId::CheckForUpdates, UiLanguage(9)), u"Check for updates");
  EXPECT_EQ(UpdateText(UpdateTextId::CheckForUpdates, UiLanguage::Japanese), u"更新の確認");
}

}  // namespace
}  // namespace Corvan::Widget::Kit
