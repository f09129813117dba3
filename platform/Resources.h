#pragma once

#include "PixelBuffer.h"

#include <cstddef>
#include <optional>

// The bitmaps and icons embedded in the program, by resource id.
namespace resources {

// tools/pixels writes a bitmap's width and height as the first two 32-bit
// words of a header this long, the pixels after it. The embedded files start
// on a cache line, so the pixels do too, and with them every row of the sky,
// 800 pixels wide: its copy into the window, the most of a frame's work,
// then never reads a vector that straddles two lines, which cost a cold copy
// 15 to 45 % more.
inline constexpr std::size_t kStoredPixelsHeaderBytes = 64;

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
