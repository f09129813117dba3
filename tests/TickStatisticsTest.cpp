/*
 * Feeds ticks at hand-set times to TickStatistics and checks its figures against the known
 * periods.
 */
#include "desktop/TickStatistics.h"

#include <gtest/gtest.h>

namespace {

TEST(TickStatistics, GivesMeanAndSpreadOfThePeriods)
{
    using std::chrono::milliseconds;
    TickStatistics ticks;
    TickStatistics::Clock::time_point now{};
    EXPECT_EQ(ticks.Periods(), 0u);
    for (const int period : {0, 100, 110, 90, 100}) {
        now += milliseconds(period);
        ticks.Tick(now);
    }
    EXPECT_EQ(ticks.Periods(), 4u);
    EXPECT_DOUBLE_EQ(ticks.MeanMilliseconds(), 100.0);
    // Deviations of 0, 10, -10 and 0 give 200 / 3, whose root is 8.165: the divisor is one less
    // than the 4 periods.
    EXPECT_NEAR(ticks.StandardDeviationMilliseconds(), 8.165, 0.001);
    EXPECT_DOUBLE_EQ(ticks.ShortestMilliseconds(), 90.0);
    EXPECT_DOUBLE_EQ(ticks.LongestMilliseconds(), 110.0);
    EXPECT_EQ(ticks.Summary().rfind("5 ticks, period mean 100.00 ms", 0), 0u) << ticks.Summary();
}

} // namespace
