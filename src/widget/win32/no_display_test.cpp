// Without an X display (Wine) or a desktop, no graphics device or window can be
// made: that must be a clean failure the application can report.
#include <windows.h>
#include <gtest/gtest.h>

#include "widget/win32/graphics_device.h"
#include "widget/win32/window.h"

namespace Corvan::Widget {
namespace {

TEST(NoDisplay, DeviceAndWindowCreationFailCleanly) {
  if (GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) != 0) GTEST_SKIP() << "a display is present";
  GraphicsDevice& device = GraphicsDevice::Instance();
  EXPECT_FALSE(device.EnsureDevice());
  EXPECT_TRUE(FAILED(device.DeviceError()));
  EXPECT_TRUE(device.EnsureFactories());  // text still works
  Window window;
  WindowOptions options;
  options.title = u"no display";
  EXPECT_FALSE(window.Create(options));
}

}  // namespace
}  // namespace Corvan::Widget
