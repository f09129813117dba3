#pragma once

#include <cstdint>

// The key-state word of a browser's pointer event, in the game's MK_ bits:
// `buttons` is the event's MouseEvent.buttons (1 primary, 2 secondary,
// 4 auxiliary), the others its modifier keys.
std::uint32_t KeyStateFlags(int buttons, bool shift, bool control);
