#include "ImageData.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace {

// A pixel's R, G, B, A bytes as one word in this machine's byte order: the
// loop then stores whole words, which the vectorizer turns into a shuffle
// of four pixels at a time.
constexpr std::uint32_t ImageWord(Pixel pixel)
{
    if constexpr (std::endian::native == std::endian::little)
        return (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
    else
        return (pixel << 8) | (pixel >> 24);
}

} // namespace

void ToImageData(const CBitmap& frame, std::uint8_t* rgba)
{
    const int width = frame.Width();
    for (int y = 0; y < frame.Height(); ++y) {
        const Pixel* row = frame.Row(y);
        std::uint8_t* out = rgba + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t word = ImageWord(row[x]);
            std::memcpy(out + 4 * x, &word, 4);
        }
    }
}
