#pragma once

// Numeric ids of the embedded resources. A bitmap's file in res/bitmaps/
// starts with its id; the build embeds it as "bitmap/<id>".
inline constexpr int IDR_MAINFRAME = 128;

inline constexpr int IDB_FIGHTER = 132;
inline constexpr int IDB_FIGHTER_CUTOUT = 133;
inline constexpr int IDB_FIGHTER_FOOTPRINT = 134;
inline constexpr int IDB_MISSILE = 135;
inline constexpr int IDB_MISSILE_FOOTPRINT = 136;
inline constexpr int IDB_MISSILE_CUTOUT = 137;
inline constexpr int IDB_ENEMY = 138;
inline constexpr int IDB_ENEMY_CUTOUT = 139;
inline constexpr int IDB_ENEMY_FOOTPRINT = 140;
inline constexpr int IDB_BACKGROUND = 143;
// The one-bit glyphs of the surfaces' default font (platform/SystemFont.h).
inline constexpr int IDB_SYSTEM_FONT = 144;
