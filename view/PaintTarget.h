#pragma once

#include "platform/Bitmap.h"
#include "platform/Surface.h"

#include <QImage>
#include <QSize>

class QPainter;

// The surface a paint of the view composes its frame on, and how the frame
// reaches the window's pixels. At a device pixel ratio of 1 the frame is
// composed in the backing store itself, so a paint copies the sky once and
// Qt sends those very pixels to the display. At a whole ratio each frame
// pixel becomes a square of screen pixels, written straight into the
// backing store. At a fractional ratio the frame is first made whole-pixel
// squares at the next whole ratio and then smoothed down to the window, so
// that no frame pixel shows twice as wide as its neighbour.
class CPaintTarget {
public:
    // The surface for one paint of a view of `viewSize` through `painter`.
    CSurface& Begin(QPainter& painter, QSize viewSize);
    // Puts the frame into the painter where it was not composed there.
    void End(QPainter& painter);

private:
    enum class Route { InWindow, WholePixels, Smoothed };
    Route ChooseRoute(QPainter& painter, QSize viewSize);

    CSurface m_surface;
    CBitmap m_ownFrame;
    // The window's pixels that the view covers, where they are written
    // straight.
    CBitmap m_windowPixels;
    Route m_route = Route::InWindow;
    int m_scale = 1;
    // The frame at the next whole ratio, for a fractional one.
    CBitmap m_squares;
};
