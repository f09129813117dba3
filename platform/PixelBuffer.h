#pragma once

#include <cstdint>
#include <vector>

// Pixels are 32-bit 0xFFRRGGBB values, the layout of the screen's images;
// raster operations act bitwise on them, and AND and OR of such values keep
// the top byte at 0xFF.
using Pixel = std::uint32_t;

inline constexpr Pixel kBlack = 0xFF000000u;
inline constexpr Pixel kWhite = 0xFFFFFFFFu;

constexpr Pixel Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return 0xFF000000u | (Pixel(red) << 16) | (Pixel(green) << 8) | Pixel(blue);
}

// Decoded pixels; a decoded icon's carry their transparency in the top byte.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels; // row by row from the top, `width` pixels a row
};
