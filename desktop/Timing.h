#pragma once

#include "TickStatistics.h"

#include <QObject>

class CZelvoraView;

// With ZELVORA_TIMING=1 the game reports on standard error when its first
// frame was painted and, at the end, how evenly its timer ticked. With
// ZELVORA_TIMING=first-frame it reports the first frame and ends there, so
// that what the start cost can be counted up to that frame and no further.
class CTimingReport : public QObject {
public:
    // A report on `view` when the environment asks for one, else none.
    static CTimingReport* ForEnvironment(CZelvoraView* view);
    ~CTimingReport() override;

private:
    CTimingReport(CZelvoraView* view, bool endAtFirstFrame);

    TickStatistics m_ticks;
    bool m_endAtFirstFrame;
};
