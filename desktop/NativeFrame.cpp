/*
 * Talks to the X server through Xlib, on Qt's own connection, to measure and size top-level
 * windows in unscaled pixels. The calls that take a window need its native window to exist
 * already, and answer with nothing or false otherwise. Screens and KeepsScale use Qt's data alone:
 * the list from the first lets the second foretell whether a new size would move the window to
 * another scale.
 */
#include "NativeFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display* X11Display()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

namespace native_frame {

std::optional<QMargins> Extents(const QWidget* window)
{
    Display* display = X11Display();
    // winId() would create a native window that is not there yet; the attribute is tested first so
    // that a question has no such effect.
    if (!display || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    // True only looks the name up: if no client ever interned it, no window can carry the
    // property.
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (extents == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window->winId(), extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &left, &data) != Success)
        return std::nullopt;
    std::optional<QMargins> margins;
    if (data && type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib hands out 32-bit items as an array of long, whatever the size of long. They come as
        // left, right, top, bottom, while QMargins takes left, top, right, bottom: 1, 1, 30, 2
        // becomes QMargins(1, 30, 1, 2).
        const auto* sides = reinterpret_cast<const long*>(data);
        margins = QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
    }
    if (data)
        XFree(data);
    return margins;
}

bool FixClientSize(const QWidget* window, QSize client)
{
    Display* display = X11Display();
    if (!display || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const Window id = window->winId();
    XSizeHints hints{};
    long supplied = 0;
    // The hints already set are read first, so that writing them back below keeps those this
    // function does not touch.
    XGetWMNormalHints(display, id, &hints, &supplied);
    // Asked again for what it has, the window manager would answer with a
    // configure event, and the window would be placed once more.
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    const bool sized = XGetGeometry(display, id, &root, &x, &y, &width, &height, &border, &depth) &&
                       int(width) == client.width() && int(height) == client.height();
    // Qt asks for steps of the scale, which would round the size again.
    const bool held = !(hints.flags & PResizeInc) && (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
                      hints.min_width == client.width() &&
                      hints.max_width == client.width() && hints.min_height == client.height() &&
                      hints.max_height == client.height();
    if (sized && held)
        return true;
    hints.flags = (hints.flags | PMinSize | PMaxSize) & ~PResizeInc;
    hints.min_width = hints.max_width = client.width();
    hints.min_height = hints.max_height = client.height();
    // The limits go out before the resize, so that the window manager does not hold the new size
    // to the old ones.
    XSetWMNormalHints(display, id, &hints);
    XResizeWindow(display, id, unsigned(client.width()), unsigned(client.height()));
    XFlush(display);
    return true;
}

std::optional<QPoint> ClientOrigin(const QWidget* window)
{
    Display* display = X11Display();
    if (!display || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window->winId(), DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QPoint(x, y);
}

// Qt keeps a screen's corner where the X server puts it and divides its
// size by its scale.
std::vector<ScreenPixels> Screens()
{
    std::vector<ScreenPixels> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // Only the size is multiplied: a screen at (3840, 0) of 1920 x 1080 at ratio 2 becomes
        // 3840 x 2160, still at (3840, 0).
        screens.push_back({QRect(geometry.topLeft(), (QSizeF(geometry.size()) * ratio).toSize()), ratio});
    }
    return screens;
}

bool KeepsScale(QPoint origin, QSize size, qreal ratio, const std::vector<ScreenPixels>& screens)
{
    const QPoint centre = QRect(origin, size).center();
    for (const ScreenPixels& screen : screens) {
        if (screen.rect.contains(centre))
            return screen.ratio == ratio;
    }
    // A centre on no screen names no other scale, so the present one counts as kept.
    return true;
}

} // namespace native_frame
