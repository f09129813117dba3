/*
 * Reads three lock lights through XKB and turns the server's reports into a signal. The watcher's
 * constructor selects the events, takes a first reading and installs a native event filter; the
 * filter picks out light events, reads the lights afresh and signals only a real difference.
 * Without an X11 display there is no reading and the watcher stays idle.
 */
#include "LockIndicators.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/XKBlib.h>

#include <cstdint>

namespace {

Display* X11Display()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

std::optional<LockState> ReadLockState()
{
    Display* display = X11Display();
    if (!display)
        return std::nullopt;
    // Looked up once and kept, as interning an atom can take a round trip to the server.
    static const Atom names[3] = {XInternAtom(display, "Caps Lock", False), XInternAtom(display, "Num Lock", False),
                                  XInternAtom(display, "Scroll Lock", False)};
    bool lit[3] = {};
    for (int i = 0; i < 3; ++i) {
        Bool state = False;
        // A light the keyboard does not have stays false.
        if (XkbGetNamedIndicator(display, names[i], nullptr, &state, nullptr, nullptr))
            lit[i] = state;
    }
    return LockState{lit[0], lit[1], lit[2]};
}

CLockLightWatcher::CLockLightWatcher(QObject* parent) : QObject(parent)
{
    Display* display = X11Display();
    if (!display)
        return;
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &m_xkbEventBase, &errorBase, &major, &minor)) {
        m_xkbEventBase = -1;
        return;
    }
    // Only this kind of event is added to what Qt already asked of XKB.
    XkbSelectEvents(display, XkbUseCoreKbd, XkbIndicatorStateNotifyMask, XkbIndicatorStateNotifyMask);
    XFlush(display);
    // Read after the events are selected, so a change in between is still reported.
    m_state = ReadLockState().value_or(LockState{});
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CLockLightWatcher::~CLockLightWatcher()
{
    if (m_xkbEventBase >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CLockLightWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    // An XKB event carries the extension's event code, then its own kind.
    const auto* bytes = static_cast<const std::uint8_t*>(message);
    // The top bit marks an event sent by another client and is masked off: 0xD5 counts as 0x55.
    if ((bytes[0] & 0x7F) != m_xkbEventBase || bytes[1] != XkbIndicatorStateNotify)
        return false;
    const LockState state = ReadLockState().value_or(LockState{});
    if (!(state == m_state)) {
        m_state = state;
        emit changed(state);
    }
    // False lets Qt handle the event too.
    return false;
}
