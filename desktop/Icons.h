#pragma once

#include <QImage>
#include <QPixmap>

// Icon resource `id` as a Qt image of its own; a null image when the icon
// is missing or damaged. Decoded by the program's own decoder rather than
// by Qt's reader, which would load every image format plug-in installed to
// find the one for icons.
QImage IconImage(int id);

// `icon` for a screen of device pixel ratio `ratio`, as sharp as the game's
// frame: each icon pixel a square of whole screen pixels at a whole ratio,
// and at a fractional one squares at the next whole ratio smoothed down, so
// that no icon pixel shows twice as wide as its neighbour.
QPixmap IconAtRatio(const QImage& icon, qreal ratio);
