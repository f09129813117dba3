#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <optional>

class CZelvoraView;
class QWidget;

// Which of a window's exposes are uncoverings to paint for. The first shows
// the window, which paints anyway. A window shown again (restored from
// minimized) is exposed twice: by Qt as the X server maps it, and by the X
// server once the window is in view, which comes a step or two later
// whenever the server is held a moment meanwhile (a screenshot taken as the
// window comes back, a busy desktop). The two are one uncovering.
class CExposeReports {
public:
    static constexpr qint64 kShowingMilliseconds = 1000;

    // An expose after which the window is `exposed` or not, at `now`
    // milliseconds of a steady clock: whether it uncovered the window.
    bool OnExpose(bool exposed, qint64 now);

private:
    bool m_exposedOnce = false;
    bool m_exposed = false;
    // When the window was last shown again, until the X server's own
    // expose of that showing.
    std::optional<qint64> m_shownAgainAt;
};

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
    CExposeReports m_exposes;
    QElapsedTimer m_clock;
};
