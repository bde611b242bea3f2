/*
 * Answers clipboard and monitor queries from the fake's public fields. The clipboard obeys
 * clipboardFails and counts successful writes; a monitor lookup prefers a monitor that contains
 * the point, then the nearest by squared distance to its bounds.
 */
#include "widget/testing/fake_platform_services.h"

#include <algorithm>
#include <cmath>

namespace Corvan::Widget::Testing {

namespace {

// Squared distance from `p` to the nearest point of `r` (0 inside).
float DistanceSquared(const Rect& r, Point p) {
  // Each max takes the gap on the side where p lies outside, or 0 within the span: r.x 0 to 100
  // and p.x 130 give dx 30.
  float dx = std::max({r.x - p.x, 0.0f, p.x - r.Right()});
  float dy = std::max({r.y - p.y, 0.0f, p.y - r.Bottom()});
  return dx * dx + dy * dy;
}

}  // namespace

std::optional<std::u16string> FakePlatformServices::ClipboardText() {
  if (clipboardFails) return std::nullopt;
  return clipboard;
}

bool FakePlatformServices::SetClipboardText(std::u16string_view text) {
  if (clipboardFails) return false;
  clipboard = std::u16string(text);
  ++clipboardWrites;
  return true;
}

std::optional<MonitorInfo> FakePlatformServices::MonitorAt(Point screen) {
  if (monitors.empty()) return std::nullopt;
  for (const MonitorInfo& m : monitors) {
    if (m.bounds.Contains(screen)) return m;
  }
  // min_element keeps the first of equally near monitors, so ties go to the earlier entry.
  return *std::min_element(monitors.begin(), monitors.end(), [&](const MonitorInfo& a, const MonitorInfo& b) {
    return DistanceSquared(a.bounds, screen) < DistanceSquared(b.bounds, screen);
  });
}

std::optional<MonitorInfo> FakePlatformServices::PrimaryMonitor() {
  if (monitors.empty()) return std::nullopt;
  return monitors.front();
}

}  // namespace Corvan::Widget::Testing
