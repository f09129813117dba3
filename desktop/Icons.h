#pragma once

#include <QImage>

// Icon resource `id` as a Qt image of its own; a null image when the icon
// is missing or damaged. Decoded by the program's own decoder rather than
// by Qt's reader, which would load every image format plug-in installed to
// find the one for icons.
QImage IconImage(int id);
