/*
 * Turns the bytes of a bitmap or icon file into rows of 32-bit pixels. DecodeBmp and DecodeIcon
 * check their own file headers, then pass the rest to DecodeDib with a Dib that says how the two
 * forms differ. DecodeDib also reports where the pixel rows end, which is where DecodeIcon finds
 * the mask. Sizes and offsets taken from the file are checked against the bytes at hand before
 * anything is read through them.
 */
#include "BmpDecoder.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::int64_t kMaxPixels = 64 * 1024 * 1024;
constexpr std::size_t kIconDirectorySize = 6;
constexpr std::size_t kIconEntrySize = 16;

// Lowest byte first: the bytes 54, 0, 0, 0 give 54. The caller must have checked that four bytes
// lie at `at`.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// Rounds up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, so 9 bytes become 12.
std::size_t RowBytes(std::int64_t width, int bitsPerPixel)
{
    return ((std::size_t(width) * std::size_t(bitsPerPixel) + 31) / 32) * 4;
}

// What a bitmap file and an icon's image both hold: an info header, a
// palette for the indexed depths, then rows padded to four bytes.
struct Dib {
    std::span<const std::uint8_t> bytes; // from the info header to the end
    std::size_t pixelOffset;             // counted from `bytes`' start, or 0: right after the palette
    bool doubleHeight;                   // an icon's header counts its mask's rows too
    bool monochromeAsBlackAndWhite;      // a bitmap file's 1-bit pictures ignore their palette
};

// The picture's pixels, or nothing; `pixelsEnd` is set to where its rows end in `dib.bytes`.
std::optional<PixelBuffer> DecodeDib(const Dib& dib, std::size_t* pixelsEnd)
{
    const std::span<const std::uint8_t> bytes = dib.bytes;
    // The header fields read below end at byte 36, so this one check covers them all.
    if (bytes.size() < kInfoHeaderSize)
        return std::nullopt;
    const std::uint32_t infoSize = ReadU32(bytes, 0);
    if (infoSize < kInfoHeaderSize || infoSize > bytes.size())
        return std::nullopt;

    const auto width = static_cast<std::int32_t>(ReadU32(bytes, 4));
    const auto signedHeight = static_cast<std::int32_t>(ReadU32(bytes, 8));
    const std::uint16_t bitsPerPixel = ReadU16(bytes, 14);
    const std::uint32_t compression = ReadU32(bytes, 16);
    std::uint32_t paletteSize = ReadU32(bytes, 32);

    const bool topDown = signedHeight < 0;
    // Widened before negating, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    std::int64_t height = topDown ? -std::int64_t(signedHeight) : signedHeight;
    if (dib.doubleHeight) {
        if (topDown || height % 2 != 0)
            return std::nullopt;
        // A stored height of 64 means 32 picture rows and 32 mask rows.
        height /= 2;
    }
    // Tested before the buffer is allocated, so a damaged header cannot ask for an enormous one.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxPixels)
        return std::nullopt;
    const bool indexed = bitsPerPixel <= 8;
    if (!(bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32))
        return std::nullopt;
    if (!(compression == kUncompressed || (compression == kBitFields && bitsPerPixel == 32)))
        return std::nullopt;

    // 256 entries cover the largest index an 8-bit pixel can hold, so the lookups below need no
    // range check.
    std::array<Pixel, 256> palette{};
    std::size_t paletteEnd = infoSize;
    if (bitsPerPixel == 1 && dib.monochromeAsBlackAndWhite) {
        // A monochrome bitmap draws black for its 0 bits and white for its 1
        // bits, whatever colours its file names.
        palette[0] = kBlack;
        palette[1] = kWhite;
    } else if (indexed) {
        const std::uint32_t maxColours = 1u << bitsPerPixel;
        // Zero stands for the full table, 16 colours at 4 bits; a larger count is cut to that,
        // which keeps the loop within the array.
        if (paletteSize == 0 || paletteSize > maxColours)
            paletteSize = maxColours;
        if (std::size_t(infoSize) + std::size_t(paletteSize) * 4 > bytes.size())
            return std::nullopt;
        for (std::uint32_t i = 0; i < paletteSize; ++i) {
            const std::size_t at = infoSize + std::size_t(i) * 4;
            // Entries are stored as blue, green, red and a byte that is not used.
            palette[i] = Rgb(bytes[at + 2], bytes[at + 1], bytes[at]);
        }
        paletteEnd += std::size_t(paletteSize) * 4;
    }

    const std::size_t pixelOffset = dib.pixelOffset != 0 ? dib.pixelOffset : paletteEnd;
    const std::size_t stride = RowBytes(width, bitsPerPixel);
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (pixelOffset > bytes.size() || stride * std::size_t(height) > bytes.size() - pixelOffset)
        return std::nullopt;
    *pixelsEnd = pixelOffset + stride * std::size_t(height);

    PixelBuffer buffer;
    buffer.width = width;
    buffer.height = static_cast<int>(height);
    buffer.pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < buffer.height; ++y) {
        // Output runs from the top: in a bottom-up picture of 3 rows, y = 0 reads stored row 2.
        const int storedRow = topDown ? y : buffer.height - 1 - y;
        const std::uint8_t* row = bytes.data() + pixelOffset + stride * std::size_t(storedRow);
        Pixel* out = buffer.pixels.data() + std::size_t(y) * std::size_t(width);
        // One loop per depth, so the depth is not asked again for every pixel.
        switch (bitsPerPixel) {
        // The leftmost pixel is the highest bit: x = 10 takes byte 1 shifted right by 5.
        case 1:
            for (int x = 0; x < width; ++x)
                out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        // Even pixels sit in the high half of the byte, odd ones in the low half.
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
            // The fourth byte is skipped; Rgb sets the top byte to 0xFF.
            for (int x = 0; x < width; ++x)
                out[x] = Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
            break;
        }
    }
    return buffer;
}

} // namespace

std::optional<PixelBuffer> DecodeBmp(std::span<const std::uint8_t> file)
{
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const std::uint32_t pixelOffset = ReadU32(file, 10);
    // Leaves at least 40 once the file header is taken off, so DecodeDib never gets the 0 that
    // means "right after the palette".
    if (pixelOffset < kFileHeaderSize + kInfoHeaderSize)
        return std::nullopt;
    std::size_t pixelsEnd = 0;
    return DecodeDib({file.subspan(kFileHeaderSize), pixelOffset - kFileHeaderSize, false, true}, &pixelsEnd);
}

std::optional<PixelBuffer> DecodeIcon(std::span<const std::uint8_t> file)
{
    constexpr std::uint16_t kIconType = 1;
    // The size comes first in the chain, so the reads after it stay inside the file.
    if (file.size() < kIconDirectorySize + kIconEntrySize || ReadU16(file, 0) != 0 ||
        ReadU16(file, 2) != kIconType || ReadU16(file, 4) == 0)
        return std::nullopt;
    // Length and offset come from the first directory entry; later entries are not looked at.
    const std::uint32_t imageSize = ReadU32(file, kIconDirectorySize + 8);
    const std::uint32_t imageOffset = ReadU32(file, kIconDirectorySize + 12);
    if (imageOffset > file.size() || imageSize > file.size() - imageOffset)
        return std::nullopt;
    const std::span<const std::uint8_t> image = file.subspan(imageOffset, imageSize);

    std::size_t maskStart = 0;
    auto icon = DecodeDib({image, 0, true, false}, &maskStart);
    if (!icon)
        return std::nullopt;
    // The mask: one bit a pixel, bottom-up like the image, set where the
    // icon shows what lies behind it.
    const std::size_t maskStride = RowBytes(icon->width, 1);
    // DecodeDib has already placed maskStart within the image, so the subtraction cannot wrap.
    if (maskStride * std::size_t(icon->height) > image.size() - maskStart)
        return std::nullopt;
    for (int y = 0; y < icon->height; ++y) {
        const std::uint8_t* row = image.data() + maskStart + maskStride * std::size_t(icon->height - 1 - y);
        Pixel* out = icon->pixels.data() + std::size_t(y) * std::size_t(icon->width);
        for (int x = 0; x < icon->width; ++x) {
            if ((row[x >> 3] >> (7 - (x & 7))) & 1)
                out[x] = 0;
        }
    }
    return icon;
}
