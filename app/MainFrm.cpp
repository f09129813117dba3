#include "MainFrm.h"

#include "CommandIds.h"
#include "desktop/CaptionBar.h"
#include "desktop/Icons.h"
#include "desktop/NativeFrame.h"
#include "desktop/Uncovering.h"
#include "res/ResourceIds.h"
#include "view/ZelvoraView.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimerEvent>
#include <QWindow>

#include <cmath>

namespace {

// The status bar's panes, in order: the message pane, then the lock lights.
constexpr std::array<int, 4> kIndicators = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// A status bar with an edge along its top, between it and the view, drawn
// as the style draws the edge of a sunken frame: the palette's dark line
// over its light one, across the whole width.
class EdgedStatusBar : public QStatusBar {
public:
    explicit EdgedStatusBar(QWidget* parent) : QStatusBar(parent) { setContentsMargins(0, 2, 0, 0); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QStatusBar::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

} // namespace

CMainFrame::CMainFrame(const tables::ResourceSet& resources, CCommandTarget& commands, trace::Sink trace)
    : m_resources(resources), m_commands(commands), m_trace(std::move(trace))
{
    PreCreateWindow();
    setWindowTitle(m_resources.DocumentField(IDR_MAINFRAME, 0));
    setWindowIcon(QIcon(QPixmap::fromImage(IconImage(IDR_MAINFRAME))));
    CreateMenus();
    CreateAccelerators();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::PreCreateWindow()
{
    // A fixed dialog-style border: it moves and minimizes, but neither
    // resizes nor maximizes. Under Wayland the border is the program's own
    // to draw, and Qt's would offer to maximize: the frame draws its title
    // bar itself there.
    if (CCaptionBar::Needed()) {
        CCaptionBar::Install(this, Qt::Window, CCaptionBar::Buttons::MinimizeAndClose);
    } else {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    FitOuterSize();
}

// The 800 x 600 is the outer size, border and title bar included; the window
// system tells how thick those are only once the window is up, so this runs
// again whenever the frame is placed.
void CMainFrame::FitOuterSize()
{
    // Scaled, the outer size is 800 x 600 times the scale in the display's
    // own pixels, which Qt's scaled sizes round away from where the window
    // manager's frame is odd: the X window is sized in the X server's pixels.
    const qreal ratio = devicePixelRatioF();
    if (ratio != 1.0) {
        if (const auto frame = native_frame::Extents(this)) {
            const QSize client(qRound(kOuterWidth * ratio) - frame->left() - frame->right(),
                               qRound(kOuterHeight * ratio) - frame->top() - frame->bottom());
            const QSize scaled(int(std::ceil(client.width() / ratio)), int(std::ceil(client.height() / ratio)));
            if (!KeepsItsScale(client))
                return;
            if (minimumSize() != scaled || maximumSize() != scaled)
                setFixedSize(scaled);
            native_frame::FixClientSize(this, client);
            return;
        }
    }
    // Under Wayland the title bar is inside the window, so there are no
    // margins; under X11 the window manager reports its border's.
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize decoration = windowHandle() ? QSize(margins.left() + margins.right(), margins.top() + margins.bottom())
                                            : frameGeometry().size() - geometry().size();
    const QSize client(kOuterWidth - decoration.width(), kOuterHeight - decoration.height());
    if (minimumSize() != client || maximumSize() != client)
        setFixedSize(client);
    // A window moved to a screen of another scale keeps its size in the
    // display's pixels, and so comes out smaller or larger than its fixed
    // size, which Qt then leaves as it is.
    if (size() != client && KeepsItsScale((QSizeF(client) * ratio).toSize()))
        resize(client);
}

// A window lying across two screens of different scales, made the size the
// one asks for, would move its centre onto the other, which asks for
// another size: it stays as it is until it is moved.
bool CMainFrame::KeepsItsScale(QSize native) const
{
    const auto origin = native_frame::ClientOrigin(this);
    return !origin || native_frame::KeepsScale(*origin, native, devicePixelRatioF(), native_frame::Screens());
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    FitOuterSize();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FitOuterSize();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitOuterSize();
}

int CMainFrame::OnCreate()
{
    m_view = new CZelvoraView(this, m_trace);
    setCentralWidget(m_view);
    new CUncoveringWatch(this, m_view);
    setStatusBar(new EdgedStatusBar(this));
    statusBar()->setSizeGripEnabled(false);
    if (!SetIndicators(kIndicators)) {
        trace::Write(m_trace, "Failed to create status bar\n");
        return -1;
    }
    // The lights' X round trips need not hold up the first frame: reading
    // them took 0.2 to 0.8 ms of CPU and 0.4 to 4.8 ms in all before it on
    // Xvfb, in eight starts of the game.
    connect(m_view, &CZelvoraView::firstFramePainted, this, &CMainFrame::WatchLockLights, Qt::QueuedConnection);
    return 0;
}

void CMainFrame::WatchLockLights()
{
    m_lockLights = new CLockLightWatcher(this);
    connect(m_lockLights, &CLockLightWatcher::changed, this, &CMainFrame::UpdateIndicators);
    UpdateIndicators(m_lockLights->State());
}

bool CMainFrame::SetIndicators(const std::array<int, 4>& paneIds)
{
    m_messagePane = new QLabel(m_resources.String(AFX_IDS_IDLEMESSAGE));
    statusBar()->addWidget(m_messagePane, 1);
    for (std::size_t i = 1; i < paneIds.size(); ++i) {
        const QString text = m_resources.String(paneIds[i]);
        if (text.isEmpty())
            return false;
        auto* pane = new QLabel;
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 8);
        statusBar()->addPermanentWidget(pane);
        m_indicatorPanes[i - 1] = pane;
        m_indicatorTexts[i - 1] = text;
    }
    return true;
}

void CMainFrame::UpdateIndicators(LockState state)
{
    const bool lit[3] = {state.capsLock, state.numLock, state.scrollLock};
    for (std::size_t i = 0; i < m_indicatorPanes.size(); ++i) {
        const QString text = lit[i] ? m_indicatorTexts[i] : QString();
        if (m_indicatorPanes[i]->text() != text)
            m_indicatorPanes[i]->setText(text);
    }
}

namespace {

// A disabled item can still be highlighted, by pointer or by arrow keys, so
// that it shows its prompt; it stays grey and does nothing.
class HighlightDisabledItems : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Qt sends the prompt of a highlighted item only while the item is enabled;
// this menu sends it for a disabled one too.
class PromptMenu : public QMenu {
public:
    PromptMenu(const QString& title, QWidget* frame) : QMenu(title, frame), m_frame(frame) {}

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QMenu::mouseMoveEvent(event);
        ShowDisabledPrompt();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        QMenu::keyPressEvent(event);
        ShowDisabledPrompt();
    }

private:
    void ShowDisabledPrompt()
    {
        QAction* active = activeAction();
        if (!active || active->isEnabled() || active->isSeparator())
            return;
        QStatusTipEvent tip(active->statusTip());
        QCoreApplication::sendEvent(m_frame, &tip);
    }

    QWidget* m_frame;
};

} // namespace

void CMainFrame::CreateMenus()
{
    m_menuStyle = std::make_unique<HighlightDisabledItems>();
    for (const tables::Menu& menuTable : m_resources.menus) {
        auto* menu = new PromptMenu(menuTable.text, this);
        menuBar()->addMenu(menu);
        menu->setStyle(m_menuStyle.get());
        // Two separators in a row are two lines, as the menu table has them.
        menu->setSeparatorsCollapsible(false);
        connect(menu, &QMenu::aboutToHide, this, [this] { ShowMessage(QString()); });
        for (const tables::MenuItem& item : menuTable.items) {
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            // The text after "\t" is only shown; the accelerator table owns the keys.
            QAction* action = menu->addAction(item.text);
            action->setStatusTip(m_resources.Prompt(item.command));
            action->setEnabled(m_commands.HasHandler(item.command));
            const int command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { m_commands.OnCommand(command); });
        }
    }
}

void CMainFrame::CreateAccelerators()
{
    for (const tables::Accelerator& accelerator : m_resources.accelerators) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(accelerator.keys));
        action->setShortcutContext(Qt::WindowShortcut);
        const int command = accelerator.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (m_commands.HasHandler(command))
                m_commands.OnCommand(command);
        });
        addAction(action);
        m_accelerators.push_back(action);
    }
}

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    // F10 selects the menu bar, as in most desktop programs. It is no
    // accelerator: the view takes no keys, so they come here.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier) {
        ToggleMenuBarSelection();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::ToggleMenuBarSelection()
{
    // The menu bar watches the window for a lone Alt: pressed, with nothing
    // else, then released.
    QWidget* target = focusWidget() ? focusWidget() : this;
    for (auto [type, modifiers] : {std::pair{QEvent::ShortcutOverride, Qt::AltModifier},
                                   std::pair{QEvent::KeyPress, Qt::AltModifier},
                                   std::pair{QEvent::KeyRelease, Qt::NoModifier}}) {
        QKeyEvent alt(type, Qt::Key_Alt, modifiers);
        QCoreApplication::sendEvent(target, &alt);
    }
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        ShowMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::ShowMessage(const QString& prompt)
{
    if (m_messagePane)
        m_messagePane->setText(!prompt.isEmpty()         ? prompt
                               : !m_statusNote.isEmpty() ? m_statusNote
                                                         : m_resources.String(AFX_IDS_IDLEMESSAGE));
}

void CMainFrame::SetStatusNote(const QString& note)
{
    m_statusNote = note;
    ShowMessage(QString());
}

QString CMainFrame::MessagePaneText() const
{
    return m_messagePane ? m_messagePane->text() : QString();
}

QString CMainFrame::IndicatorText(int pane) const
{
    return m_indicatorPanes[std::size_t(pane)] ? m_indicatorPanes[std::size_t(pane)]->text() : QString();
}
