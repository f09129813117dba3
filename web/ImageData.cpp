#include "ImageData.h"

#include <cstddef>

void ToImageData(const CBitmap& frame, std::uint8_t* rgba)
{
    const int width = frame.Width();
    for (int y = 0; y < frame.Height(); ++y) {
        const Pixel* row = frame.Row(y);
        std::uint8_t* out = rgba + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const Pixel pixel = row[x];
            out[4 * x] = std::uint8_t(pixel >> 16);
            out[4 * x + 1] = std::uint8_t(pixel >> 8);
            out[4 * x + 2] = std::uint8_t(pixel);
            out[4 * x + 3] = std::uint8_t(pixel >> 24);
        }
    }
}
