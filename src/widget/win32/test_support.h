// Helpers of the toolkit's Windows tests.
#pragma once

#include <windows.h>

#include <cstdint>

#include "widget/application.h"

namespace Corvan::Widget::Testing {

// Client coordinates packed as mouse messages carry them (signed 16-bit).
inline LPARAM PixelParam(int x, int y) { return LPARAM(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16)); }

// Leaves the application as if no quit had happened: Run clears the quit
// request and passes the quit message on, which is then taken off the queue.
inline void ClearPendingQuit(Application& app) {
  PostQuitMessage(0);
  app.Run();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace Corvan::Widget::Testing
