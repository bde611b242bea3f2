// Vector stand-ins for the few icon-font glyphs the toolkit itself draws
// (chevrons, check mark, close, more, the message and severity icons, the
// password reveal eye), for systems whose icon font lacks them: a canvas backend
// draws these when the font has no glyph for the code point.
#pragma once

#include "widget/canvas.h"

namespace Corvan::Widget {

// Whether a shape exists for `glyph`.
bool HasIconShape(char32_t glyph);
// Draws the shape for `glyph` in a square of `size` centred in `rect`, in the
// current transform; false (nothing drawn) when there is none.
bool DrawIconShape(Canvas& canvas, char32_t glyph, Rect rect, float size, Color color);

}  // namespace Corvan::Widget
