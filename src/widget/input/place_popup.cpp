/*
 * Works out where a popup of a given size goes beside an anchor rectangle. It flips to the
 * opposite side when the popup would overflow the monitor's work area, then clamps the result into
 * that area. The three-argument overload finds the monitor under the anchor's centre.
 */
#include "widget/input/place_popup.h"

#include <algorithm>

namespace Corvan::Widget::Input {

Point PlacePopup(Rect anchor, Size size, bool sideways, const std::optional<MonitorInfo>& monitor) {
  Point at = sideways ? Point{anchor.Right(), anchor.y} : Point{anchor.x, anchor.Bottom()};
  if (!monitor) return at;
  const Rect& work = monitor->workArea;
  if (sideways) {
    if (at.x + size.width > work.Right()) at.x = anchor.x - size.width;
  } else if (at.y + size.height > work.Bottom() && anchor.y - size.height >= work.y) {
    at.y = anchor.y - size.height;
  }
  // The std::max keeps the clamp range valid when the popup is wider than the work area; it is
  // then pinned to work.x. This also catches a sideways flip that runs off the left edge.
  at.x = std::clamp(at.x, work.x, std::max(work.x, work.Right() - size.width));
  at.y = std::clamp(at.y, work.y, std::max(work.y, work.Bottom() - size.height));
  return at;
}

Point PlacePopup(Rect anchor, Size size, bool sideways) {
  Point centre = {anchor.x + anchor.width / 2, anchor.y + anchor.height / 2};
  return PlacePopup(anchor, size, sideways, PlatformServices().MonitorAt(centre));
}

}  // namespace Corvan::Widget::Input
