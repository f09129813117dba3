#pragma once

#include <QObject>
#include <QPointer>

class CZelvoraView;
class QWidget;

// Paints the view once more whenever something that covered it goes, as
// the original's window was painted: when the desktop reports the window
// uncovered (another window or one of the program's dialogs closed over
// it, or it came back from minimized), or, on desktops that keep the
// window's pixels and report nothing (a Wayland compositor, an X server
// with a compositing manager), when one of the program's own windows that
// overlapped the view closes: a dialog, a message box, a menu.
class CUncoveringWatch : public QObject {
public:
    // Watches `window`, the main window, for the paints of `view`.
    CUncoveringWatch(QWidget* window, CZelvoraView* view);

    // Whether this desktop tells a window when part of it is uncovered.
    static bool DesktopReportsUncovering();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CoversView(const QWidget* closing) const;

    QPointer<QWidget> m_window;
    QPointer<CZelvoraView> m_view;
    bool m_reported;
    bool m_watchingExposes = false;
    bool m_exposedOnce = false;
};
