#pragma once

#include "PixelBuffer.h"

#include <optional>

// The bitmaps and icons embedded in the program, by resource id.
namespace resources {

// A bitmap's pixels as the build decoded them into the program, read where
// they lie: row by row from the top, `width` pixels a row, for the life of
// the process.
struct StoredBitmap {
    const Pixel* pixels;
    int width;
    int height;
};

// Bitmap resource `id`; nothing when there is no such resource.
std::optional<StoredBitmap> Bitmap(int id);

// The first image of icon resource `id`, in 0xAARRGGBB pixels; nothing when
// there is no such resource or it cannot be decoded. Icons are small and
// read once, so nothing is kept.
std::optional<PixelBuffer> DecodedIcon(int id);

} // namespace resources
