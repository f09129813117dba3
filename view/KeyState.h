#pragma once

#include <Qt>

#include <cstdint>

// The key-state word of a pointer event, in the game's MK_ bits, from what
// Qt reports to be held at that moment.
std::uint32_t KeyStateFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
