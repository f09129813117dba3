#include "Bitmap.h"

#include "Resources.h"

bool CBitmap::LoadBitmap(int id)
{
    DeleteObject();
    m_pixels = resources::DecodedBitmap(id);
    return !IsEmpty();
}

void CBitmap::Create(int width, int height, Pixel fill)
{
    auto pixels = std::make_shared<PixelBuffer>();
    pixels->width = width;
    pixels->height = height;
    pixels->pixels.assign(std::size_t(width) * std::size_t(height), fill);
    m_ownPixels = pixels.get();
    m_pixels = std::move(pixels);
}

void CBitmap::DeleteObject()
{
    m_pixels.reset();
    m_ownPixels = nullptr;
}

Pixel* CBitmap::MutableRow(int y)
{
    if (!m_ownPixels) {
        auto copy = std::make_shared<PixelBuffer>(*m_pixels);
        m_ownPixels = copy.get();
        m_pixels = std::move(copy);
    }
    return m_ownPixels->pixels.data() + std::size_t(y) * std::size_t(m_ownPixels->width);
}
