#pragma once

#include "Bitmap.h"
#include "Geometry.h"

#include <string_view>

// Where a surface's text comes from: the glyphs of its font, drawn by
// whoever has them. A surface with none draws no text.
class CTextPainter {
public:
    virtual ~CTextPainter() = default;

    // Draws `text` in black with its top-left corner at `topLeft` of
    // `target`, over a white box when `opaque`.
    virtual void Paint(CBitmap& target, CPoint topLeft, std::string_view text, bool opaque) const = 0;
};
