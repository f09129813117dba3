#pragma once

#include "game/Game.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// One line of JSON with the state of `game` after step `tick`.
std::string StateLine(std::uint64_t tick, const CGame& game);

// The 64-bit FNV-1a hash of a state line, which a recording keeps after
// each step so that a replay can prove it reached the same game.
std::uint64_t Digest(std::string_view stateLine);

// The digest as it is written: 16 lowercase hex digits.
std::string DigestText(std::uint64_t digest);

} // namespace script
