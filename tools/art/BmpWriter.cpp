/*
 * Builds Windows bitmap and icon files as byte vectors in memory and writes such vectors to disk.
 * Quantize turns an image into palette indices, the packing helpers turn indices or colours into
 * padded rows, and BmpFile puts the headers and palette in front of them. IconFile reuses the same
 * packing, info header and palette steps for each of its images, but adds a transparency mask and
 * a directory in place of the bitmap file header. Nothing is shared between calls: the Put helpers
 * only append to the vector they are given, so the order of the calls is the layout of the file.
 */
#include "BmpWriter.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace art {
namespace {

// Appends the low 16 bits, least significant byte first, as both formats require on any host;
// higher bits are dropped.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

int RowBytes(int width, int bitsPerPixel)
{
    // Rounds the row's bits up to whole 32-bit words: 25 pixels at 4 bits are 100 bits, (100 + 31)
    // / 32 = 4 words, so 16 bytes.
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// The 40-byte info header; `heightField` is twice the height inside icons.
void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int heightField, int bitsPerPixel,
                   std::uint32_t imageBytes, std::uint32_t colours)
{
    PutU32(out, 40);
    PutU32(out, std::uint32_t(width));
    PutU32(out, std::uint32_t(heightField));
    PutU16(out, 1);
    PutU16(out, std::uint32_t(bitsPerPixel));
    PutU32(out, 0); // no compression
    PutU32(out, imageBytes);
    PutU32(out, 2835); // 72 dots per inch
    PutU32(out, 2835);
    PutU32(out, colours);
    PutU32(out, 0);
}

// Writes exactly `entries` colours, since the pixel offset is computed from that count: a short
// palette is filled up with black, and a longer one is cut.
void PutPalette(std::vector<std::uint8_t>& out, const std::vector<QRgb>& palette, std::size_t entries)
{
    for (std::size_t i = 0; i < entries; ++i) {
        const QRgb colour = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        out.push_back(std::uint8_t(qBlue(colour)));
        out.push_back(std::uint8_t(qGreen(colour)));
        out.push_back(std::uint8_t(qRed(colour)));
        out.push_back(0);
    }
}

// Rows bottom-up, each padded to four bytes.
std::vector<std::uint8_t> PackIndices(const Indexed& image, int bitsPerPixel)
{
    const int stride = RowBytes(image.width, bitsPerPixel);
    std::vector<std::uint8_t> rows(std::size_t(stride) * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = rows.data() + std::size_t(image.height - 1 - y) * stride;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = image.indices[std::size_t(y) * image.width + x];
            const int bit = x * bitsPerPixel;
            // The leftmost pixel takes the highest bits. At 4 bits, x = 2 gives bit 8, so byte 1
            // shifted by 4, and x = 3 fills the low half of that byte. The index must fit in
            // `bitsPerPixel`, or its upper bits run into the pixel to the left or are lost.
            row[bit / 8] |= std::uint8_t(index << (8 - bitsPerPixel - bit % 8));
        }
    }
    return rows;
}

std::vector<std::uint8_t> PackTrueColour(const QImage& image)
{
    const int stride = RowBytes(image.width(), 24);
    std::vector<std::uint8_t> rows(std::size_t(stride) * image.height(), 0);
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* row = rows.data() + std::size_t(image.height() - 1 - y) * stride;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y);
            // Bitmaps store blue first; the padding at the end of the row keeps its initial zeros.
            row[3 * x] = std::uint8_t(qBlue(colour));
            row[3 * x + 1] = std::uint8_t(qGreen(colour));
            row[3 * x + 2] = std::uint8_t(qRed(colour));
        }
    }
    return rows;
}

std::vector<std::uint8_t> BmpFile(int width, int height, int bitsPerPixel, const std::vector<QRgb>& palette,
                                  const std::vector<std::uint8_t>& rows)
{
    const std::size_t paletteEntries = bitsPerPixel <= 8 ? (std::size_t(1) << bitsPerPixel) : 0;
    // File header, info header, then four bytes per palette entry: 14 + 40 + 16 * 4 = 118 at 4
    // bits, and 54 at 24 bits, which has no palette.
    const std::uint32_t pixelOffset = std::uint32_t(14 + 40 + paletteEntries * 4);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutU32(out, pixelOffset + std::uint32_t(rows.size()));
    PutU32(out, 0);
    PutU32(out, pixelOffset);
    PutInfoHeader(out, width, height, bitsPerPixel, std::uint32_t(rows.size()), std::uint32_t(paletteEntries));
    PutPalette(out, palette, paletteEntries);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// Squared distance with green weighted most and blue least. Alpha is ignored, and the largest
// result, 9 * 255 * 255 = 585225, fits easily in an int.
int Distance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return 3 * red * red + 4 * green * green + 2 * blue * blue;
}

} // namespace

Indexed Quantize(const QImage& image, const std::vector<QRgb>& palette, bool dither)
{
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Indexed out{image.width(), image.height(), palette, {}};
    out.indices.resize(std::size_t(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb colour = image.pixel(x, y);
            if (dither) {
                // Turns the matrix values 0 to 15 into shifts from -4 to 3, the same for all three
                // channels, so the pattern changes brightness rather than hue, except where a
                // channel is clamped.
                const int shift = (kBayer[y & 3][x & 3] - 8) / 2;
                auto clamp = [](int value) { return std::clamp(value, 0, 255); };
                colour = qRgb(clamp(qRed(colour) + shift), clamp(qGreen(colour) + shift), clamp(qBlue(colour) + shift));
            }
            int best = 0;
            int bestDistance = std::numeric_limits<int>::max();
            for (std::size_t i = 0; i < palette.size(); ++i) {
                const int distance = Distance(colour, palette[i]);
                // The strict comparison lets the earliest of equally near entries win, which keeps
                // the output repeatable. An empty palette leaves index 0.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = int(i);
                }
            }
            // Indices are bytes, so a palette may hold at most 256 colours.
            out.indices[std::size_t(y) * image.width() + x] = std::uint8_t(best);
        }
    }
    return out;
}

std::vector<std::uint8_t> IndexedBmp(const Indexed& image, int bitsPerPixel)
{
    return BmpFile(image.width, image.height, bitsPerPixel, image.palette, PackIndices(image, bitsPerPixel));
}

std::vector<std::uint8_t> TrueColourBmp(const QImage& image)
{
    return BmpFile(image.width(), image.height(), 24, {}, PackTrueColour(image));
}

std::vector<std::uint8_t> IconFile(const std::vector<IconImage>& images)
{
    std::vector<std::vector<std::uint8_t>> bodies;
    for (const IconImage& icon : images) {
        const QImage& colours = icon.colours;
        const int width = colours.width();
        const int height = colours.height();
        const bool indexed = !icon.palette.empty();
        const int bitsPerPixel = indexed ? 4 : 24;

        QImage opaque(colours.size(), QImage::Format_RGB32);
        // Transparent pixels become black because icons are classically drawn by combining the
        // colours with the background by XOR, where black leaves it unchanged.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                opaque.setPixel(x, y, qAlpha(colours.pixel(x, y)) ? colours.pixel(x, y) | 0xFF000000u : 0xFF000000u);
        std::vector<std::uint8_t> rows = indexed ? PackIndices(Quantize(opaque, icon.palette), 4) : PackTrueColour(opaque);

        // The transparency mask: one bit a pixel, set where transparent.
        const int maskStride = RowBytes(width, 1);
        std::vector<std::uint8_t> mask(std::size_t(maskStride) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (qAlpha(colours.pixel(x, y)) == 0)
                    mask[std::size_t(height - 1 - y) * maskStride + x / 8] |= std::uint8_t(0x80 >> (x % 8));

        std::vector<std::uint8_t> body;
        const std::size_t paletteEntries = indexed ? 16 : 0;
        // The doubled height counts the colour rows and the mask rows stored after them.
        PutInfoHeader(body, width, 2 * height, bitsPerPixel, std::uint32_t(rows.size() + mask.size()),
                      std::uint32_t(paletteEntries));
        PutPalette(body, icon.palette, paletteEntries);
        body.insert(body.end(), rows.begin(), rows.end());
        body.insert(body.end(), mask.begin(), mask.end());
        bodies.push_back(std::move(body));
    }

    std::vector<std::uint8_t> out;
    PutU16(out, 0);
    PutU16(out, 1); // an icon
    PutU16(out, std::uint32_t(images.size()));
    // Image data starts after the 6-byte header and one 16-byte directory entry per image. With
    // two images the first body is at 38; if it is 32 x 32 at 4 bits it takes 40 + 64 + 512 + 128
    // = 744 bytes, putting the second at 782.
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const QImage& colours = images[i].colours;
        // A side of 256 wraps to 0 in this byte, which is how the icon format writes 256.
        out.push_back(std::uint8_t(colours.width()));
        out.push_back(std::uint8_t(colours.height()));
        out.push_back(images[i].palette.empty() ? 0 : 16);
        out.push_back(0);
        PutU16(out, 1);
        PutU16(out, images[i].palette.empty() ? 24 : 4);
        PutU32(out, std::uint32_t(bodies[i].size()));
        PutU32(out, offset);
        offset += std::uint32_t(bodies[i].size());
    }
    for (const auto& body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the condition so that the file is closed even after a short write.
    // Its result counts too, since buffered data may only reach the disk here. On failure a
    // partial file can remain.
    return std::fclose(file) == 0 && written;
}

} // namespace art
