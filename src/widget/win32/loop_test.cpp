// The Windows message loop: posted tasks from other threads, nested loops, quit.
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "widget/application.h"
#include "widget/win32/test_support.h"

namespace Corvan::Widget {
namespace {

TEST(Win32Loop, TasksPostedFromWorkersRunOnTheUiThreadInOrder) {
  Application& app = Application::Instance();
  std::vector<int> ran;
  std::vector<bool> onUiThread;
  std::thread worker([&] {
    for (int i = 0; i < 10; ++i) {
      app.Post([&, i] {
        ran.push_back(i);
        onUiThread.push_back(app.IsUiThread());
      });
    }
  });
  worker.join();
  EXPECT_TRUE(app.RunUntil([&] { return ran.size() == 10; }));
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(onUiThread, std::vector<bool>(10, true));
}

TEST(Win32Loop, ATaskPostedByATaskRunsInTheSameDrain) {
  Application& app = Application::Instance();
  std::vector<int> order;
  bool done = false;
  app.Post([&] {
    order.push_back(1);
    app.Post([&] {
      order.push_back(3);
      done = true;
    });
    order.push_back(2);
  });
  EXPECT_TRUE(app.RunUntil([&] { return done; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Win32Loop, NestedLoopsAndQuitEndingThemAll) {
  Application& app = Application::Instance();
  bool innerDone = false;
  bool outerReturned = false;
  app.Post([&] {
    // A nested loop inside a task, as a modal dialog runs one.
    EXPECT_TRUE(app.RunUntil([&] { return innerDone; }));
    outerReturned = true;
  });
  app.Post([&] { innerDone = true; });
  EXPECT_TRUE(app.RunUntil([&] { return outerReturned; }));

  bool innerResult = true;
  int exitCode = -1;
  app.Post([&] {
    app.Post([&] { app.Quit(7); });
    innerResult = app.RunUntil([] { return false; });  // a modal loop the quit must end
  });
  exitCode = app.Run();
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(exitCode, 7);
  Testing::ClearPendingQuit(app);
}

TEST(Win32Loop, IdleHandlersRunWhenTheQueueIsEmpty) {
  Application& app = Application::Instance();
  // Handlers stay installed for the program's life, so the count outlives the test.
  auto idle = std::make_shared<int>(0);
  app.AddIdleHandler([idle] { return ++*idle <= 3; });  // work done: look again at once
  EXPECT_TRUE(app.RunUntil([&] { return *idle >= 3; }));
}

}  // namespace
}  // namespace Corvan::Widget
