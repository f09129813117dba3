#include "ZelvoraView.h"

#include "KeyState.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The frame pixel under the pointer. On a scaled screen Qt reports the
// pointer between frame pixels; the pixel it is over is the one whose
// square holds it, not the nearest corner.
CPoint ClientPoint(const QMouseEvent* event)
{
    const QPointF position = event->position();
    return CPoint{int(std::floor(position.x())), int(std::floor(position.y()))};
}

} // namespace

CZelvoraView::CZelvoraView(QWidget* parent, trace::Sink trace)
    : QWidget(parent), m_session([this](CGameSession&) { repaint(); }, std::move(trace))
{
    // Every paint covers the view with an opaque frame, so nothing is erased.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

CZelvoraView::~CZelvoraView() = default;

void CZelvoraView::OnInitialUpdate()
{
    update();
    // Starting the timer again replaces it: the next tick is a full period away.
    m_gameTimer.start(kTickMilliseconds, Qt::PreciseTimer, this);
}

// Qt and the desktop between them often report one uncovering twice: an
// expose of the whole window as it is mapped or restored, and another a
// tick later once the window manager has placed it.
void CZelvoraView::OnUncovered()
{
    if (m_uncoveredAtStep && m_session.Steps() - *m_uncoveredAtStep <= kUncoveringReportSteps)
        return;
    m_uncoveredAtStep = m_session.Steps();
    update();
}

// The game starts from its first frame. A tick that comes before the window
// could show it (a compositor slow to map the window under load) is
// dropped, as a late tick is: the window paints before the first step, as
// every shell does.
void CZelvoraView::OnTimer(std::uint32_t)
{
    if (!m_paintedOnce)
        return;
    m_session.OnTimer();
    emit ticked();
}

// A move passes no flags, whatever is held, so that it never fires.
void CZelvoraView::OnMouseMove(std::uint32_t, CPoint point)
{
    m_session.OnMouseMove(point);
}

void CZelvoraView::OnLButtonDown(std::uint32_t flags, CPoint point)
{
    m_session.OnLButtonDown(point, flags);
}

void CZelvoraView::OnDraw(CSurface& target)
{
    m_session.Paint(target);
    if (!m_paintedOnce) {
        m_paintedOnce = true;
        emit firstFramePainted();
    }
}

void CZelvoraView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_gameTimer.timerId())
        OnTimer(TIMER_GAME);
    else
        QWidget::timerEvent(event);
}

// The view hears the pointer only while it is over the view, as a drag
// that leaves it would otherwise steer the fighter out of the field.
bool CZelvoraView::IsOverView(const QMouseEvent* event) const
{
    const CPoint point = ClientPoint(event);
    return rect().contains(QPoint(point.x, point.y));
}

void CZelvoraView::mouseMoveEvent(QMouseEvent* event)
{
    if (IsOverView(event))
        OnMouseMove(KeyStateFlags(event->buttons(), event->modifiers()), ClientPoint(event));
}

void CZelvoraView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && IsOverView(event))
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
    OnDraw(m_paintTarget.Begin(painter, size()));
    m_paintTarget.End(painter);
}
