#include "Random.h"

namespace runtime_random {
namespace {
std::uint32_t g_state = 1;
}

void Seed(std::uint32_t seed)
{
    g_state = seed;
}

int Next()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & kMax);
}

} // namespace runtime_random
