#pragma once

#include "PixelBuffer.h"

#include <memory>

// A bitmap of 0xFFRRGGBB pixels. A load shares the decoded resource and the
// first write gives this bitmap its own copy, so loading costs nothing until
// the bitmap is drawn into, and no load ever decodes a file again.
class CBitmap {
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Loads the bitmap resource `id`. On failure the bitmap is left empty.
    bool LoadBitmap(int id);

    // A new bitmap of the given size, every pixel `fill`.
    void Create(int width, int height, Pixel fill = kBlack);

    void DeleteObject();

    bool IsEmpty() const { return !m_pixels; }
    int Width() const { return m_pixels ? m_pixels->width : 0; }
    int Height() const { return m_pixels ? m_pixels->height : 0; }

    const Pixel* Row(int y) const { return m_pixels->pixels.data() + std::size_t(y) * std::size_t(m_pixels->width); }
    Pixel* MutableRow(int y);
    Pixel At(int x, int y) const { return Row(y)[x]; }

private:
    std::shared_ptr<const PixelBuffer> m_pixels;
    PixelBuffer* m_ownPixels = nullptr; // set once m_pixels is this bitmap's alone
};
