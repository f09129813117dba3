#include "ZelvoraView.h"

#include "FramePainter.h"
#include "KeyState.h"
#include "platform/QtImage.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ScriptFile.h"
#include "replay/State.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

CPoint ClientPoint(const QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    return CPoint{position.x(), position.y()};
}

} // namespace

struct CZelvoraView::Replay {
    Replay(const std::string& path, CGame& game, std::function<void()> onPaint)
        : path(path), file(path), player(game, file.GetReader(), std::move(onPaint))
    {
    }
    std::string path;
    script::ScriptFile file;
    script::Player player;
};

CZelvoraView::CZelvoraView(QWidget* parent) : QWidget(parent), m_scrollY(0)
{
    // Every paint covers the view with an opaque frame, so nothing is erased.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    const char* timing = std::getenv("ZELVORA_TIMING");
    m_reportTiming = timing && std::strcmp(timing, "1") == 0;
}

CZelvoraView::~CZelvoraView()
{
    m_replay.reset();
    m_recorder.reset();
    if (m_reportTiming)
        std::fprintf(stderr, "zelvora: timer: %s\n", m_ticks.Summary().c_str());
}

void CZelvoraView::OnInitialUpdate()
{
    update();
    // Starting the timer again replaces it: the next tick is a full period away.
    m_gameTimer.start(kTickMilliseconds, Qt::PreciseTimer, this);
}

void CZelvoraView::StartRecording(std::unique_ptr<script::Recorder> recorder)
{
    m_recorder = std::move(recorder);
    m_recorder->OnStopped([this](const std::string& reason) {
        std::fprintf(stderr, "zelvora: the recording stopped: %s\n", reason.c_str());
        emit statusNote(tr("The recording stopped: the recording file cannot be written to (%1)")
                            .arg(QString::fromLocal8Bit(reason.c_str())));
    });
}

bool CZelvoraView::StartReplay(const std::string& path)
{
    m_replay = std::make_unique<Replay>(path, m_game, [this] { repaint(); });
    if (!m_replay->file.IsOpen()) {
        m_replay.reset();
        return false;
    }
    emit statusNote(tr("Replaying: %1").arg(QString::fromLocal8Bit(path.c_str())));
    return true;
}

void CZelvoraView::EndReplay(script::Player::Outcome outcome)
{
    using Outcome = script::Player::Outcome;
    const std::string path = m_replay->path;
    const script::Divergence divergence = m_replay->player.LastDivergence();
    const script::Reader& reader = m_replay->file.GetReader();
    QString note = tr("The replay has ended; the game goes on");
    if (outcome == Outcome::Diverged) {
        std::fprintf(stderr, "zelvora: %s: diverged at line %llu (tick %llu): recorded %s, replayed %s\n", path.c_str(),
                     static_cast<unsigned long long>(divergence.line),
                     static_cast<unsigned long long>(divergence.tick), script::DigestText(divergence.recorded).c_str(),
                     script::DigestText(divergence.replayed).c_str());
        note = tr("The replay differs from the recording at line %1 (step %2); the game goes on from here")
                   .arg(divergence.line)
                   .arg(divergence.tick);
    } else if (outcome == Outcome::Malformed) {
        std::fprintf(stderr, "zelvora: %s: line %llu: %s\n", path.c_str(),
                     static_cast<unsigned long long>(reader.Error()->line), reader.Error()->message.c_str());
        note = tr("The replay stopped at line %1, which cannot be read; the game goes on from here")
                   .arg(reader.Error()->line);
    } else if (outcome == Outcome::Ended) {
        std::fprintf(stderr, "zelvora: %s: the replay ended after %llu steps; the game goes on live\n", path.c_str(),
                     static_cast<unsigned long long>(m_replay->player.Tick()));
    } else if (outcome == Outcome::ReadFailed) {
        std::fprintf(stderr, "zelvora: %s: the replay could not be read further\n", path.c_str());
        note = tr("The replay stopped: the file cannot be read further; the game goes on from here");
    }
    // The player gives the calendar clock back to the system as it goes.
    m_replay.reset();
    emit statusNote(note);
}

void CZelvoraView::Step()
{
    if (m_replay) {
        const script::Player::Outcome outcome = m_replay->player.NextStep();
        if (outcome == script::Player::Outcome::Stepped) {
            ++m_steps;
            return;
        }
        EndReplay(outcome);
    }
    m_game.Step();
    ++m_steps;
    if (m_recorder)
        m_recorder->Step(m_steps, script::StateLine(m_steps, m_game));
}

void CZelvoraView::OnTimer(std::uint32_t)
{
    if (m_reportTiming)
        m_ticks.Tick(TickStatistics::Clock::now());
    Step();
    // The paint runs before this returns, so every step is shown before the
    // next event is handled.
    m_paintingStep = true;
    repaint();
    m_paintingStep = false;
}

void CZelvoraView::OnMouseMove(std::uint32_t, CPoint point)
{
    if (m_recorder)
        m_recorder->Move(point);
    m_game.OnMouse(point, 0);
}

void CZelvoraView::OnLButtonDown(std::uint32_t flags, CPoint point)
{
    if (m_recorder)
        m_recorder->Press(point, flags);
    m_game.OnMouse(point, flags);
}

void CZelvoraView::OnDraw(CSurface& target)
{
    // A replay of the script holds the paints after its steps and the first
    // one; any other paint is written as such.
    if (m_recorder && m_paintedOnce && !m_paintingStep)
        m_recorder->Paint();
    const bool first = !m_paintedOnce;
    m_paintedOnce = true;
    frame::Paint(m_game, m_scrollY, target);
    if (!first)
        return;
    if (m_reportTiming) {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr, "zelvora: first frame at %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()));
    }
    emit firstFramePainted();
}

void CZelvoraView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_gameTimer.timerId())
        OnTimer(TIMER_GAME);
    else
        QWidget::timerEvent(event);
}

// The view hears the pointer only while it is over the view, as a drag
// that leaves it would otherwise steer the fighter out of the field; during
// a replay the script steers instead.
bool CZelvoraView::TakesPointer(const QMouseEvent* event) const
{
    return !m_replay && rect().contains(event->position().toPoint());
}

void CZelvoraView::mouseMoveEvent(QMouseEvent* event)
{
    if (TakesPointer(event))
        OnMouseMove(KeyStateFlags(event->buttons(), event->modifiers()), ClientPoint(event));
}

void CZelvoraView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && TakesPointer(event))
        OnLButtonDown(KeyStateFlags(event->buttons(), event->modifiers()), ClientPoint(event));
}

// The second press of a quick double click comes as a double click; it is a
// press all the same, so that every click can fire.
void CZelvoraView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

bool CZelvoraView::AttachPaintTarget(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || painter.deviceTransform().type() > QTransform::TxTranslate)
        return false;
    auto* image = static_cast<QImage*>(device);
    const bool samePixels =
        image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied;
    if (!samePixels || image->devicePixelRatio() != 1.0)
        return false;
    // Only the part of the frame that lands on the view is composed: the
    // rest would be cut off at the view's edges anyway.
    const QPoint origin = painter.deviceTransform().map(QPoint(0, 0));
    const QRect visible = QRect(origin, size()) & image->rect();
    if (visible.topLeft() != origin || visible.isEmpty())
        return false;
    const std::ptrdiff_t stride = image->bytesPerLine() / std::ptrdiff_t(sizeof(Pixel));
    m_paintTarget.Attach(reinterpret_cast<Pixel*>(image->bits()) + origin.y() * stride + origin.x(),
                         std::min(visible.width(), frame::kWidth), std::min(visible.height(), frame::kHeight),
                         stride);
    return true;
}

void CZelvoraView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (AttachPaintTarget(painter)) {
        m_paintSurface.SelectBitmap(&m_paintTarget);
        OnDraw(m_paintSurface);
        m_paintSurface.SelectBitmap(nullptr);
        m_paintTarget.DeleteObject();
        return;
    }
    if (m_ownFrame.IsEmpty())
        m_ownFrame.Create(frame::kWidth, frame::kHeight);
    m_paintSurface.SelectBitmap(&m_ownFrame);
    OnDraw(m_paintSurface);
    m_paintSurface.SelectBitmap(nullptr);
    painter.drawImage(0, 0, ImageOf(m_ownFrame));
}
