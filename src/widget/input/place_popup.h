// PlacePopup: where a popup of a given size goes next to its anchor, kept on the
// work area of the anchor's monitor. Everything in screen pixels.
#pragma once

#include <optional>

#include "widget/platform_services.h"
#include "widget/types.h"

namespace Corvan::Widget::Input {

// Below the anchor (left edges aligned), or above it when there is no room below
// and room above; sideways (submenus): right of the anchor (tops aligned), or left
// of it when there is no room on the right. The result is then limited to the
// work area. Without monitor information: below at (left, bottom), sideways at
// (right, top), unlimited.
Point PlacePopup(Rect anchor, Size size, bool sideways, const std::optional<MonitorInfo>& monitor);
// As above, on the monitor that holds the anchor's centre (PlatformServices).
Point PlacePopup(Rect anchor, Size size, bool sideways);

}  // namespace Corvan::Widget::Input
