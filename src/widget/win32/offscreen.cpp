/*
 * Renders into a GPU bitmap of the shared graphics device and copies the pixels back into a
 * PixelImage. RenderCanvasOffscreen creates a device context and a target bitmap, draws on it
 * through a D2DCanvas and reads the result back. RenderOffscreen first sets the host's theme, DPI
 * and size, lays it out, paints it through RenderCanvasOffscreen and then puts back the values it
 * had. Every failure, and every zero or invalid size, returns an empty image.
 */
#include "widget/win32/offscreen.h"

#include <cmath>
#include <cstring>

#include "widget/win32/d2d_canvas.h"
#include "widget/win32/graphics_device.h"

namespace Corvan::Widget {

namespace {

using Microsoft::WRL::ComPtr;

// Copies a target bitmap into a CPU-readable one and out into an image.
PixelImage ReadBack(ID2D1DeviceContext* context, ID2D1Bitmap1* target, uint32_t width, uint32_t height, float dpi) {
  // A draw target cannot be mapped, so a second bitmap with CPU read access is made and the target
  // is copied into it.
  D2D1_BITMAP_PROPERTIES1 props = {};
  props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
  props.dpiX = props.dpiY = 96;
  props.bitmapOptions = D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW;
  ComPtr<ID2D1Bitmap1> readable;
  if (FAILED(context->CreateBitmap(D2D1::SizeU(width, height), nullptr, 0, &props, &readable)) ||
      FAILED(readable->CopyFromBitmap(nullptr, target, nullptr))) {
    return {};
  }
  D2D1_MAPPED_RECT mapped = {};
  if (FAILED(readable->Map(D2D1_MAP_OPTIONS_READ, &mapped))) return {};
  // Mapped rows can be longer than width x 4 bytes (the pitch), so each row is copied separately
  // into a tightly packed buffer. The sizes are computed in size_t so large images do not
  // overflow.
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(pixels.data() + size_t(y) * width * 4, mapped.bits + size_t(y) * mapped.pitch, size_t(width) * 4);
  }
  // The bitmap is unmapped before the image takes ownership of its own copy of the pixels.
  readable->Unmap();
  return PixelImage::Own(width, height, std::move(pixels), dpi);
}

}  // namespace

// A new device context is made for each call. The bitmap and the context stay at 96 DPI, so
// scaling is left to the D2DCanvas and is not applied twice.
PixelImage RenderCanvasOffscreen(uint32_t width, uint32_t height, float scale, Color clear,
                                 const std::function<void(Canvas&)>& paint) {
  GraphicsDevice& device = GraphicsDevice::Instance();
  if (width == 0 || height == 0 || !device.EnsureDevice()) return {};
  ComPtr<ID2D1Device> d2d = device.D2DDevice();
  ComPtr<ID2D1DeviceContext> context;
  if (!d2d || FAILED(d2d->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context))) return {};
  D2D1_BITMAP_PROPERTIES1 props = {};
  props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
  props.dpiX = props.dpiY = 96;
  props.bitmapOptions = D2D1_BITMAP_OPTIONS_TARGET;
  ComPtr<ID2D1Bitmap1> target;
  if (FAILED(context->CreateBitmap(D2D1::SizeU(width, height), nullptr, 0, &props, &target))) return {};
  context->SetTarget(target.Get());
  context->SetDpi(96, 96);
  context->BeginDraw();
  {
    D2DCanvas canvas(context.Get(), scale);
    canvas.Clear(clear);
    paint(canvas);
  }
  // If EndDraw fails, the frame is unusable and the result is an empty image.
  if (FAILED(context->EndDraw())) return {};
  // The target is detached before ReadBack copies out of it.
  context->SetTarget(nullptr);
  return ReadBack(context.Get(), target.Get(), width, height, 96 * scale);
}

PixelImage RenderOffscreen(Host& host, Size size, const Theme& theme, float scale) {
  // Written as !(x > 0) so that NaN is rejected along with zero and negative values.
  if (!(scale > 0) || !(size.width > 0) || !(size.height > 0)) return {};
  Theme savedTheme = host.theme();
  float savedDpi = host.dpi();
  Size savedSize = host.clientSize();
  host.SetTheme(theme);
  host.SetDpi(96 * scale);
  host.SetClientSize(size);
  host.Layout();
  // The 0.001 absorbs float error: 100 DIPs at 1.25 can come out as 125.00001, which would
  // otherwise round up to 126 pixels. A real fraction still rounds up, so 101 x 1.25 = 126.25
  // gives 127.
  auto width = uint32_t(std::ceil(size.width * scale - 0.001f));
  auto height = uint32_t(std::ceil(size.height * scale - 0.001f));
  PixelImage image =
      RenderCanvasOffscreen(width, height, scale, theme.windowBackground, [&](Canvas& canvas) { host.Paint(canvas); });
  // The saved values go back whether or not rendering succeeded.
  host.SetTheme(savedTheme);
  host.SetDpi(savedDpi);
  host.SetClientSize(savedSize);
  return image;
}

}  // namespace Corvan::Widget
