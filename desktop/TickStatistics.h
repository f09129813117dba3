#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// How evenly the game timer ticks: the mean and spread of the time between
// ticks, kept as running sums so that a game of any length costs nothing
// more.
class TickStatistics {
public:
    using Clock = std::chrono::steady_clock;

    void Tick(Clock::time_point now);

    std::uint64_t Periods() const { return m_periods; }
    double MeanMilliseconds() const { return m_mean; }
    double StandardDeviationMilliseconds() const;
    double ShortestMilliseconds() const { return m_shortest; }
    double LongestMilliseconds() const { return m_longest; }

    // "N ticks, period mean M ms, standard deviation S ms, shortest A ms, longest B ms"
    std::string Summary() const;

private:
    bool m_started = false;
    Clock::time_point m_last;
    std::uint64_t m_periods = 0;
    double m_mean = 0;
    double m_squares = 0; // sum of squared differences from the mean
    double m_shortest = 0;
    double m_longest = 0;
};
