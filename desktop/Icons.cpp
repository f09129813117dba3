/*
 * Turns the program's own decoded icons into Qt images and enlarges them for a screen's pixel
 * ratio.
 */
#include "Icons.h"

#include "platform/Resources.h"

#include <cmath>

QImage IconImage(int id)
{
    const auto icon = resources::DecodedIcon(id);
    if (!icon)
        return {};
    // This QImage only borrows the decoder's pixels, which go with `icon`; the copy owns its own.
    return QImage(reinterpret_cast<const uchar*>(icon->pixels.data()), icon->width, icon->height,
                  int(icon->width * std::ptrdiff_t(sizeof(Pixel))), QImage::Format_ARGB32)
        .copy();
}

QPixmap IconAtRatio(const QImage& icon, qreal ratio)
{
    // At ratio 1.5 a 32-pixel icon becomes 64, then 48.
    const int whole = int(std::ceil(ratio - 1e-9));
    QImage shown = icon.scaled(icon.size() * whole, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (ratio != whole)
        shown = shown.scaled((QSizeF(icon.size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(shown);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
