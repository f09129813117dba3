#pragma once

#include "PaintTarget.h"
#include "session/GameSession.h"

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

// The one view of the game: it holds the game session and turns the game
// timer, pointer moves and left-button presses over the view, and paints,
// into calls on it.
class CZelvoraView : public QWidget {
    Q_OBJECT

public:
    static constexpr int TIMER_GAME = 1;
    static constexpr int kTickMilliseconds = 100;
    static constexpr std::uint64_t kUncoveringReportSteps = 1;

    explicit CZelvoraView(QWidget* parent = nullptr, trace::Sink trace = {});
    ~CZelvoraView() override;

    // Arms the game timer, replacing a running one, and asks for a repaint.
    void OnInitialUpdate();
    // Something that covered the view has gone: one paint, however often
    // the desktop reports the same uncovering within a step of the first.
    void OnUncovered();

    CGameSession& Session() { return m_session; }
    const CGameSession& Session() const { return m_session; }
    const CGame& Game() const { return m_session.Game(); }
    std::int32_t ScrollY() const { return m_session.ScrollY(); }
    bool IsTimerArmed() const { return m_gameTimer.isActive(); }
    int GameTimerId() const { return m_gameTimer.timerId(); }

signals:
    // Once, when the first frame has been painted.
    void firstFramePainted();
    // After every tick of the game timer, its step and its paint.
    void ticked();

protected:
    void OnTimer(std::uint32_t timerId);
    void OnMouseMove(std::uint32_t flags, CPoint point);
    void OnLButtonDown(std::uint32_t flags, CPoint point);
    // One paint: the next frame, composed on `target`.
    void OnDraw(CSurface& target);

    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPoint FramePoint(QPointF inWindow) const;
    bool IsOverView(CPoint point) const;

    CGameSession m_session;
    QBasicTimer m_gameTimer;
    CPaintTarget m_paintTarget;
    bool m_paintedOnce = false;
    std::optional<std::uint64_t> m_uncoveredAtStep;
    // The window whose pointer events the view looks at before Qt picks
    // the widget they go to.
    QPointer<QWindow> m_pointerWindow;
};
