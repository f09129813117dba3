#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends the game on SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the
// terminal, a logout) the way File > Exit does, so the profile is saved and
// the program ends normally. The handler only writes the signal to a pipe;
// the main loop reads it and calls `close`.
class CSignalCloser : public QObject {
    Q_OBJECT

public:
    explicit CSignalCloser(std::function<void()> close);
    ~CSignalCloser() override;

private:
    void OnSignal();

    std::function<void()> m_close;
    QSocketNotifier* m_notifier = nullptr;
};
