/*
 * Reads the three lock lights by name through the X keyboard extension, or returns nothing when Qt
 * has no X11 display.
 */
#include "LockIndicators.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

std::optional<LockState> ReadLockState()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // Static, so the names are looked up on the first successful call only.
    static const Atom names[3] = {XInternAtom(display, "Caps Lock", False), XInternAtom(display, "Num Lock", False),
                                  XInternAtom(display, "Scroll Lock", False)};
    bool lit[3] = {};
    for (int i = 0; i < 3; ++i) {
        Bool state = False;
        // A light the keyboard does not have stays reported as off.
        if (XkbGetNamedIndicator(display, names[i], nullptr, &state, nullptr, nullptr))
            lit[i] = state;
    }
    return LockState{lit[0], lit[1], lit[2]};
}
