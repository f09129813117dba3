#pragma once

#include "Bitmap.h"

// Writes `source` onto `target` with every pixel made a `scale` x `scale`
// square of target pixels: target pixel (x, y) takes source pixel
// (x / scale, y / scale), so edges and dither stay as sharp as they are.
// Only the target pixels whose source pixel lies inside `source` change.
void ScaleByWholePixels(const CBitmap& source, CBitmap& target, int scale);
