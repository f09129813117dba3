/*
 * Maps the browser's held-button bits and two modifier booleans to MK_ flags, testing each
 * separately, so combinations carry over and unknown bits are dropped: buttons 5 with shift gives
 * MK_LBUTTON, MK_MBUTTON and MK_SHIFT.
 */
#include "KeyState.h"

#include "game/GameCodes.h"

namespace {

// MouseEvent.buttons: the browser numbers the middle button 4, the window 16.
constexpr int kPrimaryButton = 1;
constexpr int kSecondaryButton = 2;
constexpr int kAuxiliaryButton = 4;

} // namespace

std::uint32_t KeyStateFlags(int buttons, bool shift, bool control)
{
    std::uint32_t flags = 0;
    if (buttons & kPrimaryButton)
        flags |= MK_LBUTTON;
    if (buttons & kSecondaryButton)
        flags |= MK_RBUTTON;
    if (shift)
        flags |= MK_SHIFT;
    if (control)
        flags |= MK_CONTROL;
    if (buttons & kAuxiliaryButton)
        flags |= MK_MBUTTON;
    return flags;
}
