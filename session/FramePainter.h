#pragma once

#include "game/Game.h"
#include "platform/Surface.h"

#include <cstdint>

// The frame of one paint of the game view, on any surface and without a
// window: the sky background scrolled one more step, every live object at its
// game position, the score line while a player missile flies.
namespace frame {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;
inline constexpr int kScrollStep = 10;
inline constexpr int kScrollCycle = 700;

// Advances `scrollY` by one step and paints the 800 x 600 frame onto
// `target` at (0, 0).
void Paint(CGame& game, std::int32_t& scrollY, CSurface& target);

} // namespace frame
