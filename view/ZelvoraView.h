#pragma once

#include "game/Game.h"
#include "platform/Bitmap.h"
#include "platform/Surface.h"
#include "TickStatistics.h"

#include <QBasicTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "replay/Player.h"

namespace script {
class Recorder;
} // namespace script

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

    // From now on everything that reaches the game is written to `recorder`.
    void StartRecording(std::unique_ptr<script::Recorder> recorder);
    // Plays the script at `path` one step a tick, with its paints, instead
    // of the pointer; at its end, or where the game parts from it, the game
    // goes on live. False when the file cannot be opened.
    bool StartReplay(const std::string& path);
    bool IsReplaying() const { return m_replay != nullptr; }

    const CGame& Game() const { return m_game; }
    std::int32_t ScrollY() const { return m_scrollY; }
    bool IsTimerArmed() const { return m_gameTimer.isActive(); }
    int GameTimerId() const { return m_gameTimer.timerId(); }

signals:
    // A line for the status bar about a recording or a replay.
    void statusNote(const QString& note);
    // Once, when the first frame has been composed.
    void firstFramePainted();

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

private:
    struct Replay;

    void Step();
    void EndReplay(script::Player::Outcome outcome);
    bool TakesPointer(const QMouseEvent* event) const;

    std::int32_t m_scrollY;
    CGame m_game;

    std::uint64_t m_steps = 0;
    std::unique_ptr<script::Recorder> m_recorder;
    std::unique_ptr<Replay> m_replay;
    // Which paints a step caused, so that a recording can tell the others.
    bool m_paintingStep = false;
    bool m_paintedOnce = false;

    QBasicTimer m_gameTimer;
    // Where a paint composes its frame: the pixels of the window's backing
    // store, seen as a bitmap for the paint's length, or, for a painter on
    // any other device, a frame of the view's own, made at its first use.
    bool AttachPaintTarget(QPainter& painter);
    CBitmap m_paintTarget;
    CSurface m_paintSurface;
    CBitmap m_ownFrame;

    // With ZELVORA_TIMING=1 the view reports, on standard error, when its
    // first frame was painted and at the end how evenly the timer ticked.
    bool m_reportTiming = false;
    TickStatistics m_ticks;
};
