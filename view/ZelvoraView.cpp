#include "ZelvoraView.h"

#include "KeyState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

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

// The frame pixel under the pointer, from its point in the window. On a
// scaled screen the pointer lies between frame pixels, and the one it is
// over is the one whose square holds it, not the nearest. Qt hands a widget
// its point rounded to the nearest logical pixel, and only the window's
// point (the event's scene position) is the pointer's own.
CPoint CZelvoraView::FramePoint(QPointF inWindow) const
{
    const QPointF position = inWindow - QPointF(mapTo(window(), QPoint(0, 0)));
    return CPoint{int(std::floor(position.x())), int(std::floor(position.y()))};
}

// The view hears the pointer only while it is over the view, as a drag
// that leaves it would otherwise steer the fighter out of the field.
bool CZelvoraView::IsOverView(CPoint point) const
{
    return rect().contains(QPoint(point.x, point.y));
}

void CZelvoraView::mouseMoveEvent(QMouseEvent* event)
{
    const CPoint point = FramePoint(event->scenePosition());
    if (IsOverView(point))
        OnMouseMove(KeyStateFlags(event->buttons(), event->modifiers()), point);
}

void CZelvoraView::mousePressEvent(QMouseEvent* event)
{
    const CPoint point = FramePoint(event->scenePosition());
    if (event->button() == Qt::LeftButton && IsOverView(point))
        OnLButtonDown(KeyStateFlags(event->buttons(), event->modifiers()), point);
}

void CZelvoraView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWindow* handle = window()->windowHandle();
    if (handle && handle != m_pointerWindow) {
        handle->installEventFilter(this);
        m_pointerWindow = handle;
    }
}

// Qt gives a pointer event to the widget under the window's point rounded
// to the nearest logical pixel: on a scaled screen the pointer over the
// view's last column or row would go to its neighbour, and a press there
// would not fire. The view takes those itself, unless a button held
// already gave the pointer to a widget, or a menu has it.
bool CZelvoraView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Every event of the window comes here, a paint's too: the pointer's
    // are told by their type first.
    if ((type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) ||
        watched != m_pointerWindow || QApplication::activePopupWidget())
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // The second press of a double click comes twice, as a press marked as
    // making the double click and as the double click itself; the view
    // hears the double click.
    if (type == QEvent::MouseButtonPress && (mouse->flags() & Qt::MouseEventCreatedDoubleClick))
        return QWidget::eventFilter(watched, event);
    const Qt::MouseButtons pressedNow = type == QEvent::MouseMove ? Qt::NoButton : mouse->button();
    const QPoint picked = mouse->position().toPoint() - mapTo(window(), QPoint(0, 0));
    const CPoint point = FramePoint(mouse->position());
    if (mouse->buttons() != pressedNow || rect().contains(picked) || !IsOverView(point))
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::MouseMove)
        OnMouseMove(KeyStateFlags(mouse->buttons(), mouse->modifiers()), point);
    else if (mouse->button() == Qt::LeftButton)
        OnLButtonDown(KeyStateFlags(mouse->buttons(), mouse->modifiers()), point);
    return true;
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
