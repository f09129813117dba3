#include "Bitmap.h"

#include "Resources.h"

void CBitmap::Show(const PixelBuffer& buffer)
{
    // Written only through MutableRow, once the buffer is this bitmap's own.
    m_base = const_cast<Pixel*>(buffer.pixels.data());
    m_width = buffer.width;
    m_height = buffer.height;
    m_stride = buffer.width;
}

bool CBitmap::LoadBitmap(int id)
{
    DeleteObject();
    m_pixels = resources::DecodedBitmap(id);
    if (m_pixels)
        Show(*m_pixels);
    return !IsEmpty();
}

void CBitmap::Create(int width, int height, Pixel fill)
{
    auto pixels = std::make_shared<PixelBuffer>();
    pixels->width = width;
    pixels->height = height;
    pixels->pixels.assign(std::size_t(width) * std::size_t(height), fill);
    Show(*pixels);
    m_pixels = std::move(pixels);
    m_writable = true;
}

void CBitmap::Attach(Pixel* pixels, int width, int height, std::ptrdiff_t stride)
{
    DeleteObject();
    m_base = pixels;
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_writable = true;
}

void CBitmap::DeleteObject()
{
    m_pixels.reset();
    m_writable = false;
    m_base = nullptr;
    m_width = m_height = 0;
    m_stride = 0;
}

Pixel* CBitmap::MutableRow(int y)
{
    if (!m_writable) {
        auto copy = std::make_shared<PixelBuffer>(*m_pixels);
        Show(*copy);
        m_pixels = std::move(copy);
        m_writable = true;
    }
    return m_base + y * m_stride;
}
