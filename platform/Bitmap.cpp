/*
 * Switches a bitmap between pixels that lie elsewhere and pixels of its own. m_base and m_stride
 * say where the rows are, and m_writable whether MutableRow may hand them out as they are or must
 * copy them first.
 */
#include "Bitmap.h"

#include "Resources.h"

#include <algorithm>

void CBitmap::ShowOwn(int width, int height)
{
    m_base = m_own.data();
    m_width = width;
    m_height = height;
    m_stride = width;
    m_writable = true;
}

bool CBitmap::LoadBitmap(int id)
{
    // Also clears m_writable, so the first write after a load makes the copy.
    DeleteObject();
    if (const auto stored = resources::Bitmap(id)) {
        // Written only through MutableRow, which copies them first.
        m_base = const_cast<Pixel*>(stored->pixels);
        m_width = stored->width;
        m_height = stored->height;
        m_stride = stored->width;
    }
    return !IsEmpty();
}

void CBitmap::Create(int width, int height, Pixel fill)
{
    // The assignment may move the storage, so ShowOwn has to set m_base again afterwards.
    m_own.assign(std::size_t(width) * std::size_t(height), fill);
    ShowOwn(width, height);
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
    m_own = {};
    m_writable = false;
    m_base = nullptr;
    m_width = m_height = 0;
    m_stride = 0;
}

Pixel* CBitmap::MutableRow(int y)
{
    if (!m_writable) {
        std::vector<Pixel> copy(std::size_t(m_width) * std::size_t(m_height));
        for (int row = 0; row < m_height; ++row)
            std::copy_n(Row(row), m_width, copy.data() + std::size_t(row) * std::size_t(m_width));
        // Replaced only once the copy is complete; row pointers taken earlier still show the
        // resource's pixels.
        m_own = std::move(copy);
        ShowOwn(m_width, m_height);
    }
    return m_base + y * m_stride;
}
