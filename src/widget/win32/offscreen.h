// Off-screen rendering of a host's widget tree into a PixelImage, for the
// automation screenshots of windows and dialogs and for pixel tests.
//
// The host is laid out and painted at `size` (DIPs) with `theme` and
// `scale` (dpi / 96) onto a bitmap of the shared Direct2D device, exactly as a
// window frame would be; afterwards its own size, theme and DPI are restored.
// The image has ceil(size x scale) pixels, premultiplied BGRA, at 96 x scale
// DPI; it is empty when no graphics device can be made. UI thread only.
#pragma once

#include <functional>

#include "widget/canvas.h"
#include "widget/host.h"

namespace Corvan::Widget {

PixelImage RenderOffscreen(Host& host, Size size, const Theme& theme, float scale);

// Paints with `paint` onto a cleared bitmap of `pixelWidth` x `pixelHeight`
// through a D2DCanvas at `scale`; for pixel tests of the canvas itself.
PixelImage RenderCanvasOffscreen(uint32_t pixelWidth, uint32_t pixelHeight, float scale, Color clear,
                                 const std::function<void(Canvas&)>& paint);

}  // namespace Corvan::Widget
