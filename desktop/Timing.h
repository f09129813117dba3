#pragma once

#include "TickStatistics.h"

#include <QObject>

class CZelvoraView;

// With ZELVORA_TIMING=1 the game reports on standard error when its first
// frame was painted and, at the end, how evenly its timer ticked.
class CTimingReport : public QObject {
public:
    // A report on `view` when the environment asks for one, else none.
    static CTimingReport* ForEnvironment(CZelvoraView* view);
    ~CTimingReport() override;

private:
    explicit CTimingReport(CZelvoraView* view);

    TickStatistics m_ticks;
};
