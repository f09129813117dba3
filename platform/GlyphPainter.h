#pragma once

#include "Bitmap.h"
#include "Geometry.h"

#include <string_view>

// Text rendering through Qt's font engine. It needs the GUI application
// object (any platform plugin, offscreen included); without one no text is
// drawn.
namespace glyphs {

// Draws `text` in black with its top-left corner at `topLeft` of `target`,
// over a white box when `opaque`.
void Paint(CBitmap& target, CPoint topLeft, std::string_view text, bool opaque);

} // namespace glyphs
