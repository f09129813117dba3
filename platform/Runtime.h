#pragma once

#include "Trace.h"

#include <cstdint>
#include <functional>

// What a game takes from the C runtime and the debugger besides the random
// generator: the calendar clock, in whole seconds, and the trace. Whoever
// runs a game gives it one of its own, so that two games in one process (a
// recording and a replay, two tests) never read each other's clock or write
// into each other's trace.
class CRuntime {
public:
    using Clock = std::function<std::int64_t()>;

    // The system's calendar clock and no trace.
    CRuntime() = default;
    CRuntime(Clock clock, trace::Sink trace) : m_clock(std::move(clock)), m_trace(std::move(trace)) {}

    // The calendar time: the clock's, or the system's when it has none.
    std::int64_t Time() const { return m_clock ? m_clock() : SystemTime(); }
    const trace::Sink& Trace() const { return m_trace; }

    static std::int64_t SystemTime();
    // The runtime of objects made outside any game: the system's clock, no
    // trace. It holds no state, so nothing can change it.
    static const CRuntime& Plain();

private:
    Clock m_clock;
    trace::Sink m_trace;
};
