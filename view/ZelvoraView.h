#pragma once

#include "game/Game.h"
#include "platform/Bitmap.h"
#include "platform/Surface.h"
#include "TickStatistics.h"

#include <QBasicTimer>
#include <QWidget>

#include <cstdint>

// The one view of the game, and its owner: it turns the game timer, pointer
// moves and left-button presses into calls on the game, and paints a frame
// of it on every paint.
class CZelvoraView : public QWidget {
    Q_OBJECT

public:
    static constexpr int TIMER_GAME = 1;
    static constexpr int kTickMilliseconds = 100;

    explicit CZelvoraView(QWidget* parent = nullptr);
    ~CZelvoraView() override;

    // Arms the game timer, replacing a running one, and asks for a repaint.
    void OnInitialUpdate();

    const CGame& Game() const { return m_game; }
    std::int32_t ScrollY() const { return m_scrollY; }
    bool IsTimerArmed() const { return m_gameTimer.isActive(); }
    int GameTimerId() const { return m_gameTimer.timerId(); }

protected:
    void OnTimer(std::uint32_t timerId);
    void OnMouseMove(std::uint32_t flags, CPoint point);
    void OnLButtonDown(std::uint32_t flags, CPoint point);
    void OnDraw(QPainter& painter);

    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t m_scrollY;
    CGame m_game;

    QBasicTimer m_gameTimer;
    // The frame a paint composes, kept from paint to paint only so that no
    // paint has to allocate it again; every paint covers it whole.
    CBitmap m_frame;
    CSurface m_frameSurface;

    // With ZELVORA_TIMING=1 the view reports, on standard error, when its
    // first frame was painted and at the end how evenly the timer ticked.
    bool m_reportTiming = false;
    bool m_firstFramePainted = false;
    TickStatistics m_ticks;
};
