#pragma once

#include <cstdint>
#include <functional>

// The calendar clock in whole seconds. The game reads it through this seam so
// that tests and the simulator can say what time it is.
namespace calendar_clock {

using Source = std::function<std::int64_t()>;

std::int64_t NowSeconds();

// The system's calendar clock, whatever source is set.
std::int64_t SystemSeconds();

// Replaces the clock; an empty source restores the system clock.
void SetSource(Source source);

} // namespace calendar_clock
