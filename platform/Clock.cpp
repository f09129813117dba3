/*
 * Keeps one replaceable time source for the whole process; NowSeconds asks it, or the system clock
 * while it is empty.
 */
#include "Clock.h"

#include <ctime>
#include <utility>

namespace calendar_clock {
namespace {
Source& CurrentSource()
{
    // Built on first use, so it is ready whoever calls first.
    static Source source;
    return source;
}
} // namespace

std::int64_t NowSeconds()
{
    const Source& source = CurrentSource();
    return source ? source() : SystemSeconds();
}

std::int64_t SystemSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SetSource(Source source)
{
    CurrentSource() = std::move(source);
}

} // namespace calendar_clock
