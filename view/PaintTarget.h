#pragma once

#include "platform/Bitmap.h"
#include "platform/Surface.h"

#include <QSize>

class QPainter;

// The surface a paint of the view composes its frame on: the pixels of the
// window's backing store themselves where the painter allows it, so that a
// paint copies the sky once and Qt sends those very pixels to the display;
// else a frame of its own, drawn into the painter afterwards.
class CPaintTarget {
public:
    // The surface for one paint of a view of `viewSize` through `painter`.
    CSurface& Begin(QPainter& painter, QSize viewSize);
    // Puts the frame into the painter where it was not composed there.
    void End(QPainter& painter);

private:
    bool Attach(QPainter& painter, QSize viewSize);

    CSurface m_surface;
    CBitmap m_windowPixels;
    CBitmap m_ownFrame;
    bool m_attached = false;
};
