#pragma once

#include "game/Game.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// One line of JSON with the state of `game` after step `tick`.
std::string StateLine(std::uint64_t tick, const CGame& game);
// The same line, written over `line`, whose memory is kept for the next.
void WriteStateLine(std::uint64_t tick, const CGame& game, std::string& line);

// The 64-bit FNV-1a hash of a state line, which a recording keeps after
// each step so that a replay can prove it reached the same game.
std::uint64_t Digest(std::string_view stateLine);
// The digest of the state line of `game` after step `tick`, taken without
// writing the line out.
std::uint64_t StateDigest(std::uint64_t tick, const CGame& game);

// The digest as it is written: 16 lowercase hex digits.
std::string DigestText(std::uint64_t digest);

} // namespace script
