#include "Scaling.h"

#include <algorithm>
#include <cstring>

void ScaleByWholePixels(const CBitmap& source, CBitmap& target, int scale)
{
    if (scale < 1 || source.IsEmpty() || target.IsEmpty())
        return;
    const int width = std::min(target.Width(), source.Width() * scale);
    const int height = std::min(target.Height(), source.Height() * scale);
    for (int y = 0; y < height; y += scale) {
        // A source row is widened once, into the first of its target rows,
        // and that row is copied into the others.
        const Pixel* from = source.Row(y / scale);
        Pixel* first = target.MutableRow(y);
        Pixel* to = first;
        const int whole = width / scale;
        for (int column = 0; column < whole; ++column)
            for (int copy = 0; copy < scale; ++copy)
                *to++ = from[column];
        for (int x = whole * scale; x < width; ++x)
            first[x] = from[x / scale];
        for (int copy = 1; copy < scale && y + copy < height; ++copy)
            std::memcpy(target.MutableRow(y + copy), first, std::size_t(width) * sizeof(Pixel));
    }
}
