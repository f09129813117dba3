#include "Surface.h"

#include "SystemFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Combines one row of `width` source pixels into the destination row.
using RowOp = void (*)(const Pixel* source, Pixel* destination, int width);

// Plain stores: rows streamed past the cache (non-temporal stores) made the
// running game's idle frame 15 % dearer (tools/measure-floor, seven rounds
// against the same build with plain stores), though nothing of the game
// reads the window's rows again but the sprites drawn over them.
void CopyRow(const Pixel* source, Pixel* destination, int width)
{
    std::memcpy(destination, source, std::size_t(width) * sizeof(Pixel));
}

// Source and destination rows never overlap (a transfer onto its own bitmap
// reads a copy), which lets the compiler vectorize without checks. On x86
// the loops also get an AVX2 version, chosen at run time where the processor
// has it, that goes eight pixels at a time; other processors know no AVX2,
// and GCC and clang reject the clone there.
#if defined(__x86_64__) || defined(__i386__)
#define ROW_LOOP [[gnu::target_clones("avx2", "default")]]
#else
#define ROW_LOOP
#endif

ROW_LOOP void AndRow(const Pixel* __restrict source, Pixel* __restrict destination, int width)
{
    for (int column = 0; column < width; ++column)
        destination[column] &= source[column];
}

ROW_LOOP void OrRow(const Pixel* __restrict source, Pixel* __restrict destination, int width)
{
    for (int column = 0; column < width; ++column)
        destination[column] |= source[column];
}

RowOp RowOpFor(std::uint32_t rasterOp)
{
    switch (rasterOp) {
    case SRCCOPY: return CopyRow;
    case SRCAND: return AndRow;
    case SRCPAINT: return OrRow;
    default: return nullptr;
    }
}

struct Block {
    int width;
    int height;
    const Pixel* source;
    std::ptrdiff_t sourceStride;
    Pixel* destination;
    std::ptrdiff_t destinationStride;
};

// Row by row, even where whole rows lie back to back: copied as one block,
// the sky's rows went into the window of the running game 28 % slower (perf,
// against the bare Qt window, which copies by rows), its sprites then found
// the rows out of the cache, and the paint benchmarks ran 16 and 53 % longer.
void Combine(const Block& block, RowOp rowOp)
{
    const Pixel* source = block.source;
    Pixel* destination = block.destination;
    for (int row = 0; row < block.height; ++row) {
        rowOp(source, destination, block.width);
        source += block.sourceStride;
        destination += block.destinationStride;
    }
}

} // namespace

void CSurface::CreateCompatible(const CSurface&)
{
    m_bitmap = nullptr;
    m_origin = {};
    m_backgroundMode = OPAQUE;
}

CBitmap* CSurface::SelectBitmap(CBitmap* bitmap)
{
    CBitmap* previous = m_bitmap;
    m_bitmap = bitmap;
    return previous;
}

bool CSurface::BitBlt(int x, int y, int width, int height, const CSurface& source, int sourceX, int sourceY,
                      std::uint32_t rasterOp)
{
    const RowOp rowOp = RowOpFor(rasterOp);
    if (!rowOp)
        return false;
    CBitmap* target = m_bitmap;
    const CBitmap* from = source.m_bitmap;
    if (!target || !from || target->IsEmpty() || from->IsEmpty())
        return true;

    // Work in the bitmaps' own pixels, with 64 bits so that no offset can wrap.
    const std::int64_t destinationX = std::int64_t(x) + m_origin.x;
    const std::int64_t destinationY = std::int64_t(y) + m_origin.y;
    const std::int64_t fromX = std::int64_t(sourceX) + source.m_origin.x;
    const std::int64_t fromY = std::int64_t(sourceY) + source.m_origin.y;

    // The offsets within the block that both ends allow.
    const std::int64_t first = std::max({std::int64_t(0), -destinationX, -fromX});
    const std::int64_t last = std::min({std::int64_t(width), target->Width() - destinationX, from->Width() - fromX});
    const std::int64_t top = std::max({std::int64_t(0), -destinationY, -fromY});
    const std::int64_t bottom =
        std::min({std::int64_t(height), target->Height() - destinationY, from->Height() - fromY});
    if (first >= last || top >= bottom)
        return true;

    const int columns = int(last - first);
    const int rows = int(bottom - top);
    const int sourceColumn = int(fromX + first);
    const int sourceRow = int(fromY + top);

    // A transfer from a bitmap onto itself reads a copy, so that rows already
    // written are never read back.
    std::vector<Pixel> sourceCopy;
    const Pixel* sourcePixels = from->Row(sourceRow) + sourceColumn;
    std::ptrdiff_t sourceStride = from->Stride();
    if (from == target) {
        sourceCopy.resize(std::size_t(columns) * std::size_t(rows));
        Combine(Block{columns, rows, sourcePixels, sourceStride, sourceCopy.data(), columns}, CopyRow);
        sourcePixels = sourceCopy.data();
        sourceStride = columns;
    }

    const Block block{columns,
                      rows,
                      sourcePixels,
                      sourceStride,
                      target->MutableRow(int(destinationY + top)) + (destinationX + first),
                      target->Stride()};
    Combine(block, rowOp);
    return true;
}

int CSurface::SetBkMode(int mode)
{
    const int previous = m_backgroundMode;
    m_backgroundMode = mode;
    return previous;
}

void CSurface::TextOut(int x, int y, std::string_view text)
{
    if (!m_bitmap || m_bitmap->IsEmpty() || text.empty())
        return;
    CSystemFont::Default().Draw(*m_bitmap, CPoint{x + m_origin.x, y + m_origin.y}, text, m_backgroundMode == OPAQUE);
}

std::string FormatText(const char* format, int value)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, format, value);
    return length < 0 ? std::string() : std::string(text, std::min<std::size_t>(std::size_t(length), sizeof text - 1));
}
