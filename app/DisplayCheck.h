#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// Whether the game's window can be shown, and why not, in the program's own
// words: Qt would end the start with a core dump.

// Connecting to an X server takes milliseconds, which the start spends only
// once Qt has failed to.
enum class X11Check { Skip, Connect };

// Why no window can be shown, or nothing when one can (or, without the X11
// check, when only an X server can tell).
QString MissingDisplay(X11Check x11Check);

// Tells on standard error why the window cannot be shown.
void ExplainMissingDisplay(const QString& reason);

// While Qt connects to the display, what it says is held back: if it gives
// up for want of a display, the program says why and ends with status 1;
// otherwise the held messages go out as Qt would have written them.
class DisplayFailureMessage {
public:
    DisplayFailureMessage();
    DisplayFailureMessage(const DisplayFailureMessage&) = delete;
    DisplayFailureMessage& operator=(const DisplayFailureMessage&) = delete;
    ~DisplayFailureMessage();

    // Qt is connected: its messages go out again, the held ones first.
    static void Release();

private:
    struct Held {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };

    static void HoldOrExplain(QtMsgType type, const QMessageLogContext& context, const QString& text);

    static inline QtMessageHandler s_qtHandler = nullptr;
    static inline std::vector<Held> s_held;
};
