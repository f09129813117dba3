/*
 * Decides when the view is to be painted again because something over it went. The constructor
 * asks once whether the desktop reports uncoverings, and the answer holds for the watch's life. If
 * it does, exposes of the main window's native window pass through CExposeReports; if not, each
 * hiding window of the program is compared with the view's rectangle. Both ways end in the view's
 * OnUncovered.
 */
#include "Uncovering.h"

#include "view/ZelvoraView.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

bool CExposeReports::OnExpose(bool exposed, qint64 now)
{
    const bool wasExposed = m_exposed;
    m_exposed = exposed;
    if (!exposed)
        return false;
    if (!m_exposedOnce) {
        m_exposedOnce = true;
        return false;
    }
    if (!wasExposed) {
        m_shownAgainAt = now;
        return true;
    }
    // Shown again at 5000, an expose at 5300 is the server's and is dropped; the reset below makes
    // the next one count, even at 5400. A first one at 6001 counts too.
    const bool serversExposeOfShowing = m_shownAgainAt && now - *m_shownAgainAt <= kShowingMilliseconds;
    m_shownAgainAt.reset();
    return !serversExposeOfShowing;
}

CUncoveringWatch::CUncoveringWatch(QWidget* window, CZelvoraView* view)
    : QObject(window), m_window(window), m_view(view), m_reported(DesktopReportsUncovering())
{
    m_clock.start();
    // The window's exposes can be watched once it has its native window.
    window->installEventFilter(this);
    // Dialogs and menus come and go, so the filter sits on the application to see them hide.
    if (!m_reported)
        qApp->installEventFilter(this);
}

bool CUncoveringWatch::DesktopReportsUncovering()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    int screen = 0;
    char* host = nullptr;
    int number = 0;
    // A null name means the DISPLAY variable; only its screen number is used, so ":0.1" leads to
    // _NET_WM_CM_S1.
    if (!connection || !xcb_parse_display(nullptr, &host, &number, &screen))
        return false;
    std::free(host);
    // A compositing manager owns this selection and keeps every window's
    // pixels, so the X server exposes nothing that it uncovers.
    const std::string manager = "_NET_WM_CM_S" + std::to_string(screen);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(manager.size()), manager.c_str()),
                              nullptr),
        &std::free);
    if (!atom)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    // A failed query counts as no reports, which leaves the watch on the program's own windows.
    return owner && owner->owner == XCB_NONE;
}

bool CUncoveringWatch::CoversView(const QWidget* closing) const
{
    if (!m_view || !m_window || !m_window->isVisible() || m_window->isMinimized())
        return false;
    const QRect view(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    // Both rectangles are in global coordinates, and the closing window's includes its frame,
    // which covers the view as well.
    return closing->frameGeometry().intersects(view);
}

bool CUncoveringWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show && m_reported && !m_watchingExposes &&
        m_window->windowHandle()) {
        m_window->windowHandle()->installEventFilter(this);
        m_watchingExposes = true;
    } else if (m_window && watched == m_window->windowHandle() && event->type() == QEvent::Expose) {
        if (m_exposes.OnExpose(m_window->windowHandle()->isExposed(), m_clock.elapsed()) && m_view)
            m_view->OnUncovered();
    } else if (event->type() == QEvent::Hide && watched != m_window && watched->isWidgetType()) {
        const auto* closing = static_cast<QWidget*>(watched);
        // A dialog's child widgets get hide events too; isWindow() passes over them, so that one
        // dialog asks for one paint.
        if (closing->isWindow() && CoversView(closing))
            m_view->OnUncovered();
    }
    return QObject::eventFilter(watched, event);
}
