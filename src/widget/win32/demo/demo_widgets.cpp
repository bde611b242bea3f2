/*
 * Draws the demo's shapes panel: a fixed set of filled and stroked shapes at hard-coded positions,
 * each coloured from the current theme, so switching themes recolours the panel.
 */
#include "widget/win32/demo/demo_widgets.h"

namespace Corvan::Widget::Demo {

void ShapesPanel::OnRender(Canvas& canvas) {
  const Theme& t = CurrentTheme();
  canvas.FillRoundedRect({0, 0, 80, 60}, 8, t.accent);
  canvas.StrokeRoundedRect({90, 0, 80, 60}, 8, t.controlStrongStroke, 2);
  canvas.FillEllipse({220, 30}, 30, 30, t.success);
  canvas.StrokeEllipse({220, 30}, 30, 30, t.textPrimary, 3);
  // The gradient runs horizontally from x 0 to 170, the same span as the rectangle it fills.
  Gradient g;
  g.start = {0, 80};
  g.end = {170, 80};
  g.stops = {{0, t.accent}, {1, t.caution}};
  canvas.FillRectGradient({0, 75, 170, 30}, g);
  PathSpec star;
  // The star is one closed path of ten points, alternating outer tips and inner corners.
  star.MoveTo({220, 72}).LineTo({230, 100}).LineTo({258, 100}).LineTo({236, 116}).LineTo({244, 144});
  star.LineTo({220, 127}).LineTo({196, 144}).LineTo({204, 116}).LineTo({182, 100}).LineTo({210, 100}).Close();
  canvas.FillPath(star, t.critical);
  StrokeStyle dashed;
  dashed.width = 2;
  dashed.dash = DashStyle::Dashed;
  canvas.DrawLineStyled({0, 125}, {170, 125}, t.textSecondary, dashed);
  // The dotted line copies the dashed style, so it keeps the width of 2 and changes only the dash
  // and the caps.
  StrokeStyle dotted = dashed;
  dotted.dash = DashStyle::Dotted;
  dotted.cap = LineCap::Round;
  canvas.DrawLineStyled({0, 140}, {170, 140}, t.textSecondary, dotted);
}

}  // namespace Corvan::Widget::Demo
