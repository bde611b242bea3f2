/*
 * Covers the toolkit text table and the UI-language choice, which are process-wide settings. Each
 * fixture then drives a fresh Application through posted tasks, nested loops, both quit paths,
 * idle handlers and a repeated Init.
 */
#include "widget/application.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "widget/toolkit_text.h"

namespace Corvan::Widget {
namespace {

TEST(ToolkitText, TableByLanguageAndBounds) {
  EXPECT_EQ(ToolkitText(ToolkitTextId::Ok, UiLanguage::Korean), u"확인");
  EXPECT_EQ(ToolkitText(ToolkitTextId::SelectAll, UiLanguage::English), u"Select &All");
  EXPECT_EQ(ToolkitText(ToolkitTextId::Cancel, UiLanguage::Japanese), u"キャンセル");
  EXPECT_EQ(ToolkitText(ToolkitTextId::MoreOptions, UiLanguage::ChineseTraditional), u"更多選項");
  EXPECT_EQ(ToolkitText(31, UiLanguage::ChineseSimplified), u"清除快捷键");
  // Ids past the last entry, negative ids and an unknown language value all yield an empty string.
  EXPECT_EQ(ToolkitText(32, UiLanguage::English), u"");
  EXPECT_EQ(ToolkitText(-1, UiLanguage::English), u"");
  EXPECT_EQ(ToolkitText(0, UiLanguage(5)), u"");
}

TEST(ToolkitText, LanguageFromTheUsersUiLanguage) {
  struct Case {
    uint16_t langId;
    UiLanguage expected;
  } cases[] = {
      {0x0412, UiLanguage::Korean},
      {0x0411, UiLanguage::Japanese},
      {0x0404, UiLanguage::ChineseTraditional},  // Taiwan
      {0x0C04, UiLanguage::ChineseTraditional},  // Hong Kong
      {0x1404, UiLanguage::ChineseTraditional},  // Macao
      {0x0804, UiLanguage::ChineseSimplified},   // PRC
      {0x1004, UiLanguage::ChineseSimplified},   // Singapore
      {0x0407, UiLanguage::English},             // German
      {0x0409, UiLanguage::English},
  };
  // Any id not listed as Korean, Japanese or a Chinese variant falls back to English, as the
  // German case shows.
  for (const Case& c : cases) EXPECT_EQ(UiLanguageFromLangId(c.langId), c.expected) << std::hex << c.langId;
}

uint16_t TaiwanReader() { return 0x0404; }
uint16_t GermanReader() { return 0x0407; }

TEST(ToolkitText, OverrideWinsOverTheAutomaticChoice) {
  // The reader and the override are global, so the test resets both at the end to leave other
  // tests unaffected.
  SetUserUiLanguageReader(TaiwanReader);
  EXPECT_EQ(CurrentUiLanguage(), UiLanguage::ChineseTraditional);
  EXPECT_EQ(ToolkitText(ToolkitTextId::Close), u"關閉");
  // An explicit language wins over the reader; nullopt hands the choice back to the reader.
  SetUiLanguage(UiLanguage::Korean);
  EXPECT_EQ(ToolkitText(ToolkitTextId::Close), u"닫기");
  SetUiLanguage(std::nullopt);
  SetUserUiLanguageReader(GermanReader);
  EXPECT_EQ(ToolkitText(ToolkitTextId::Close), u"Close");
  SetUserUiLanguageReader(nullptr);
}

TEST(ToolkitText, TextLocaleFollowsTheUiLanguage) {
  EXPECT_EQ(TextLocaleName(UiLanguage::Korean, u"en-GB"), u"ko-KR");
  EXPECT_EQ(TextLocaleName(UiLanguage::Japanese, u"en-GB"), u"ja-JP");
  EXPECT_EQ(TextLocaleName(UiLanguage::ChineseSimplified, u"en-GB"), u"zh-CN");
  EXPECT_EQ(TextLocaleName(UiLanguage::ChineseTraditional, u"en-GB"), u"zh-TW");
  // For English, the given fallback locale is kept unchanged.
  EXPECT_EQ(TextLocaleName(UiLanguage::English, u"en-GB"), u"en-GB");
}

struct AppFixture : ::testing::Test {
  AppFixture() {
    auto owned = std::make_unique<PortableEventLoop>();
    // Keeps a raw pointer to the loop that the Application owns, so tests can inject quit
    // messages; the pointer stays valid while app lives.
    loop = owned.get();
    app = std::make_unique<Application>(std::move(owned));
    app->Init({}, u"Test", u"Test");
  }
  PortableEventLoop* loop;
  std::unique_ptr<Application> app;
};

TEST_F(AppFixture, TasksFromAWorkerRunOnTheUiThreadInOrderOnce) {
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    for (int i = 0; i < 10; ++i) {
      app->Post([&, i] {
        ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  // The worker may still be posting when RunUntil starts. The predicate is checked before each
  // Pump, so the loop runs until the tenth task. Each recorded thread id then equals this thread,
  // which called Init.
  EXPECT_TRUE(app->RunUntil([&] { return ran.size() == 10; }));
  worker.join();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_TRUE(app->IsUiThread());
}

TEST_F(AppFixture, ATaskPostedByATaskRunsInTheSameDrain) {
  std::vector<int> ran;
  app->Post([&] {
    ran.push_back(1);
    app->Post([&] { ran.push_back(3); });
    ran.push_back(2);
  });
  // The inner task joins the queue while the outer task runs, and the same DrainTasks loop picks
  // it up after 2.
  app->DrainTasks();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(AppFixture, QuitDuringAModalLoopEndsItAndThenTheMainLoop) {
  bool dialogClosed = false;
  bool modalResult = true;
  app->Post([&] {
    // A modal dialog: its own loop, ended here by a quit message from elsewhere.
    loop->DeliverQuit(3);
    // The nested loop receives the quit message with code 3, records the code and re-posts the
    // message. RunUntil therefore returns false, and Run then ends with 3.
    modalResult = app->RunUntil([&] { return dialogClosed; });
  });
  EXPECT_EQ(app->Run(), 3);  // the quit message was passed on to the main loop
  EXPECT_FALSE(modalResult);
}

TEST_F(AppFixture, QuitRequestEndsNestedLoops) {
  bool nestedResult = true;
  app->Post([&] {
    app->Post([&] { app->Quit(0); });
    // The inner task, run by the nested loop, calls Quit; the flag makes the nested Pump, and then
    // Run's Pump, return false.
    nestedResult = app->RunUntil([] { return false; });
  });
  EXPECT_EQ(app->Run(), 0);
  EXPECT_FALSE(nestedResult);
}

TEST_F(AppFixture, IdleHandlersRunWhenTheQueueIsEmpty) {
  int idleCalls = 0;
  app->AddIdleHandler([&] {
    ++idleCalls;
    if (idleCalls == 3) app->Quit(0);
    return idleCalls < 3;  // did work: look for messages again without waiting
  });
  // Calls 1 and 2 return true, so Pump does not wait. Call 3 quits and returns false, Pump skips
  // the wait, and Run ends with 0.
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(idleCalls, 3);
}

TEST_F(AppFixture, InitOnlyOnce) {
  // The second Init returns true but keeps the first options and class prefix.
  EXPECT_TRUE(app->Init({true, true}, u"Other", u"Other"));
  EXPECT_EQ(app->classPrefix(), u"Test");
  EXPECT_FALSE(app->options().prewarmGraphics);
}

}  // namespace
}  // namespace Corvan::Widget
