/*
 * Listens to the view's signals, feeds each tick to the running statistics and prints to standard
 * error. The view owns the report as its QObject child, so the timer's summary comes out when the
 * view is destroyed.
 */
#include "Timing.h"

#include "view/ZelvoraView.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CTimingReport* CTimingReport::ForEnvironment(CZelvoraView* view)
{
    const char* timing = std::getenv("ZELVORA_TIMING");
    if (!timing)
        return nullptr;
    if (std::strcmp(timing, "1") == 0)
        return new CTimingReport(view, false);
    // Any other value, an empty one included, gives no report, just as an unset variable does.
    if (std::strcmp(timing, "first-frame") == 0)
        return new CTimingReport(view, true);
    return nullptr;
}

CTimingReport::CTimingReport(CZelvoraView* view, bool endAtFirstFrame)
    : QObject(view), m_endAtFirstFrame(endAtFirstFrame)
{
    connect(view, &CZelvoraView::ticked, this, [this] { m_ticks.Tick(TickStatistics::Clock::now()); });
    connect(view, &CZelvoraView::firstFramePainted, this, [this] {
        // Wall-clock time, unlike the steady clock used for the ticks, can be compared with a
        // start time noted by another process.
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr, "zelvora: first frame at %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()));
        if (m_endAtFirstFrame) {
            // Nothing to save or tear down: the start is all that is measured.
            std::fflush(stderr);
            // Runs no destructors, so the timer's summary is not printed in this mode.
            std::_Exit(0);
        }
    });
}

CTimingReport::~CTimingReport()
{
    std::fprintf(stderr, "zelvora: timer: %s\n", m_ticks.Summary().c_str());
}
