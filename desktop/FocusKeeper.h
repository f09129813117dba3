#pragma once

#include <QObject>

class QWidget;

// Gives the keyboard to the program's windows where no window manager
// does. On an X server without one the keyboard stays with the root window
// when a window shows, and goes back to it when the window that had it
// goes: the game would take no key until a click, and a dialog left open
// under a closed question box would take none at all. The keeper gives the
// keyboard to each window as it shows, and when a dialog goes, to the
// modal window still up, else to the window the dialog belonged to. A
// window manager does the same itself; asked again, it changes nothing.
class CFocusKeeper : public QObject {
public:
    // Watches every window of the application while the keeper lives;
    // does nothing on a display other than X11's.
    explicit CFocusKeeper(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* HeirOf(const QWidget* leaving);
};
