/*
 * Draws a title bar as a plain child widget laid over the strip that the window's top contents
 * margin leaves free. Install and InstallOnShow make the window frameless, reserve that strip and
 * place the bar; CDialogCaptions calls the latter for dialogs as they show. Afterwards the bar
 * filters its window's events, repainting when title, icon or activation change and following the
 * width, while its buttons call the window's own slots.
 */
#include "CaptionBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kIconSize = 16;
constexpr int kPadding = 4;

QToolButton* MakeButton(QWidget* bar, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(bar);
    button->setIcon(bar->style()->standardIcon(icon, nullptr, bar));
    button->setAutoRaise(true);
    // The keyboard stays with the game and its accelerators.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

bool CCaptionBar::Needed()
{
    // A prefix test, so that variants such as wayland-egl count too.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

CCaptionBar* CCaptionBar::Install(QWidget* window, Qt::WindowType type, Buttons buttons)
{
    // Qt drops the frameless hint when a minimize hint comes with it, so the
    // window asks for nothing else: the bar brings its own buttons.
    window->setWindowFlags(type | Qt::FramelessWindowHint);
    auto* bar = new CCaptionBar(window, buttons);
    const int height = bar->sizeHint().height();
    window->setContentsMargins(0, height, 0, 0);
    bar->setGeometry(0, 0, window->width(), height);
    return bar;
}

CCaptionBar* CCaptionBar::InstallOnShow(QWidget* window, Buttons buttons)
{
    // The native window exists by now, but is not yet on the screen: it
    // is told of the change itself, without being made again.
    window->overrideWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(window->windowFlags());
    auto* bar = new CCaptionBar(window, buttons);
    const int height = bar->sizeHint().height();
    const QMargins margins = window->contentsMargins();
    // Margin and window grow by the same height, so the contents keep their size: a window 300
    // high with a bar of 27 becomes 327 high.
    window->setContentsMargins(margins.left(), margins.top() + height, margins.right(), margins.bottom());
    window->resize(window->width(), window->height() + height);
    bar->setGeometry(0, 0, window->width(), height);
    // A child added to a window already marked visible stays hidden until it is shown itself.
    // Install needs no such call, as the window's own show brings the bar up.
    bar->show();
    return bar;
}

CDialogCaptions::CDialogCaptions(QObject* parent) : QObject(parent)
{
    if (CCaptionBar::Needed())
        QCoreApplication::instance()->installEventFilter(this);
}

bool CDialogCaptions::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window goes on the screen.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        // A dialog that is shown again, or was given its bar by Install, already has one as a
        // direct child and must not get a second.
        if (window->isWindow() && window->windowType() == Qt::Dialog &&
            !window->findChild<CCaptionBar*>(QString(), Qt::FindDirectChildrenOnly))
            CCaptionBar::InstallOnShow(window, CCaptionBar::Buttons::CloseOnly);
    }
    return QObject::eventFilter(watched, event);
}

CCaptionBar::CCaptionBar(QWidget* window, Buttons buttons)
    : QWidget(window), m_close(MakeButton(this, QStyle::SP_TitleBarCloseButton))
{
    if (buttons == Buttons::MinimizeAndClose) {
        m_minimize = MakeButton(this, QStyle::SP_TitleBarMinButton);
        connect(m_minimize, &QToolButton::clicked, window, &QWidget::showMinimized);
    }
    // Goes through close(), so the window's closeEvent can still refuse.
    connect(m_close, &QToolButton::clicked, window, &QWidget::close);
    window->installEventFilter(this);
}

QSize CCaptionBar::sizeHint() const
{
    // With a font 17 pixels high this gives 17 + 8 + 2 = 27; a smaller font leaves it at 26, as
    // the icon needs 16.
    return {kIconSize * 8, std::max(kIconSize, fontMetrics().height()) + 2 * kPadding + 2};
}

bool CCaptionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()) {
        switch (event->type()) {
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange:
            update();
            break;
        case QEvent::Resize:
            // Only the width follows; the resize event this causes puts the buttons back at the
            // right edge.
            resize(window()->width(), height());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CCaptionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(106));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);

    // The lowest row belongs to the line. In a bar 27 high the middle is 13, so the icon starts at
    // 13 - 8 = 5.
    const int middle = (height() - 1) / 2;
    painter.drawPixmap(kPadding + 2, middle - kIconSize / 2, window()->windowIcon().pixmap(kIconSize, kIconSize));
    const bool active = window()->isActiveWindow();
    painter.setPen(palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::WindowText));
    QFont caption = font();
    caption.setBold(active);
    painter.setFont(caption);
    // Centred on the bar, clear of the icon and of the buttons.
    const int sides = std::max(kIconSize + 3 * kPadding, 2 * (height() - 2) + kPadding);
    const QRect text(sides, 0, width() - 2 * sides, height() - 1);
    painter.drawText(text, Qt::AlignCenter, painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight,
                                                                             text.width()));
}

void CCaptionBar::mousePressEvent(QMouseEvent* event)
{
    // A Wayland client cannot place its own window, so the compositor is asked to carry out the
    // drag. There is no handle until the native window exists.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void CCaptionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The buttons are squares that stay off the bottom line. In a bar of 400 by 27 the side is 25:
    // close starts at 374, leaving one pixel at the right, and minimize at 349.
    const int side = height() - 2;
    m_close->setGeometry(width() - side - 1, 0, side, side);
    if (m_minimize)
        m_minimize->setGeometry(width() - 2 * side - 1, 0, side, side);
}
