/*
 * Steps a per-thread linear congruential state modulo 2^32; a draw returns its bits 16 to 30.
 */
#include "Random.h"

namespace runtime_random {
namespace {
thread_local std::uint32_t t_state = 1;
}

void Seed(std::uint32_t seed)
{
    t_state = seed;
}

int Next()
{
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & kMax);
}

} // namespace runtime_random
