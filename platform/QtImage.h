#pragma once

#include "Bitmap.h"
#include "Resources.h"

#include <QImage>

// The bitmap's pixels seen as a Qt image, without a copy; valid while the
// bitmap is neither written nor destroyed.
inline QImage ImageOf(const CBitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
                  int(bitmap.Stride() * std::ptrdiff_t(sizeof(Pixel))), QImage::Format_RGB32);
}

// Icon resource `id` as a Qt image of its own; a null image when the icon
// is missing or damaged. Decoded here rather than by Qt's reader, which
// would load every image format plug-in installed to find the one for icons.
inline QImage IconImage(int id)
{
    const auto icon = resources::DecodedIcon(id);
    if (!icon)
        return {};
    return QImage(reinterpret_cast<const uchar*>(icon->pixels.data()), icon->width, icon->height,
                  int(icon->width * std::ptrdiff_t(sizeof(Pixel))), QImage::Format_ARGB32)
        .copy();
}
