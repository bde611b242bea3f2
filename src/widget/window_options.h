// WindowOptions: how a top-level window is created. A plain record shared by
// the window layer and the application-wide window-options hook (which may move
// every new window, for example off screen in automation runs).
#pragma once

#include <cstdint>
#include <string>

#include "widget/types.h"

namespace Corvan::Widget {

enum class FrameKind : int32_t {
  System = 0,
  Own = 1,  // the window draws its own frame
};

struct WindowOptions {
  std::u16string title;
  Size clientSize = {800, 600};  // DIPs
  bool hasPosition = false;      // without it the system chooses
  Point position;                // screen pixels
  bool resizable = true;
  bool minimizeBox = true;
  bool maximizeBox = true;
  uintptr_t owner = 0;  // the owner's platform window handle, 0 for none
  bool systemBackdrop = false;
  bool showActivated = true;
  FrameKind frame = FrameKind::System;
  bool topMost = false;
  bool toolWindow = false;
  bool activatable = true;
  bool dropShadow = false;
  bool roundedCorners = false;
  bool compositionSurface = false;  // no redirection bitmap; presented by composition
  bool hasClientRect = false;       // places the client area exactly
  Rect clientRect;                  // DIPs
};

}  // namespace Corvan::Widget
