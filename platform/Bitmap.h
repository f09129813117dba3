#pragma once

#include "PixelBuffer.h"

#include <cstddef>
#include <vector>

// A bitmap of 0xFFRRGGBB pixels. A load reads the resource's pixels where
// they lie in the program and the first write gives this bitmap its own
// copy, so loading costs nothing until the bitmap is drawn into. A bitmap
// can also stand for pixels that something else owns, such as the image a
// window is painted from, so that a frame is drawn where it is shown.
class CBitmap {
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Loads the bitmap resource `id`. On failure the bitmap is left empty.
    bool LoadBitmap(int id);

    // A new bitmap of the given size, every pixel `fill`.
    void Create(int width, int height, Pixel fill = kBlack);

    // Stands for `width` x `height` pixels at `pixels`, rows `stride` pixels
    // apart, which stay the owner's and must outlive this use of them.
    void Attach(Pixel* pixels, int width, int height, std::ptrdiff_t stride);

    void DeleteObject();

    bool IsEmpty() const { return !m_base; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Pixels from one row to the next.
    std::ptrdiff_t Stride() const { return m_stride; }

    const Pixel* Row(int y) const { return m_base + y * m_stride; }
    Pixel* MutableRow(int y);
    Pixel At(int x, int y) const { return Row(y)[x]; }

private:
    // Shows m_own, `width` pixels a row.
    void ShowOwn(int width, int height);

    std::vector<Pixel> m_own;
    bool m_writable = false; // the pixels are this bitmap's alone, or attached
    Pixel* m_base = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::ptrdiff_t m_stride = 0;
};
