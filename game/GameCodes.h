#pragma once

#include <cstdint>

// Kind codes of a fighter: they choose its sprite set and hit box.
inline constexpr std::int32_t KIND_PLAYER = 104;
inline constexpr std::int32_t KIND_ENEMY = 105;

// Flight directions of a missile.
inline constexpr std::int32_t MOVE_UP = 102;
inline constexpr std::int32_t MOVE_DOWN = 103;

// Key-state bits of a pointer event.
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_RBUTTON = 0x0002;
inline constexpr std::uint32_t MK_SHIFT = 0x0004;
inline constexpr std::uint32_t MK_CONTROL = 0x0008;
inline constexpr std::uint32_t MK_MBUTTON = 0x0010;
