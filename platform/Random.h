#pragma once

#include <cstdint>

// The C runtime's pseudo-random generator (srand/rand), formula for formula,
// so that a seed gives the numbers the original program saw. There is one
// generator for the whole process, as in the C runtime.
namespace runtime_random {

inline constexpr int kMax = 0x7FFF;

void Seed(std::uint32_t seed);

// The next number, from 0 to kMax.
int Next();

} // namespace runtime_random
