/*
 * Lends the decoded pixels to a QImage, then copies them, so the result owns its memory.
 */
#include "Icons.h"

#include "platform/Resources.h"

QImage IconImage(int id)
{
    const auto icon = resources::DecodedIcon(id);
    if (!icon)
        return {};
    return QImage(reinterpret_cast<const uchar*>(icon->pixels.data()), icon->width, icon->height,
                  int(icon->width * std::ptrdiff_t(sizeof(Pixel))), QImage::Format_ARGB32)
        .copy();
}
