#pragma once

#include <cstdint>

// The C runtime's pseudo-random generator (srand/rand), formula for formula,
// so that a seed gives the numbers the original program saw. As in the
// multithreaded C runtime, each thread has a generator of its own. A game
// seeds it from its clock at the start of every step, before its first
// draw, so no draw of one step depends on what ran before it: two games in
// one thread, stepped in turn, each see their own numbers.
namespace runtime_random {

inline constexpr int kMax = 0x7FFF;

void Seed(std::uint32_t seed);

// The next number, from 0 to kMax.
int Next();

} // namespace runtime_random
