// The shared graphics device under a display: hardware and forced WARP, loss
// and release with generations, and windows and images coming back after them.
#include <windows.h>
#include <gtest/gtest.h>

#include "widget/win32/graphics_device.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/window.h"

namespace Corvan::Widget {
namespace {

class ScopedForceWarp {
 public:
  ScopedForceWarp() { SetEnvironmentVariableW(L"CORVAN_WIDGET_FORCE_WARP", L""); }
  ~ScopedForceWarp() { SetEnvironmentVariableW(L"CORVAN_WIDGET_FORCE_WARP", nullptr); }
};

TEST(GraphicsDevice, HardwareFirstAndWarpWhenForced) {
  GraphicsDevice& device = GraphicsDevice::Instance();
  ASSERT_TRUE(device.EnsureDevice()) << std::hex << device.DeviceError();
  EXPECT_FALSE(device.UsesSoftwareRasterizer());
  uint32_t generation = device.DeviceGeneration();
  {
    ScopedForceWarp warp;  // set, even empty, is enough
    device.ReleaseDevice();
    EXPECT_GT(device.DeviceGeneration(), generation);
    ASSERT_TRUE(device.EnsureDevice());
    EXPECT_TRUE(device.UsesSoftwareRasterizer());
  }
  device.ReleaseDevice();
  ASSERT_TRUE(device.EnsureDevice());
  EXPECT_FALSE(device.UsesSoftwareRasterizer());
  EXPECT_GT(device.timings().direct3d, 0);
}

TEST(GraphicsDevice, OnlyTheFirstWindowToSeeALossRecreatesTheDevice) {
  GraphicsDevice& device = GraphicsDevice::Instance();
  Window window;
  WindowOptions options;
  options.title = u"loss";
  options.clientSize = {120, 80};
  ASSERT_TRUE(window.Create(options));
  window.Show();
  window.RenderFrame();
  uint32_t generation = device.DeviceGeneration();
  EXPECT_TRUE(device.RecreateDevice(generation));
  EXPECT_EQ(device.DeviceGeneration(), generation + 1);
  EXPECT_TRUE(device.RecreateDevice(generation));  // a second window, drawn with the old one
  EXPECT_EQ(device.DeviceGeneration(), generation + 1);
  // The shown window finds its swap chain made from the old device and makes a new one.
  uint64_t frames = window.FrameCount();
  window.RenderFrame();
  EXPECT_EQ(window.FrameCount(), frames + 1);
}

TEST(GraphicsDevice, ReleaseWaitsForHiddenWindowsAndEverythingComesBack) {
  GraphicsDevice& device = GraphicsDevice::Instance();
  Window window;
  WindowOptions options;
  options.title = u"device";
  options.clientSize = {200, 100};
  ASSERT_TRUE(window.Create(options));
  window.Show();
  window.RenderFrame();
  ASSERT_GT(window.FrameCount(), 0u);
  uint32_t generation = device.DeviceGeneration();
  device.ReleaseDevice();  // a window is shown: nothing happens
  EXPECT_EQ(device.DeviceGeneration(), generation);

  std::vector<uint8_t> red = {0, 0, 255, 255};
  PixelImage image = PixelImage::Own(1, 1, red);
  auto draw = [&](Canvas& canvas) { canvas.DrawImage(image, {}, {0, 0, 4, 4}, 1, ImageQuality::Nearest); };
  ASSERT_FALSE(RenderCanvasOffscreen(4, 4, 1, Color::White(), draw).Empty());
  uint32_t imageGeneration = image.deviceGeneration;

  window.Hide();
  device.ReleaseDevice();
  EXPECT_GT(device.DeviceGeneration(), generation);
  uint64_t frames = window.FrameCount();
  window.Show();
  window.RenderFrame();
  EXPECT_GT(window.FrameCount(), frames);  // the window made its swap chain again
  PixelImage again = RenderCanvasOffscreen(4, 4, 1, Color::White(), draw);
  ASSERT_FALSE(again.Empty());
  EXPECT_GT(image.deviceGeneration, imageGeneration);  // uploaded anew
  EXPECT_EQ(again.pixels()[2], 255);
}

}  // namespace
}  // namespace Corvan::Widget
