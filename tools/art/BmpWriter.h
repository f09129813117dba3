#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <string>
#include <vector>

// Writers for the uncompressed bitmap and icon files of the resource set.
namespace art {

// An image as palette indices, row by row from the top.
struct Indexed {
    int width = 0;
    int height = 0;
    std::vector<QRgb> palette;
    std::vector<std::uint8_t> indices;
};

// The nearest palette entry for every pixel of `image`; where `dither` is
// set, an ordered dither spreads the error so that gradients do not band.
Indexed Quantize(const QImage& image, const std::vector<QRgb>& palette, bool dither = false);

// A bitmap file of 1, 4 or 8 bits per pixel from an indexed image.
std::vector<std::uint8_t> IndexedBmp(const Indexed& image, int bitsPerPixel);
// A 24-bit bitmap file.
std::vector<std::uint8_t> TrueColourBmp(const QImage& image);

// One image of an icon: its colours and, where `opaque` is false for a
// pixel, transparency.
struct IconImage {
    QImage colours;          // 32-bit, alpha 0 where transparent
    std::vector<QRgb> palette; // empty for a 24-bit image, else 16 colours
};
std::vector<std::uint8_t> IconFile(const std::vector<IconImage>& images);

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace art
