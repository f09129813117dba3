#pragma once

#include "platform/Bitmap.h"

#include <QImage>

// The bitmap's pixels seen as a Qt image, without a copy; valid while the
// bitmap is neither written nor destroyed.
inline QImage ImageOf(const CBitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
                  int(bitmap.Stride() * std::ptrdiff_t(sizeof(Pixel))), QImage::Format_RGB32);
}
