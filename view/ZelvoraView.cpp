#include "ZelvoraView.h"

#include "FramePainter.h"
#include "KeyState.h"
#include "platform/QtImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <chrono>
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

CZelvoraView::CZelvoraView(QWidget* parent) : QWidget(parent), m_scrollY(0)
{
    // Every paint covers the view with an opaque frame, so nothing is erased.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    m_frame.Create(frame::kWidth, frame::kHeight);
    m_frameSurface.SelectBitmap(&m_frame);
    const char* timing = std::getenv("ZELVORA_TIMING");
    m_reportTiming = timing && std::strcmp(timing, "1") == 0;
}

CZelvoraView::~CZelvoraView()
{
    if (m_reportTiming)
        std::fprintf(stderr, "zelvora: timer: %s\n", m_ticks.Summary().c_str());
}

void CZelvoraView::OnInitialUpdate()
{
    update();
    // Starting the timer again replaces it: the next tick is a full period away.
    m_gameTimer.start(kTickMilliseconds, Qt::PreciseTimer, this);
}

void CZelvoraView::OnTimer(std::uint32_t)
{
    if (m_reportTiming)
        m_ticks.Tick(TickStatistics::Clock::now());
    // The paint runs before this returns, so every step is shown before the
    // next event is handled.
    if (m_game.Step())
        repaint();
}

void CZelvoraView::OnMouseMove(std::uint32_t, CPoint point)
{
    m_game.OnMouse(point, 0);
}

void CZelvoraView::OnLButtonDown(std::uint32_t flags, CPoint point)
{
    m_game.OnMouse(point, flags);
}

void CZelvoraView::OnDraw(QPainter& painter)
{
    frame::Paint(m_game, m_scrollY, m_frameSurface);
    painter.drawImage(0, 0, ImageOf(m_frame));
    if (m_reportTiming && !m_firstFramePainted) {
        m_firstFramePainted = true;
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr, "zelvora: first frame at %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()));
    }
}

void CZelvoraView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_gameTimer.timerId())
        OnTimer(TIMER_GAME);
    else
        QWidget::timerEvent(event);
}

void CZelvoraView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(KeyStateFlags(event->buttons(), event->modifiers()), ClientPoint(event));
}

void CZelvoraView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(KeyStateFlags(event->buttons(), event->modifiers()), ClientPoint(event));
}

// The second press of a quick double click comes as a double click; it is a
// press all the same, so that every click can fire.
void CZelvoraView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CZelvoraView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnDraw(painter);
}
