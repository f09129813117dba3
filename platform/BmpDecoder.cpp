#include "BmpDecoder.h"

#include <array>
#include <cstddef>
#include <limits>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::int64_t kMaxPixels = 64 * 1024 * 1024;

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

std::optional<PixelBuffer> DecodeBmp(std::span<const std::uint8_t> file)
{
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const std::uint32_t pixelOffset = ReadU32(file, 10);
    const std::uint32_t infoSize = ReadU32(file, 14);
    if (infoSize < kInfoHeaderSize || kFileHeaderSize + infoSize > file.size())
        return std::nullopt;

    const auto width = static_cast<std::int32_t>(ReadU32(file, 18));
    const auto signedHeight = static_cast<std::int32_t>(ReadU32(file, 22));
    const std::uint16_t bitsPerPixel = ReadU16(file, 28);
    const std::uint32_t compression = ReadU32(file, 30);
    std::uint32_t paletteSize = ReadU32(file, 46);

    const bool topDown = signedHeight < 0;
    const std::int64_t height = topDown ? -std::int64_t(signedHeight) : signedHeight;
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxPixels)
        return std::nullopt;
    const bool indexed = bitsPerPixel <= 8;
    if (!(bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32))
        return std::nullopt;
    if (!(compression == kUncompressed || (compression == kBitFields && bitsPerPixel == 32)))
        return std::nullopt;

    std::array<Pixel, 256> palette{};
    if (bitsPerPixel == 1) {
        // A monochrome bitmap draws black for its 0 bits and white for its 1
        // bits, whatever colours its file names.
        palette[0] = kBlack;
        palette[1] = kWhite;
    } else if (indexed) {
        const std::uint32_t maxColours = 1u << bitsPerPixel;
        if (paletteSize == 0 || paletteSize > maxColours)
            paletteSize = maxColours;
        const std::size_t paletteStart = kFileHeaderSize + infoSize;
        if (paletteStart + std::size_t(paletteSize) * 4 > file.size())
            return std::nullopt;
        for (std::uint32_t i = 0; i < paletteSize; ++i) {
            const std::size_t at = paletteStart + std::size_t(i) * 4;
            palette[i] = Rgb(file[at + 2], file[at + 1], file[at]);
        }
    }

    const std::size_t stride = ((std::size_t(width) * bitsPerPixel + 31) / 32) * 4;
    if (pixelOffset > file.size() || stride * std::size_t(height) > file.size() - pixelOffset)
        return std::nullopt;

    PixelBuffer buffer;
    buffer.width = width;
    buffer.height = static_cast<int>(height);
    buffer.pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < buffer.height; ++y) {
        const int storedRow = topDown ? y : buffer.height - 1 - y;
        const std::uint8_t* row = file.data() + pixelOffset + stride * std::size_t(storedRow);
        Pixel* out = buffer.pixels.data() + std::size_t(y) * std::size_t(width);
        // One loop per depth, so the depth is not asked again for every pixel.
        switch (bitsPerPixel) {
        case 1:
            for (int x = 0; x < width; ++x)
                out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                out[x] = palette[row[x]];
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                out[x] = Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        default:
            for (int x = 0; x < width; ++x)
                out[x] = Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
            break;
        }
    }
    return buffer;
}
