#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

class QWidget;

// A top-level window's size in the X server's own pixels, where Qt's
// scaled sizes cannot reach it: at a scale factor of 2 Qt makes every
// window an even number of pixels, while a window manager's frame may well
// add an odd number.
namespace native_frame {

// The frame the window manager put around `window`, in the X server's
// pixels; nothing where there is none, or no X server.
std::optional<QMargins> Extents(const QWidget* window);
// Makes `window` `client` pixels of the X server and asks the window
// manager to keep it so, neither larger nor smaller; false where there is
// no X server.
bool FixClientSize(const QWidget* window, QSize client);
// Where `window`'s client area starts, in the X server's pixels; nothing
// where there is no X server.
std::optional<QPoint> ClientOrigin(const QWidget* window);

// A screen as the X server lays it out: its rectangle in the server's
// pixels, and the scale Qt gives the windows on it.
struct ScreenPixels {
    QRect rect;
    qreal ratio = 1.0;
};
// Every screen of the application.
std::vector<ScreenPixels> Screens();
// Qt gives a window the scale of the screen under its centre. Whether a
// window of scale `ratio` whose client area, from `origin`, is made `size`
// pixels of the X server keeps that scale: false where its centre would
// then lie on a screen of another scale, which would ask for another size
// again.
bool KeepsScale(QPoint origin, QSize size, qreal ratio, const std::vector<ScreenPixels>& screens);

} // namespace native_frame
