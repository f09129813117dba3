#include "Timing.h"

#include "view/ZelvoraView.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CTimingReport* CTimingReport::ForEnvironment(CZelvoraView* view)
{
    const char* timing = std::getenv("ZELVORA_TIMING");
    if (!timing || std::strcmp(timing, "1") != 0)
        return nullptr;
    return new CTimingReport(view);
}

CTimingReport::CTimingReport(CZelvoraView* view) : QObject(view)
{
    connect(view, &CZelvoraView::ticked, this, [this] { m_ticks.Tick(TickStatistics::Clock::now()); });
    connect(view, &CZelvoraView::firstFramePainted, this, [] {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr, "zelvora: first frame at %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()));
    });
}

CTimingReport::~CTimingReport()
{
    std::fprintf(stderr, "zelvora: timer: %s\n", m_ticks.Summary().c_str());
}
