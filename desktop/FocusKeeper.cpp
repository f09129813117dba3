/*
 * Watches show and hide events across the application and activates windows accordingly: one that
 * shows gets the keyboard itself, and for a dialog that hides HeirOf picks the successor.
 */
#include "FocusKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

CFocusKeeper::CFocusKeeper(QObject* parent) : QObject(parent)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QCoreApplication::instance()->installEventFilter(this);
}

QWidget* CFocusKeeper::HeirOf(const QWidget* leaving)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != leaving && modal->isVisible())
        return modal;
    // The parent may be a widget deep inside a window; window() climbs to the top-level one.
    QWidget* owner = leaving->parentWidget() ? leaving->parentWidget()->window() : nullptr;
    return owner && owner->isVisible() ? owner : nullptr;
}

bool CFocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType kind = window->windowType();
        // Menus, tool tips and tool windows have other types and are left alone.
        if (window->isWindow() && (kind == Qt::Window || kind == Qt::Dialog)) {
            // Qt holds the request until the window is mapped.
            if (type == QEvent::Show)
                window->activateWindow();
            else if (QWidget* heir = HeirOf(window); heir && kind == Qt::Dialog)
                heir->activateWindow();
        }
    }
    return QObject::eventFilter(watched, event);
}
