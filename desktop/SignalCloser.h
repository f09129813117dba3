#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends the game on SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the
// terminal, a logout) the way File > Exit does, so the profile is saved and
// the program ends normally. The handler only writes the signal to a pipe;
// the main loop reads it and calls `close`. A main loop that has not come to
// it within kSecondsToAct is stuck in something that does not return, and
// the signal then takes its usual course and ends the program.
class CSignalCloser : public QObject {
    Q_OBJECT

public:
    static constexpr unsigned kSecondsToAct = 3;

    explicit CSignalCloser(std::function<void()> close);
    ~CSignalCloser() override;

private:
    void OnSignal();

    std::function<void()> m_close;
    QSocketNotifier* m_notifier = nullptr;
};
