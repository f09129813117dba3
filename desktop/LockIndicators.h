#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <optional>

// The keyboard's lock lights. Only X11 tells a program their state; on
// other window systems there is nothing to read.
struct LockState {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;

    friend bool operator==(const LockState&, const LockState&) = default;
};

std::optional<LockState> ReadLockState();

// Tells when the lock lights change. They are read once at the start and
// then only when the X server reports a change of them, so nothing wakes the
// program between the game's ticks to look.
class CLockLightWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit CLockLightWatcher(QObject* parent = nullptr);
    ~CLockLightWatcher() override;

    LockState State() const { return m_state; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed(LockState state);

private:
    LockState m_state;
    int m_xkbEventBase = -1; // -1 where the server says nothing of its lights
};
