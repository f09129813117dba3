#pragma once

#include "platform/Bitmap.h"

#include <cstdint>

// Writes `frame`'s 0xFFRRGGBB pixels into `rgba` as a canvas's ImageData
// holds them: R, G, B, A bytes, row after row, `frame.Width()` pixels a row.
void ToImageData(const CBitmap& frame, std::uint8_t* rgba);
