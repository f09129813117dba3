/*
 * Turns a series of time points into the mean, spread and extremes of the gaps between them,
 * without storing the gaps. The first tick only sets the starting point, so N ticks give N - 1
 * periods.
 */
#include "TickStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void TickStatistics::Tick(Clock::time_point now)
{
    if (m_started) {
        const double period = std::chrono::duration<double, std::milli>(now - m_last).count();
        ++m_periods;
        // Welford's running mean and variance.
        const double delta = period - m_mean;
        m_mean += delta / double(m_periods);
        // One factor is taken before the mean moves and one after: periods of 10 and 20 ms add 10
        // * 5 = 50, a deviation of about 7.07 ms.
        m_squares += delta * (period - m_mean);
        // The first period replaces the initial 0, which would otherwise remain the minimum.
        m_shortest = m_periods == 1 ? period : std::min(m_shortest, period);
        m_longest = std::max(m_longest, period);
    }
    m_started = true;
    m_last = now;
}

double TickStatistics::StandardDeviationMilliseconds() const
{
    return m_periods > 1 ? std::sqrt(m_squares / double(m_periods - 1)) : 0.0;
}

std::string TickStatistics::Summary() const
{
    char text[160];
    std::snprintf(text, sizeof text,
                  "%llu ticks, period mean %.2f ms, standard deviation %.2f ms, shortest %.2f ms, longest %.2f ms",
                  static_cast<unsigned long long>(m_periods + (m_started ? 1 : 0)), m_mean,
                  StandardDeviationMilliseconds(), m_shortest, m_longest);
    return text;
}
