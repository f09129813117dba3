#pragma once

#include "Bitmap.h"
#include "Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

// Raster operations of the bit-block transfer, by their usual codes.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;  // destination := source
inline constexpr std::uint32_t SRCAND = 0x008800C6;   // destination := source AND destination
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086; // destination := source OR destination

// Background modes for text.
inline constexpr int TRANSPARENT = 1; // only the glyphs' pixels change
inline constexpr int OPAQUE = 2;      // the text's box is filled with the background colour first

// A drawing surface: whatever bitmap is selected into it is what drawing on
// it changes. All surfaces share one pixel format, so any surface is
// compatible with any other.
class CSurface {
public:
    CSurface() = default;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // Makes this a fresh memory surface: no bitmap, default text settings.
    void CreateCompatible(const CSurface& other);

    // Returns the bitmap selected before, which may be null.
    CBitmap* SelectBitmap(CBitmap* bitmap);

    // Logical (0, 0) of this surface lands on pixel `origin` of its bitmap.
    void SetViewportOrigin(CPoint origin) { m_origin = origin; }
    CPoint ViewportOrigin() const { return m_origin; }

    // Combines a width x height block of `source` at (sourceX, sourceY) into
    // this surface at (x, y). Only the pixels whose source lies inside the
    // source bitmap and whose destination lies inside this bitmap change.
    // Returns false for an unknown raster operation.
    bool BitBlt(int x, int y, int width, int height, const CSurface& source, int sourceX, int sourceY,
                std::uint32_t rasterOp);

    int SetBkMode(int mode);
    // Draws `text` with its top-left corner at (x, y) in the default font,
    // the system font, black.
    void TextOut(int x, int y, std::string_view text);

private:
    CBitmap* m_bitmap = nullptr;
    CPoint m_origin;
    int m_backgroundMode = OPAQUE;
};

// printf-style formatting of one integer.
std::string FormatText(const char* format, int value);
