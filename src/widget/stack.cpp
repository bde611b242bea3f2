/*
 * Measures visible children with unlimited space along the stack axis, then sums their lengths
 * plus one gap between each pair. Arranges them back to back at their measured lengths, each
 * stretched across the full cross size.
 */
#include "widget/stack.h"

#include <algorithm>
#include <cmath>

namespace Corvan::Widget {

Size Stack::MeasureOverride(Size available) {
  Size child = vertical_ ? Size{available.width, INFINITY} : Size{INFINITY, available.height};
  float along = 0;
  float across = 0;
  int visibleCount = 0;
  for (Widget* c : Children()) {
    if (!c->visible()) continue;
    Size d = c->Measure(child);
    along += vertical_ ? d.height : d.width;
    across = std::max(across, vertical_ ? d.width : d.height);
    ++visibleCount;
  }
  // Gaps fall only between visible children: three children 20 long with spacing 8 give 20*3 + 8*2
  // = 76.
  if (visibleCount > 1) along += float(visibleCount - 1) * spacing_;
  return vertical_ ? Size{across, along} : Size{along, across};
}

void Stack::ArrangeOverride(Size final) {
  float at = 0;
  for (Widget* c : Children()) {
    if (!c->visible()) continue;
    Size d = c->desiredSize();
    if (vertical_) {
      c->Arrange({0, at, final.width, d.height});
      at += d.height + spacing_;
    } else {
      c->Arrange({at, 0, d.width, final.height});
      at += d.width + spacing_;
    }
  }
}

}  // namespace Corvan::Widget
