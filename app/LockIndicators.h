#pragma once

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
