/*
 * Runs the desktop application inside the test process and drives it as a user would, then checks
 * its windows, files, recordings and pixels. The shared fixture gives a test a temporary folder as
 * its configuration home and scripted answers in place of the file dialogs. Timer and pointer
 * events are mostly sent straight to the view, so a step is finished when the call returns, and
 * only queued work such as a requested paint needs the event loop. Fixtures derived from it run
 * one body over a table of cases, while the plain tests exercise single parts without that
 * fixture. The pointer, locale, layout direction, working folder and environment belong to the
 * whole process, so tests that depend on them set them first.
 */
#include "app/AboutDlg.h"
#include "app/CommandIds.h"
#include "app/CommandLine.h"
#include "app/MainFrm.h"
#include "app/Prompts.h"
#include "app/Zelvora.h"
#include "desktop/AppStyle.h"
#include "desktop/CaptionBar.h"
#include "desktop/Icons.h"
#include "desktop/NativeFrame.h"
#include "desktop/TableTranslator.h"
#include "desktop/Uncovering.h"
#include "game/GameCodes.h"
#include "replay/Recorder.h"
#include "session/FramePainter.h"
#include "view/KeyState.h"
#include "view/PaintTarget.h"
#include "view/ZelvoraView.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTreeView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QBackingStore>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers the dialogs in the user's place and remembers what was asked.
class ScriptedPrompts : public CPrompts {
public:
    // The answer to the next question, set by a test before it sends the command. Left empty it
    // stands for a cancelled dialog. Paths are raw bytes rather than text, since a file name on
    // disk need not be valid UTF-8.
    std::optional<QByteArray> openAnswer;
    std::optional<QByteArray> saveAnswer;
    // Both counters grow on a cancelled question too, so a test can tell a dialog that was asked
    // and cancelled from one that was not asked at all.
    int openAsked = 0;
    int saveAsked = 0;
    QStringList errors;

    std::optional<QByteArray> AskOpenPath(QWidget*) override
    {
        ++openAsked;
        return openAnswer;
    }
    std::optional<QByteArray> AskSavePath(QWidget*) override
    {
        ++saveAsked;
        return saveAnswer;
    }
    // Keeps the message and drops the title. It returns at once instead of running a modal loop,
    // so a command that fails comes straight back to the test.
    void ShowError(QWidget*, const QString&, const QString& message) override { errors << message; }
};

// A running application with its profile in a folder of its own.
class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // folder that could not be made.
        ASSERT_TRUE(m_folder.isValid());
        // Must be set before the application is constructed, so that the profile it reads and
        // writes is the one ProfilePath() names and not the user's own. The variable belongs to
        // the process, and every test of this fixture sets it afresh for its own folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("config"))));
    }

    // Builds the application and returns what InitInstance said. After a false return the main
    // frame may be null, so Frame() and View() are for use after a true one; that is why nearly
    // every test wraps the call in ASSERT_TRUE.
    bool Start(const CCommandLineInfo& commandLine = {})
    {
        m_app = std::make_unique<CZelvoraApp>(m_prompts);
        const bool started = m_app->InitInstance(commandLine);
        if (started) {
            // Qt matches a window's shortcuts only while that window is active, so the key tests
            // depend on this wait. It is an EXPECT: a window that does not become active is
            // reported, and the start still returns its own result.
            Frame()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Frame()));
        }
        return started;
    }

    CMainFrame* Frame() const { return m_app->MainFrame(); }
    // One tick of the game timer, as the event loop delivers it.
    void Tick() const
    {
        // The event carries the id of the view's own timer, read at each call because New restarts
        // the timer. sendEvent delivers it directly, so the step and its paint are done when Tick
        // returns, with no waiting for the real interval.
        QTimerEvent event(View()->GameTimerId());
        QCoreApplication::sendEvent(View(), &event);
    }
    // A pointer event at `at` in the view, with what is held at the time.
    void SendPointer(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                     Qt::KeyboardModifiers modifiers = {}) const
    {
        // Gives the same point three times, in the view, in its window and on the screen, as Qt
        // does for a real event. It is sent to the view itself, past Qt's choice of widget, so a
        // test can hand the view a point that lies outside it, as happens during a drag.
        QMouseEvent event(type, QPointF(at), QPointF(View()->mapTo(Frame(), at)), View()->mapToGlobal(QPointF(at)),
                          button, held, modifiers);
        QCoreApplication::sendEvent(View(), &event);
    }
    CZelvoraView* View() const { return Frame()->View(); }
    QString ProfilePath() const
    {
        // Spells out the whole path under the configuration home set in SetUp. Tests write this
        // file before a start and read it after ExitInstance.
        return m_folder.filePath(QStringLiteral("config/Local AppWizard-Generated Applications/Zelvora.ini"));
    }
    QByteArray PathOf(const char* name) const { return QFile::encodeName(m_folder.filePath(QString::fromUtf8(name))); }

    void WriteProfile(const QByteArray& text)
    {
        // The folders do not exist until something is saved, and opening a file for writing does
        // not make them. Call this before Start(), which is when the recent list is read from the
        // profile.
        QDir().mkpath(QFileInfo(ProfilePath()).path());
        QFile file(ProfilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Members are destroyed in reverse order: the application first, then the prompts it refers
    // to, then the folder. Putting the application above either would let it outlive something it
    // may still use while it shuts down.
    QTemporaryDir m_folder;
    ScriptedPrompts m_prompts;
    std::unique_ptr<CZelvoraApp> m_app;
};

// One menu entry as it should appear. For a separator `enabled` is not looked at.
struct ExpectedItem {
    const char* text; // null for a separator
    bool enabled;
};

TEST_F(ShellTest, MenuBarHasItsThreeMenusWithTheirItemsInOrder)
{
    ASSERT_TRUE(Start());
    const std::vector<std::pair<QString, std::vector<ExpectedItem>>> expected = {
        {QStringLiteral("檔案(&F)"), {{"開啟新遊戲(&N)\tCtrl+N", true}, {nullptr, true}, {nullptr, true}, {"結束(&X)", true}}},
        {QStringLiteral("設定(&S)"), {{"選項(&O)\tCtrl+O", false}}},
        {QStringLiteral("說明(&H)"), {{"關於 Zelvora(&A)...", true}}},
    };
    const QList<QAction*> menus = Frame()->menuBar()->actions();
    // The sizes are asserted before the lists are indexed, here and for each menu, so a missing
    // menu or item ends the test with a message instead of reading past the end.
    ASSERT_EQ(menus.size(), 3);
    for (std::size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(menus[int(m)]->text(), expected[m].first);
        const QList<QAction*> items = menus[int(m)]->menu()->actions();
        ASSERT_EQ(std::size_t(items.size()), expected[m].second.size());
        for (std::size_t i = 0; i < std::size_t(items.size()); ++i) {
            const ExpectedItem& item = expected[m].second[i];
            EXPECT_EQ(items[int(i)]->isSeparator(), item.text == nullptr);
            if (item.text) {
                EXPECT_EQ(items[int(i)]->text(), QString::fromUtf8(item.text));
                EXPECT_EQ(items[int(i)]->isEnabled(), item.enabled) << item.text;
                // The key after the tab is part of the item's text and no shortcut of the item.
                // The working keys are the frame's accelerators, which are separate actions: the
                // Options item shows Ctrl+O and is disabled, while Ctrl+O in the window asks for a
                // file to open.
                EXPECT_TRUE(items[int(i)]->shortcut().isEmpty());
            }
        }
    }
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zelvora"));
    // The 800 x 600 include the frame, the menu bar and the status bar, so the view is shorter
    // than 600. Tests that need its edges therefore ask the view for its size. The equal minimum
    // and maximum below are what keep the window from being resized.
    EXPECT_EQ(Frame()->frameGeometry().size(), QSize(800, 600));
    EXPECT_EQ(Frame()->minimumSize(), Frame()->maximumSize());
    EXPECT_FALSE(Frame()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Frame()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Frame()->windowIcon().isNull());
}

// The index follows the menu bar from the left: 0 is File, 1 is Settings, 2 is Help. It is not
// checked, so an index past the last menu is a mistake of the caller.
QMenu* MenuOf(CMainFrame* frame, int index)
{
    return frame->menuBar()->actions()[index]->menu();
}

QMenu* Popup(CMainFrame* frame, int index)
{
    QMenu* menu = MenuOf(frame, index);
    // popup() returns at once, unlike exec(), so the test goes on with the menu open and has to
    // close it itself. The wait makes sure that the menu is laid out and takes events before it is
    // used.
    menu->popup(frame->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    return menu;
}

TEST_F(ShellTest, HighlightedItemsShowTheirPromptAndIdleShowsReady)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->MessagePaneText(), QStringLiteral("就緒"));
    // Each item as the keyboard reaches it: its menu opened from the menu
    // bar, then Down as often as it takes.
    const struct {
        // Which menu, and how many presses of Down lead to the item. Down passes over separators:
        // in the File menu the first press reaches New and the second goes over both separators to
        // Exit. The disabled Options item is still reached, with one press.
        int menu;
        int downs;
        const char16_t* prompt;
    } cases[] = {
        {0, 1, u"開啟新遊戲"},
        {0, 2, u"結束應用程式並提示儲存檔案"},
        {1, 1, u"設定遊戲難度"},
        {2, 1, u"顯示程式的資訊， 版本及版權"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.prompt).toStdString());
        QMenuBar* bar = Frame()->menuBar();
        bar->setActiveAction(bar->actions()[c.menu]);
        QMenu* menu = MenuOf(Frame(), c.menu);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        for (int down = 0; down < c.downs; ++down)
            QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_EQ(Frame()->MessagePaneText(), QString::fromUtf16(c.prompt));
        QTest::keyClick(menu, Qt::Key_Escape);
        // Takes the highlight off the menu bar as well, so that the pane goes back to its idle
        // text and the next case begins with no menu active.
        bar->setActiveAction(nullptr);
        EXPECT_EQ(Frame()->MessagePaneText(), QStringLiteral("就緒"));
    }
    // The offscreen platform has no keyboard lights to read.
    for (int pane = 0; pane < 3; ++pane)
        EXPECT_EQ(Frame()->IndicatorText(pane), QString());
}

TEST_F(ShellTest, FileMenuDrawsTwoSeparatorsInARow)
{
    ASSERT_TRUE(Start());
    QMenu* file = Popup(Frame(), 0);
    const QList<QAction*> items = file->actions();
    const QRect first = file->actionGeometry(items[1]);
    const QRect second = file->actionGeometry(items[2]);
    // QMenu by default collapses separators that follow one another into one, which would leave
    // the second without any height. The positive heights show that both are drawn, and the
    // comparisons after them that they lie one below the other, above the last item.
    EXPECT_GT(first.height(), 0);
    EXPECT_GT(second.height(), 0);
    EXPECT_GE(second.top(), first.bottom());
    EXPECT_GE(file->actionGeometry(items[3]).top(), second.bottom());
    file->close();
}

TEST_F(ShellTest, TheDisabledOptionsItemShowsItsPromptWhenHighlightedAndDoesNothing)
{
    ASSERT_TRUE(Start());
    // A menu takes the pointer's moves only once it has gone some way from
    // where it stood when the menu opened, which may be over the item if an
    // earlier test left it there.
    QCursor::setPos(Frame()->mapToGlobal(QPoint(700, 500)));
    QMenu* settings = Popup(Frame(), 1);
    QAction* options = settings->actions()[0];
    // Watches the action's own signal, so the test notices a command that was carried out even if
    // it changed nothing visible.
    bool triggered = false;
    QObject::connect(options, &QAction::triggered, [&triggered] { triggered = true; });

    const QPoint onOptions = settings->actionGeometry(options).center();
    QTest::mouseMove(settings, onOptions);
    EXPECT_EQ(settings->activeAction(), options);
    EXPECT_EQ(Frame()->MessagePaneText(), QStringLiteral("設定遊戲難度"));
    QTest::mouseClick(settings, Qt::LeftButton, {}, onOptions);
    EXPECT_FALSE(triggered);
    EXPECT_FALSE(options->isEnabled());
    settings->close();
    EXPECT_EQ(Frame()->MessagePaneText(), QStringLiteral("就緒"));

    // By keyboard: the Settings menu opened from the menu bar, then Down.
    settings = Popup(Frame(), 1);
    // With no item highlighted, Down starts from the top of the menu, so one press must land on
    // the first item whatever was highlighted before.
    settings->setActiveAction(nullptr);
    QTest::keyClick(settings, Qt::Key_Down);
    EXPECT_EQ(settings->activeAction(), options);
    EXPECT_EQ(Frame()->MessagePaneText(), QStringLiteral("設定遊戲難度"));
    QTest::keyClick(settings, Qt::Key_Return);
    EXPECT_FALSE(triggered);
    settings->close();
}

// A drag that leaves the view would steer the fighter out of the field.
TEST_F(ShellTest, ADragThatLeavesTheViewStopsSteeringAtItsEdge)
{
    ASSERT_TRUE(Start());
    const QRect inside = View()->rect();
    // Two pixels inside the view's right edge, the last place the game hears of. The moves after
    // the press run from 300 to 1460 pixels beyond that edge, with the button held as in a drag,
    // and a tick after each gives the fighter the chance to follow.
    const QPoint nearEdge(inside.right() - 2, 400);
    for (int i = 0; i < 120; ++i)
        SendPointer(QEvent::MouseMove, nearEdge, Qt::NoButton, Qt::NoButton);
    SendPointer(QEvent::MouseButtonPress, nearEdge, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 30; ++i) {
        SendPointer(QEvent::MouseMove, QPoint(inside.right() + 300 + i * 40, 400 + i * 20), Qt::NoButton,
                    Qt::LeftButton);
        Tick();
    }
    // The target stays at the last point inside the view, because the moves outside are dropped
    // rather than cut to the edge. The fighter, which flies toward the target, therefore stays
    // between the view's left and right edges.
    EXPECT_EQ(View()->Game().GetTarget(), (CPoint{nearEdge.x(), nearEdge.y()}));
    const CFighter& fighter = View()->Game().GetFighter();
    EXPECT_LE(fighter.GetPosition().x, inside.right());
    EXPECT_GE(fighter.GetPosition().x, 0);
}

// What the view passes on of each kind of pointer event: a move never
// fires, whatever is held; only a plain left press does, each press of a
// double click included; nothing outside the view reaches the game.
struct PointerEvent {
    QEvent::Type type;
    // A place in the view. From 800 across or 600 down it is counted from the view's real edge
    // instead, as the test body works out.
    QPoint at;
    Qt::MouseButton button;
    // The buttons down once the event has happened, as Qt reports them: a press includes its own
    // button, a release leaves it out.
    Qt::MouseButtons held;
    Qt::KeyboardModifiers modifiers = {};
};

struct PointerCase {
    const char* name;
    std::vector<PointerEvent> events;
    // Missiles in flight after the last event. No tick is sent between the events, so none has
    // moved away or hit anything, and the count equals the number of presses that fired.
    int missiles;
    // The game's target afterwards. The start point here means that none of the case's events
    // reached the game, which is why the test first asserts that the target begins there.
    CPoint target;
};

// GoogleTest finds this by the argument's type and uses it in its messages; without it a failing
// case would be shown as the raw bytes of the struct. It has to stay in the namespace of
// PointerCase to be found.
void PrintTo(const PointerCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShellPointer : public ShellTest, public testing::WithParamInterface<PointerCase> {};

TEST_P(ShellPointer, ReachesTheGameAsTheRulesSay)
{
    const PointerCase& c = GetParam();
    ASSERT_TRUE(Start());
    ASSERT_EQ(View()->Game().GetTarget(), CGame::kStartPoint);
    for (const PointerEvent& event : c.events) {
        // Off the view's right or bottom edge, whatever the frame's layout.
        QPoint at = event.at;
        // The view is smaller than the frame of 800 x 600, so 800 and 600 stand for its real right
        // and bottom edges. A point at 805 becomes five pixels beyond the view's width, and one at
        // 601 becomes one pixel beyond its height. Negative coordinates are outside as they are.
        if (at.x() >= 800)
            at.setX(View()->width() + at.x() - 800);
        if (at.y() >= 600)
            at.setY(View()->height() + at.y() - 600);
        SendPointer(event.type, at, event.button, event.held, event.modifiers);
    }
    EXPECT_EQ(View()->Game().GetPlayerMissiles().GetCount(), c.missiles);
    EXPECT_EQ(View()->Game().GetTarget(), c.target);
}

// Short names that keep the table below readable. kAt and kAtGame are one point in two types, the
// event's and the game's, and must be changed together.
constexpr auto kMove = QEvent::MouseMove;
constexpr auto kPress = QEvent::MouseButtonPress;
constexpr auto kRelease = QEvent::MouseButtonRelease;
constexpr auto kDoubleClick = QEvent::MouseButtonDblClick;
const QPoint kAt(470, 490);
const CPoint kAtGame{470, 490};

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellPointer,
    testing::Values(
        PointerCase{"moveSteersWithoutFiring", {{kMove, kAt, Qt::NoButton, Qt::NoButton}}, 0, kAtGame},
        PointerCase{"moveWithTheButtonHeldFiresNothing", {{kMove, kAt, Qt::NoButton, Qt::LeftButton}}, 0, kAtGame},
        PointerCase{"plainPressFiresOnce",
                    {{kPress, kAt, Qt::LeftButton, Qt::LeftButton}, {kRelease, kAt, Qt::LeftButton, Qt::NoButton}},
                    1, kAtGame},
        PointerCase{"pressWithShiftFiresNothing",
                    {{kPress, kAt, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier}}, 0, kAtGame},
        PointerCase{"pressWithTheRightButtonHeldFiresNothing",
                    {{kPress, kAt, Qt::LeftButton, Qt::LeftButton | Qt::RightButton}}, 0, kAtGame},
        PointerCase{"eachPressOfADoubleClickFiresOnce",
                    {{kPress, kAt, Qt::LeftButton, Qt::LeftButton},
                     {kRelease, kAt, Qt::LeftButton, Qt::NoButton},
                     {kDoubleClick, kAt, Qt::LeftButton, Qt::LeftButton},
                     {kRelease, kAt, Qt::LeftButton, Qt::NoButton}},
                    2, kAtGame},
        PointerCase{"rightPressIsNotHeard", {{kPress, kAt, Qt::RightButton, Qt::RightButton}}, 0,
                    CGame::kStartPoint},
        PointerCase{"releaseIsNotHeard", {{kRelease, kAt, Qt::LeftButton, Qt::NoButton}}, 0, CGame::kStartPoint},
        PointerCase{"moveRightOfTheViewIsNotHeard", {{kMove, QPoint(805, 300), Qt::NoButton, Qt::NoButton}}, 0,
                    CGame::kStartPoint},
        PointerCase{"moveBelowTheViewIsNotHeard", {{kMove, QPoint(300, 601), Qt::NoButton, Qt::NoButton}}, 0,
                    CGame::kStartPoint},
        PointerCase{"moveAboveTheViewIsNotHeard", {{kMove, QPoint(300, -3), Qt::NoButton, Qt::LeftButton}}, 0,
                    CGame::kStartPoint},
        PointerCase{"pressOutsideTheViewIsNotHeard", {{kPress, QPoint(805, 300), Qt::LeftButton, Qt::LeftButton}},
                    0, CGame::kStartPoint}),
    [](const auto& info) { return std::string(info.param.name); });

// A recording holds each step with the paint it caused left implied, and
// every other paint, New's among them, written down once.
TEST_F(ShellTest, ARecordingWritesOnlyThePaintsNoStepCaused)
{
    ASSERT_TRUE(Start());
    // The window's first paint comes from the event loop some time after the start. The recording
    // begins only once it is over, so that it cannot be counted among the paints below.
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->ScrollY() != 0; }, 5000)) << "no first paint";
    const std::string path = PathOf("game.zrec").toStdString();
    std::string error;
    auto recorder = script::Recorder::Create(path, false, "Zelvora 1.0.0.1", &error);
    ASSERT_NE(recorder, nullptr) << error;
    ASSERT_TRUE(m_app->StartRecording(std::move(recorder), QByteArray::fromStdString(path)));
    Tick();
    Tick();
    View()->repaint();
    Tick();
    const std::int32_t scrollBeforeNew = View()->ScrollY();
    QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
    // The paint that New asks for is queued. Waiting until the sky has moved keeps it apart from
    // the paint of the next tick; otherwise the two could become one and the recording would hold
    // one paint fewer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return View()->ScrollY() != scrollBeforeNew; }, 5000));
    Tick();
    // Destroys the application and with it the recorder it was given, so the file is finished
    // before it is read.
    m_app.reset();

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Four ticks give four steps. The two paints are the forced repaint and the one from New.
    // QByteArray::count also counts matches that overlap, so two such lines in a row, which share
    // a newline, are both found.
    EXPECT_EQ(text.count("\nstep\n"), 4);
    EXPECT_EQ(text.count("\npaint\n"), 2) << text.constData();
}

// The view composes each frame straight into the window's backing store;
// it must be the very frame the composition gives on its own.
TEST_F(ShellTest, TheWindowShowsTheComposedFramePixelForPixel)
{
    ASSERT_TRUE(Start());
    QTest::mouseMove(Frame()->windowHandle(), View()->mapTo(Frame(), QPoint(300, 300)));
    for (int paint = 0; paint < 3; ++paint) {
        View()->repaint();
        // The cast holds where the window's backing store is an image in memory, as with Qt's
        // raster painting. Elsewhere it gives null and the assertion ends the test before the
        // pixels are read.
        auto* window = dynamic_cast<QImage*>(Frame()->backingStore()->paintDevice());
        ASSERT_NE(window, nullptr);
        CBitmap expected;
        expected.Create(frame::kWidth, frame::kHeight);
        CSurface surface;
        surface.SelectBitmap(&expected);
        // The view has already moved its scroll on for the frame now shown, so the expected frame
        // starts one step earlier. Adding the cycle first keeps the value from going negative:
        // with a step of 10 and a cycle of 700, a scroll of 0 goes back to 690. The assertion
        // after the paint checks that painting moves it on to the same value again.
        std::int32_t scroll = (View()->ScrollY() + frame::kScrollCycle - frame::kScrollStep) % frame::kScrollCycle;
        // Paints change no state of the game that a paint reads.
        frame::Paint(const_cast<CGame&>(View()->Game()), scroll, surface);
        ASSERT_EQ(scroll, View()->ScrollY());
        const QPoint origin = View()->mapTo(Frame(), QPoint());
        // Only the part of the frame that the view has room for is compared. The window's pixels
        // get full alpha before the comparison, because the composed frame is opaque and the alpha
        // in a window's own buffer carries no meaning.
        int mismatches = 0;
        for (int y = 0; y < std::min(View()->height(), frame::kHeight); ++y)
            for (int x = 0; x < std::min(View()->width(), frame::kWidth); ++x)
                mismatches += (window->pixel(origin.x() + x, origin.y() + y) | 0xFF000000u) != expected.At(x, y);
        EXPECT_EQ(mismatches, 0) << "paint " << paint;
    }
}

// A line runs between the view and the status bar, as the style draws a
// sunken frame's edge, and the panes stand below it.
// The exposes of a window under X11 without a compositing manager, as the
// view's paints for them: the first shows the window; a window shown again
// is exposed by Qt at once and by the X server up to a second later, one
// uncovering; any later expose is an uncovering of its own.
TEST(ExposeReports, ARestoreIsOneUncoveringHoweverLateTheServersExposeComes)
{
    const struct {
        const char* what;
        std::vector<std::pair<bool, qint64>> exposes; // exposed after it, at milliseconds
        // How many of the exposes must lead to a paint. In the first restore the window is hidden
        // at 500 and shown at 900, which is one paint; the expose at 1060 comes within a second
        // and belongs to it. With 2000 in its place the gap is 1100, so it counts as a second. One
        // restore takes in a single late expose: after 900 and 950, the one at 1300 is a paint of
        // its own.
        int paints;
    } cases[] = {
        {"the first showing", {{true, 0}}, 0},
        {"the first showing, exposed again", {{true, 0}, {true, 30}}, 1},
        {"a restore, the server's expose a step later", {{true, 0}, {false, 500}, {true, 900}, {true, 1060}}, 1},
        {"a restore, the server's expose two steps later", {{true, 0}, {false, 500}, {true, 900}, {true, 1150}}, 1},
        {"a restore, then another window leaving", {{true, 0}, {false, 500}, {true, 900}, {true, 950}, {true, 1300}}, 2},
        {"a restore whose server expose never came", {{true, 0}, {false, 500}, {true, 900}, {true, 2000}}, 2},
        {"two restores", {{true, 0}, {false, 500}, {true, 900}, {true, 1000}, {false, 3000}, {true, 3400}, {true, 3600}}, 2},
    };
    for (const auto& c : cases) {
        // Made anew for each case, since the object remembers earlier exposes and whether the
        // window has been shown before.
        CExposeReports reports;
        int paints = 0;
        for (const auto& [exposed, at] : c.exposes)
            paints += reports.OnExpose(exposed, at) ? 1 : 0;
        EXPECT_EQ(paints, c.paints) << c.what;
    }
}

// Two screens side by side, of scale 2 and 1: a window across them, made
// the size one asks for, would lie on the other, which asks for the other
// size, for ever; a window on one screen, or on screens of one scale, keeps
// its scale at any size.
TEST(NativeFrame, AWindowKeepsItsScaleOnlyWhereItsCentreStaysOnItsScale)
{
    // In the display's own pixels, the two screens meeting at x = 2500. For the window across
    // them, made large, the centre is at 1900 + 800 = 2700, on the screen of scale 1; made small
    // it is at 1900 + 400 = 2300, on the screen of scale 2. Neither size fits the scale it was
    // made for, so both must be refused.
    const std::vector<native_frame::ScreenPixels> mixed = {{QRect(0, 0, 2500, 2000), 2.0},
                                                           {QRect(2500, 0, 2500, 2000), 1.0}};
    const std::vector<native_frame::ScreenPixels> even = {{QRect(0, 0, 2500, 2000), 2.0},
                                                          {QRect(2500, 0, 2500, 2000), 2.0}};
    const struct {
        const char* what;
        QPoint origin;
        QSize size;
        qreal ratio;
        const std::vector<native_frame::ScreenPixels>& screens;
        // A centre that lies on no screen names no other scale, so the window keeps its own.
        bool keeps;
    } cases[] = {
        {"on the screen of scale 2", {100, 100}, {1600, 1200}, 2.0, mixed, true},
        {"on the screen of scale 1", {2700, 100}, {800, 600}, 1.0, mixed, true},
        {"across, made large at scale 2", {1900, 100}, {1600, 1200}, 2.0, mixed, false},
        {"across, made small at scale 1", {1900, 100}, {800, 600}, 1.0, mixed, false},
        {"across screens of one scale", {1900, 100}, {1600, 1200}, 2.0, even, true},
        {"its centre on no screen", {6000, 100}, {1600, 1200}, 2.0, mixed, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(native_frame::KeepsScale(c.origin, c.size, c.ratio, c.screens), c.keeps) << c.what;
}

// A window moved to a screen of another scale keeps its size in the
// display's pixels, and Qt hands the frame that size in the new scale's
// logical pixels: the frame takes its fixed size back.
TEST_F(ShellTest, TheFrameTakesItsSizeBackWhenTheWindowSystemChangesIt)
{
    ASSERT_TRUE(Start());
    const QSize fixed = Frame()->size();
    // Resizes the native window behind the widget's back, as a window system does. Half the size
    // is what the same number of display pixels comes to when a window goes from scale 1 to scale
    // 2.
    Frame()->windowHandle()->resize(fixed / 2);
    // The frame corrects itself through the event loop, so the test waits. Both sizes are checked,
    // since the widget and its native window could otherwise disagree.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Frame()->size() == fixed && Frame()->windowHandle()->size() == fixed; }, 5000))
        << "the frame is " << Frame()->size().width() << " x " << Frame()->size().height() << ", its window "
        << Frame()->windowHandle()->width() << " x " << Frame()->windowHandle()->height();
}

TEST_F(ShellTest, TheStatusBarHasASunkenEdgeBelowTheView)
{
    ASSERT_TRUE(Start());
    QStatusBar* bar = Frame()->statusBar();
    const QImage window = Frame()->grab().toImage();
    // The status bar's first row in the frame's coordinates. The view must end exactly there, so
    // that the line between them belongs to the bar.
    const int top = bar->mapTo(Frame(), QPoint()).y();
    EXPECT_EQ(View()->mapTo(Frame(), QPoint(0, View()->height())).y(), top);
    int dark = 0;
    int light = 0;
    for (int x = 0; x < bar->width(); ++x) {
        // The edge is two rows, a dark one with a light one under it. The counts must reach the
        // full width, so a gap at either end or behind a pane fails the test. The panes then start
        // at row 2 of the bar or lower, clear of both.
        dark += window.pixel(x, top) == bar->palette().color(QPalette::Dark).rgb();
        light += window.pixel(x, top + 1) == bar->palette().color(QPalette::Light).rgb();
    }
    EXPECT_EQ(dark, bar->width());
    EXPECT_EQ(light, bar->width());
    for (const QLabel* pane : bar->findChildren<QLabel*>())
        EXPECT_GE(pane->mapTo(bar, QPoint()).y(), 2) << pane->text().toStdString();
}

// A line break in the replay's name would break the status bar in two,
// and a mark that reorders text would disguise the name.
TEST_F(ShellTest, TheReplaysNoteShowsItsNameEscaped)
{
    // Built by hand instead of through Start(), because the replay is handed over as a stream. The
    // path in the command line only provides the name that is shown.
    m_app = std::make_unique<CZelvoraApp>(m_prompts);
    CCommandLineInfo commandLine;
    commandLine.replayPath = "game\n\u202epot.zrec";
    ASSERT_TRUE(m_app->InitInstance(commandLine, nullptr, std::make_unique<std::istringstream>("step\n")));
    // The newline is the byte 0a, and U+202E is the three bytes e2 80 ae in UTF-8; the pane must
    // show them as escapes while the rest of the name stays readable.
    EXPECT_EQ(Frame()->MessagePaneText(), QStringLiteral("重播中：game\\x0a\\xe2\\x80\\xaepot.zrec"));
}

// The real open dialog, answered from inside its own modal loop.
TEST_F(ShellTest, TheFileDialogSpeaksTraditionalChineseAndShowsWholeColumns)
{
    QDir(m_folder.path()).mkdir(QStringLiteral("sub"));
    QFile notes(m_folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("hi\n");
    notes.close();
    CTableTranslator translator;
    QApplication::installTranslator(&translator);
    // The default locale belongs to the whole process, so the former one is kept and put back as
    // soon as the dialog has closed, ahead of the assertions on its texts.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    ASSERT_TRUE(Start());

    QStringList shown;
    bool fits = true;
    // AskOpenPath does not return until its dialog closes, so the checks are queued beforehand and
    // run inside the dialog's own event loop. Whatever they find, they must reject the dialog, or
    // the test would hang.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        dialog->setDirectory(m_folder.path());
        // The dialog's model reads the folder in the background. The wait lasts until the two
        // entries made above have arrived; the widths measured before that would be of an empty
        // list.
        if (!QTest::qWaitFor([&] { return view && view->model()->rowCount(view->rootIndex()) == 2; }, 5000)) {
            dialog->reject();
            return;
        }
        for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
            for (int column = 0; column < 4; ++column) {
                const QString text = view->model()->index(row, column, view->rootIndex()).data().toString();
                shown << text;
                // Stays true only while every text is strictly narrower than its column. It is
                // gathered here and asserted after the dialog has closed.
                fits = fits && view->fontMetrics().horizontalAdvance(text) < view->header()->sectionSize(column);
            }
        dialog->reject();
    });
    CDialogPrompts prompts;
    EXPECT_FALSE(prompts.AskOpenPath(Frame()).has_value());
    QApplication::removeTranslator(&translator);
    QLocale::setDefault(before);

    // Two rows of four columns, one after the other: 0 to 3 are the folder and 4 to 7 the file,
    // with its size at 5 and its date at 7. The three bytes are the file's two letters and the
    // newline. The date pattern takes a month or day of one digit but wants two for hours and
    // minutes, as in 2024/3/5 09:07.
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown[0], QStringLiteral("sub"));
    EXPECT_EQ(shown[2], QStringLiteral("資料夾"));
    EXPECT_EQ(shown[4], QStringLiteral("notes.txt"));
    EXPECT_EQ(shown[5], QStringLiteral("3 位元組"));
    const QRegularExpression zhTwDate(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}$"));
    EXPECT_TRUE(zhTwDate.match(shown[7]).hasMatch()) << shown[7].toStdString();
    EXPECT_TRUE(fits) << "a column is narrower than its text";
}

// Each file dialog starts in the folder of the file last chosen in the
// run: in the working folder before one was chosen and once that folder is
// gone. A dialog cancelled changes nothing, and the working folder stays.
TEST_F(ShellTest, FileDialogsStartWhereTheFileLastChosenLies)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("away")));
    const QString away = m_folder.filePath(QStringLiteral("away"));
    QFile(away + QStringLiteral("/game.zel")).open(QIODevice::WriteOnly);
    const QString workingFolder = QDir::currentPath();
    ASSERT_NE(workingFolder, away);
    CDialogPrompts prompts;

    // One dialog and where it must open. The turns depend on one another: choosing a file in
    // `away` moves the next start there, cancelling leaves it, and choosing a name in the parent
    // folder moves it up. The fifth turn goes back to `away`, so that the sixth, for which the
    // folder is removed, has a remembered folder that is gone.
    struct Turn {
        bool save;
        QString choose; // cancelled when empty
        QString startsIn;
    };
    // This name is chosen in a save dialog but nothing is written, so the file does not come to
    // exist and the dialog has no cause to ask about replacing it.
    const QString other = m_folder.filePath(QStringLiteral("other.zel"));
    const std::vector<Turn> turns = {
        {false, away + QStringLiteral("/game.zel"), workingFolder},
        {true, QString(), away},
        {true, other, away},
        {false, QString(), m_folder.path()},
        {false, away + QStringLiteral("/game.zel"), m_folder.path()},
        {true, QString(), QString()}, // after the folder is removed
    };
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const Turn& turn = turns[i];
        SCOPED_TRACE(i);
        // The empty entry marks the last turn. The folder is removed just before its dialog opens,
        // and the working folder is then the place expected.
        if (turn.startsIn.isEmpty()) {
            ASSERT_TRUE(QDir(away).removeRecursively());
        }
        QString startedIn;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            startedIn = dialog->directory().absolutePath();
            if (turn.choose.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(turn.choose);
            // Called by name through the meta-object because accept() is protected in QFileDialog.
            // It makes the same checks as a press on the dialog's button.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const auto chosen = turn.save ? prompts.AskSavePath(Frame()) : prompts.AskOpenPath(Frame());
        EXPECT_EQ(startedIn.toStdString(), (turn.startsIn.isEmpty() ? workingFolder : turn.startsIn).toStdString());
        EXPECT_EQ(chosen.has_value(), !turn.choose.isEmpty());
        if (chosen) {
            EXPECT_EQ(QFile::decodeName(*chosen).toStdString(), turn.choose.toStdString());
        }
        // Checked after every turn, as a file dialog could change the process's working folder,
        // and relative paths would then mean other files.
        EXPECT_EQ(QDir::currentPath().toStdString(), workingFolder.toStdString());
    }
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // How often each dialog must have been asked for after the key; zero for both means that the
    // key led to no file command.
    int openAsked;
    int saveAsked;
};

class ShellAccelerators : public ShellTest, public testing::WithParamInterface<KeyCase> {};

// The window must also still be there, so none of the keys may close it. Start() has made it
// active, without which Qt would match no shortcut and the cases expecting zero would pass for the
// wrong reason.
TEST_P(ShellAccelerators, MatchOnlyWithExactlyTheirModifiers)
{
    const KeyCase& c = GetParam();
    ASSERT_TRUE(Start());
    QTest::keyClick(Frame(), c.key, c.modifiers);
    EXPECT_EQ(m_prompts.openAsked, c.openAsked);
    EXPECT_EQ(m_prompts.saveAsked, c.saveAsked);
    EXPECT_TRUE(Frame()->isVisible());
}

// The first two cases are the accelerators that ask for a file. CtrlAltO, CtrlShiftS, PlainO and
// AltF6 are keys outside the accelerator table that differ from an entry by a modifier. The others
// from CtrlZ to ShiftF6 are in the table, and here they must ask for nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShellAccelerators,
    testing::Values(KeyCase{"CtrlO", Qt::Key_O, Qt::ControlModifier, 1, 0},
                    KeyCase{"CtrlS", Qt::Key_S, Qt::ControlModifier, 0, 1},
                    KeyCase{"CtrlAltO", Qt::Key_O, Qt::ControlModifier | Qt::AltModifier, 0, 0},
                    KeyCase{"CtrlShiftS", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 0, 0},
                    KeyCase{"PlainO", Qt::Key_O, Qt::NoModifier, 0, 0},
                    KeyCase{"CtrlZ", Qt::Key_Z, Qt::ControlModifier, 0, 0},
                    KeyCase{"CtrlX", Qt::Key_X, Qt::ControlModifier, 0, 0},
                    KeyCase{"CtrlC", Qt::Key_C, Qt::ControlModifier, 0, 0},
                    KeyCase{"CtrlV", Qt::Key_V, Qt::ControlModifier, 0, 0},
                    KeyCase{"AltBackspace", Qt::Key_Backspace, Qt::AltModifier, 0, 0},
                    KeyCase{"ShiftDelete", Qt::Key_Delete, Qt::ShiftModifier, 0, 0},
                    KeyCase{"CtrlInsert", Qt::Key_Insert, Qt::ControlModifier, 0, 0},
                    KeyCase{"ShiftInsert", Qt::Key_Insert, Qt::ShiftModifier, 0, 0},
                    KeyCase{"F6", Qt::Key_F6, Qt::NoModifier, 0, 0},
                    KeyCase{"ShiftF6", Qt::Key_F6, Qt::ShiftModifier, 0, 0},
                    KeyCase{"AltF6", Qt::Key_F6, Qt::AltModifier, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// F10 and a lone Alt select the menu bar's first menu for the keys without
// opening it, a second press leaves the menu bar, and Down opens the menu.
class ShellMenuBarKeys : public ShellTest, public testing::WithParamInterface<std::pair<const char*, Qt::Key>> {};

TEST_P(ShellMenuBarKeys, SelectTheFirstMenuAndLeaveIt)
{
    const Qt::Key key = GetParam().second;
    ASSERT_TRUE(Start());
    QMenuBar* bar = Frame()->menuBar();
    QAction* file = bar->actions().constFirst();
    QTest::keyClick(Frame(), key);
    EXPECT_EQ(bar->activeAction(), file);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The same key is sent to the frame again and must toggle: the first press highlights the File
    // menu without opening it, this one gives the keyboard back.
    QTest::keyClick(Frame(), key);
    EXPECT_EQ(bar->activeAction(), nullptr);

    QTest::keyClick(Frame(), key);
    // Sent to the menu bar, which handles the keys while one of its menus is highlighted.
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_EQ(QApplication::activePopupWidget(), file->menu());
    // An open popup takes the mouse and the keyboard, so it is closed before the application is
    // torn down.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    EXPECT_EQ(m_prompts.openAsked + m_prompts.saveAsked, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ShellMenuBarKeys,
                         testing::Values(std::pair{"F10", Qt::Key_F10}, std::pair{"Alt", Qt::Key_Alt}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST_F(ShellTest, AcceleratorTableHasThirteenEntriesWithExactKeys)
{
    ASSERT_TRUE(Start());
    // Both the keys and their order count, as the lists are compared whole. PortableText spells
    // the keys the same in any language, so the Chinese translation does not touch the comparison.
    const QStringList expected = {"Ctrl+N",        "Ctrl+O",       "Ctrl+S",      "Ctrl+Z",       "Ctrl+X",
                                  "Ctrl+C",        "Ctrl+V",       "Alt+Backspace", "Shift+Del",  "Ctrl+Ins",
                                  "Shift+Ins",     "F6",           "Shift+F6"};
    QStringList actual;
    for (const QAction* action : Frame()->Accelerators())
        actual << action->shortcut().toString(QKeySequence::PortableText);
    EXPECT_EQ(actual, expected);
}

// The game's state as far as a test compares it.
QString Snapshot(const CGame& game)
{
    QString text = QStringLiteral("%1 %2,%3").arg(game.GetScore()).arg(game.GetFighterPos().x).arg(game.GetFighterPos().y);
    game.GetEnemies().ForEach([&](const CZelObject* enemy) {
        text += QStringLiteral(" e%1,%2").arg(enemy->GetPosition().x).arg(enemy->GetPosition().y);
    });
    return text;
}

TEST_F(ShellTest, NewKeepsTheGameRestartsTheTimerAndPaintsOnceMore)
{
    ASSERT_TRUE(Start());
    // Makes one paint at once, so that a first paint still outstanding is not mistaken for the one
    // New asks for.
    View()->repaint();
    const std::int32_t scrollBefore = View()->ScrollY();
    const QString before = Snapshot(View()->Game());
    QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
    // Compared before events are processed, so no tick of the real timer can have moved anything
    // in between.
    EXPECT_EQ(Snapshot(View()->Game()), before);
    EXPECT_TRUE(View()->IsTimerArmed());
    QCoreApplication::processEvents();
    // One more paint moves the sky on by 10, starting again at 700: from 690 it goes to 0. New
    // must ask for exactly one.
    EXPECT_EQ(View()->ScrollY(), (scrollBefore + 10) % 700);
    EXPECT_EQ(m_prompts.openAsked + m_prompts.saveAsked, 0);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
}

TEST_F(ShellTest, ATickIsExactlyOneStepAndOnePaint)
{
    ASSERT_TRUE(Start());
    QTest::mouseClick(Frame()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      View()->mapTo(Frame(), QPoint(480, 500)));
    const ObjectList& missiles = View()->Game().GetPlayerMissiles();
    ASSERT_EQ(missiles.GetCount(), 1);
    const std::int32_t scrollBefore = View()->ScrollY();
    // The missile's height before the tick. It flies upward, toward smaller y, so one step makes
    // the value 10 less; two steps in one tick would make it 20 less.
    const std::int32_t heightBefore = missiles.GetAt(missiles.GetHeadPosition())->GetPosition().y;

    QTimerEvent tick(View()->GameTimerId());
    QCoreApplication::sendEvent(View(), &tick);

    EXPECT_EQ(missiles.GetAt(missiles.GetHeadPosition())->GetPosition().y, heightBefore - 10);
    EXPECT_EQ(View()->ScrollY(), (scrollBefore + 10) % 700);
}

// The buttons and modifiers add up: the left button is 1, the right adds 2, Shift 4, Control 8 and
// the middle button 16, so all five make 0x1F. Alt adds nothing, as the row with the left and
// middle buttons shows, which gives 0x11 with Alt held.
TEST(KeyState, ReportsWhatIsHeldAtThePress)
{
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, 0x0001},
        {Qt::LeftButton, Qt::ShiftModifier, 0x0005},
        {Qt::LeftButton, Qt::ControlModifier, 0x0009},
        {Qt::LeftButton | Qt::RightButton, Qt::NoModifier, 0x0003},
        {Qt::LeftButton | Qt::MiddleButton, Qt::AltModifier, 0x0011},
        {Qt::LeftButton | Qt::RightButton | Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier, 0x001F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyStateFlags(c.buttons, c.modifiers), c.flags);
}

TEST_F(ShellTest, PlainClicksFireAndMovesSteerWithoutFiring)
{
    ASSERT_TRUE(Start());
    QWindow* window = Frame()->windowHandle();
    const QPoint inView = View()->mapTo(Frame(), QPoint(490, 499));
    // Goes through the window, so Qt itself picks the view as the receiver, unlike SendPointer.
    // The place is therefore translated into the frame's coordinates first.
    QTest::mouseMove(window, inView);
    QCoreApplication::processEvents();
    EXPECT_EQ(View()->Game().GetTarget(), (CPoint{490, 499}));
    EXPECT_EQ(View()->Game().GetFighterPos(), (CPoint{483, 499}));

    QTest::mousePress(window, Qt::LeftButton, Qt::ShiftModifier, inView);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ShiftModifier, inView);
    QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, inView);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, inView);
    EXPECT_EQ(View()->Game().GetPlayerMissiles().GetCount(), 0);

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inView);
    EXPECT_EQ(View()->Game().GetPlayerMissiles().GetCount(), 1);
    // A quick second click is a double click to the window system; it fires too.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inView);
    // A lower bound, as the number of presses QTest makes of a double click is its own affair.
    // What matters is that at least one more missile was fired.
    EXPECT_GE(View()->Game().GetPlayerMissiles().GetCount(), 2);
}

TEST_F(ShellTest, AboutBoxIsLaidOutInDialogUnitsAndClosesOnEnter)
{
    ASSERT_TRUE(Start());
    QString error;
    const auto resources = tables::Load(&error);
    ASSERT_TRUE(resources) << error.toStdString();
    CAboutDlg about(resources->about, Frame());
    // The expected places are worked out with the dialog's own font and conversion. Dialog units
    // are fractions of a character, a quarter of its width and an eighth of its height, so the
    // pixel sizes change with the font and could not be written down here.
    const QFont font = CAboutDlg::DialogFont(resources->about);
    EXPECT_EQ(about.size(), CAboutDlg::MapDialogRect(font, QRect(0, 0, 235, 55)).size());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("關於 Zelvora"));

    // The labels are told apart by position: findChildren returns them in the order they were
    // added to the dialog. Adding a label earlier in the dialog shifts these indices.
    const auto labels = about.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0]->pos(), CAboutDlg::MapDialogRect(font, QRect(11, 17, 20, 20)).topLeft());
    EXPECT_FALSE(labels[0]->pixmap().isNull());
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Zelvora Version 1.0"));
    EXPECT_EQ(labels[1]->geometry(), CAboutDlg::MapDialogRect(font, QRect(40, 10, 119, 8)));
    EXPECT_EQ(labels[2]->geometry(), CAboutDlg::MapDialogRect(font, QRect(40, 25, 119, 8)));
    const auto buttons = about.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("確定"));
    EXPECT_TRUE(buttons[0]->isDefault());
    EXPECT_EQ(buttons[0]->geometry(), CAboutDlg::MapDialogRect(font, QRect(178, 7, 50, 14)));

    // Four by eight units are one average character of the font. The lower bounds catch a
    // conversion that worked with an empty font or with the units taken as pixels, which the
    // comparisons above would not notice, as both sides would be wrong alike.
    const QRect unit = CAboutDlg::MapDialogRect(font, QRect(0, 0, 4, 8));
    EXPECT_GT(unit.width(), 3);
    EXPECT_GT(unit.height(), 8);

    // The dialog is shown again for the second key, since the first has closed it. show() does not
    // block, so the keys can be sent from here.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, key);
        EXPECT_FALSE(about.isVisible());
    }
}

TEST_F(ShellTest, TheGameKeepsRunningBehindTheAboutBox)
{
    ASSERT_TRUE(Start());
    // Only steps move the fighter toward the pointer while the box is open.
    // QTest sends no move to where its pointer already is, as it may be
    // after an earlier test: the pointer comes from elsewhere.
    QTest::mouseMove(Frame()->windowHandle(), View()->mapTo(Frame(), QPoint(200, 200)));
    QTest::mouseMove(Frame()->windowHandle(), View()->mapTo(Frame(), QPoint(100, 100)));
    const CPoint before = View()->Game().GetFighterPos();
    CPoint whileOpen = before;
    // The box stays open until the fighter has come ten pixels nearer on
    // both axes, or for five seconds at most.
    QElapsedTimer open;
    QTimer watch;
    // Runs every 20 ms inside the box's modal loop, which is where OnCommand waits. It notes the
    // fighter's place, then closes the box once the fighter has moved far enough or the time is
    // up.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        whileOpen = View()->Game().GetFighterPos();
        const bool moved = whileOpen.x <= before.x - 10 && whileOpen.y <= before.y - 10;
        QWidget* about = QApplication::activeModalWidget();
        if (about && (moved || open.hasExpired(5000)))
            about->close();
    });
    open.start();
    watch.start(20);
    // Returns only when the watch has closed the box. If the game stood still meanwhile,
    // `whileOpen` still equals `before` and both comparisons below fail.
    m_app->OnCommand(ID_APP_ABOUT);
    EXPECT_LE(whileOpen.x, before.x - 10);
    EXPECT_LE(whileOpen.y, before.y - 10);
}

TEST_F(ShellTest, OpenTakesAReadableRegularFileIntoTheRecentList)
{
    ASSERT_TRUE(Start());
    QFile file(QFile::decodeName(PathOf("game.zel")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is no saved game in any form. Opening must accept it all the same, add the path
    // to the recent list, and leave the running game, the window's title and the file's bytes as
    // they were.
    file.write("anything");
    file.close();
    const QString before = Snapshot(View()->Game());
    m_prompts.openAnswer = PathOf("game.zel");
    m_app->OnCommand(ID_FILE_OPEN);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    ASSERT_FALSE(m_app->RecentFiles().Entries().isEmpty());
    EXPECT_EQ(m_app->RecentFiles().Entries().first(), QFile::decodeName(PathOf("game.zel")));
    EXPECT_EQ(Snapshot(View()->Game()), before);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zelvora"));
    QFile kept(QFile::decodeName(PathOf("game.zel")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("anything"));
}

struct BadFile {
    // Both the kind of file to make and, for most kinds, its name in the test's folder.
    const char* name;
    // Part of the error text the user must see, taken from the middle so that the path around it
    // need not be known.
    const char* messagePart;
};

class ShellBadFiles : public ShellTest, public testing::WithParamInterface<BadFile> {
protected:
    // Makes the kind of file the case is named after.
    QByteArray MakeBadFile()
    {
        // For the kinds made in place, and for "missing", which no branch handles: its path is
        // returned with nothing there. The other kinds return a path of their own. The FIFO and
        // the device show why a file's type has to be known before it is read, since opening a
        // FIFO can wait for a writer and the device has no end.
        const QByteArray path = PathOf(GetParam().name);
        const std::string kind = GetParam().name;
        if (kind == "folder")
            EXPECT_TRUE(QDir().mkpath(QFile::decodeName(path)));
        else if (kind == "fifo")
            EXPECT_EQ(mkfifo(path.constData(), 0600), 0);
        else if (kind == "unreadable") {
            // Created first and closed, and only then stripped of its permissions, as a file of
            // mode 0 could no longer be opened for writing by an ordinary user.
            QFile file(QFile::decodeName(path));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            chmod(path.constData(), 0);
        } else if (kind == "device")
            return QByteArray("/dev/zero");
        else if (kind == "bad-utf8")
            return QFile::encodeName(m_folder.path()) + "/bad-\xff\xfe-name";
        else if (kind == "link-loop") {
            // Each link names the other, so following either of them does not end and the system
            // gives up with an error.
            EXPECT_EQ(symlink("loop-b", PathOf("loop-a").constData()), 0);
            EXPECT_EQ(symlink("loop-a", PathOf("loop-b").constData()), 0);
            return PathOf("loop-a");
        } else if (kind == "not-a-folder") {
            // Makes an ordinary file and then uses it as if it were a folder, so that the path
            // breaks in its middle and not at its end.
            QFile(QFile::decodeName(PathOf("plain.zel"))).open(QIODevice::WriteOnly);
            return PathOf("plain.zel") + "/game.zel";
        } else if (kind == "disguised-name")
            return QFile::encodeName(m_folder.path()) + "/disguised\n\u202ename";
        return path;
    }
};

TEST_P(ShellBadFiles, OpenFromTheDialogReportsAndKeepsPlaying)
{
    ASSERT_TRUE(Start());
    const bool root = geteuid() == 0;
    if (root && std::string(GetParam().name) == "unreadable")
        GTEST_SKIP() << "root reads every file";
    m_prompts.openAnswer = MakeBadFile();
    m_app->OnCommand(ID_FILE_OPEN);
    // Exactly one message: the failure must not be reported twice. The recent list stays empty and
    // the timer armed, so a failed opening leaves the game as it was.
    ASSERT_EQ(m_prompts.errors.size(), 1);
    EXPECT_TRUE(m_prompts.errors[0].contains(QString::fromUtf8(GetParam().messagePart))) << m_prompts.errors[0].toStdString();
    EXPECT_TRUE(m_app->RecentFiles().Entries().isEmpty());
    EXPECT_TRUE(View()->IsTimerArmed());
}

TEST_P(ShellBadFiles, OnTheCommandLineEndTheProgramWithoutAWindow)
{
    if (geteuid() == 0 && std::string(GetParam().name) == "unreadable")
        GTEST_SKIP() << "root reads every file";
    CCommandLineInfo commandLine;
    commandLine.shellCommand = CCommandLineInfo::Shell::FileOpen;
    commandLine.fileName = MakeBadFile();
    // Start() skips waiting for the window when the application refuses to begin, and here there
    // must be no window to wait for. The message is shown all the same, once.
    EXPECT_FALSE(Start(commandLine));
    EXPECT_EQ(m_app->MainFrame(), nullptr);
    ASSERT_EQ(m_prompts.errors.size(), 1);
    EXPECT_TRUE(m_prompts.errors[0].contains(QString::fromUtf8(GetParam().messagePart)));
}

// A signal while the start's error message is up ends the start, as it
// ends a running game; the message would otherwise wait for a click.
TEST(StartError, AnEndFromOutsideClosesItsMessage)
{
    class ModalPrompts : public CPrompts {
    public:
        // What happens while the message is up. It is set after the application exists, since the
        // application needs the prompts to be built and the action needs the application.
        std::function<void()> whileShown;
        std::optional<QByteArray> AskOpenPath(QWidget*) override { return std::nullopt; }
        std::optional<QByteArray> AskSavePath(QWidget*) override { return std::nullopt; }
        void ShowError(QWidget*, const QString&, const QString&) override
        {
            QDialog box;
            box.setModal(true);
            // Both timers are bound to the box, so neither fires after it has gone. The first ends
            // the start from outside; the second is a safeguard that reports a failure and closes
            // the box after five seconds, so that a message that stays up cannot hang the run.
            QTimer::singleShot(0, &box, whileShown);
            QTimer::singleShot(5000, &box, [&box] {
                ADD_FAILURE() << "the message stayed up";
                box.reject();
            });
            box.exec();
        }
    } prompts;
    CZelvoraApp zelvora(prompts);
    prompts.whileShown = [&zelvora] { zelvora.CloseFromOutside(); };
    CCommandLineInfo commandLine;
    commandLine.shellCommand = CCommandLineInfo::Shell::FileOpen;
    commandLine.fileName = "/nonexistent/zelvora-test.zel";
    EXPECT_FALSE(zelvora.InitInstance(commandLine));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShellBadFiles,
                         testing::Values(BadFile{"missing", "找不到這個檔案"}, BadFile{"folder", "這不是一般的檔案"},
                                         BadFile{"fifo", "這不是一般的檔案"}, BadFile{"device", "這不是一般的檔案"},
                                         BadFile{"unreadable", "沒有權限"}, BadFile{"bad-utf8", "bad-\\xff\\xfe-name」。\n找不到這個檔案"},
                                         BadFile{"link-loop", "這個檔案的路徑經過太多層連結"},
                                         BadFile{"not-a-folder", "檔案路徑中有一部分不是資料夾"},
                                         BadFile{"disguised-name", "disguised\\x0a\\xe2\\x80\\xaename」。\n找不到這個檔案"}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in the name
                             // of a case, so "link-loop" becomes "link_loop". The parameter itself
                             // keeps its dash.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Root reads and writes every file, so as root these run in a child process
// that has given its rights away; each file is the user's own.
TEST(Document, AUsersPermissionsAreKeptToAsTheyAre)
{
    const struct {
        const char* name;
        // Set once the file has been written, as it may forbid that very writing.
        mode_t mode;
        // Returns a plain bool because it runs in the child process, where a failed expectation
        // would not reach the parent's test result. The answer travels back as the exit status.
        bool (*check)(const QByteArray& path);
    } cases[] = {
        {"openingAFileThatCannotBeReadIsNoPermission", 0,
         [](const QByteArray& path) {
             CZelvoraDoc document;
             const auto failure = document.OnOpenDocument(path);
             return failure && failure->code == EACCES && failure->reason.contains(QStringLiteral("沒有權限"));
         }},
        {"savingOntoAReadOnlyFileIsRefusedAndKeepsIt", 0444,
         [](const QByteArray& path) {
             CZelvoraDoc document;
             const auto failure = document.OnSaveDocument(path);
             QFile file(QFile::decodeName(path));
             return failure && failure->reason.contains(QStringLiteral("是唯讀檔案")) &&
                    file.open(QIODevice::ReadOnly) && file.readAll() == "precious";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const bool root = geteuid() == 0;
        const uid_t nobody = 65534;
        if (root) {
            // The folder belongs to root at this point. Unless it is handed over, the child could
            // not create its file there once it has given up its rights.
            ASSERT_EQ(chown(QFile::encodeName(folder.path()).constData(), nobody, nobody), 0);
        }
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("mine.zel")));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: after setuid the process would no longer be allowed to change
            // it. Status 2 marks a child that could not give up its rights.
            if (root && (setgid(nobody) != 0 || setuid(nobody) != 0))
                _exit(2);
            // The file is made after the change of user, so it belongs to the user whose
            // permissions are tested. It is closed before chmod takes the rights away.
            FILE* file = std::fopen(path.constData(), "w");
            const bool made = file && std::fputs("precious", file) >= 0 && std::fclose(file) == 0 &&
                              chmod(path.constData(), c.mode) == 0;
            // _exit ends the child without the exit handlers and static destructors it copied from
            // the parent. Returning instead would carry on with the remaining tests in a second
            // process.
            _exit(made && c.check(path) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Both parts count, since a child killed by a signal has no exit status to go by.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

struct SaveCase {
    const char* name;
    bool openFirst;        // the document is opened from "target" before the save
    const char* target;    // where the save goes; an absolute path is used as it is
    bool targetExists;     // "target" holds "precious" before the save
    const char* expected;  // what the target holds afterwards, or null when it must be an error
    const char* setup = "true";      // shell, run in the folder first
    const char* errorPart = "無法儲存"; // in the error shown, where there is one
    const char* afterwards = "true"; // shell, run in the folder, that must succeed
};

// The longest name most file systems take.
const std::string kLongestName = std::string(255 - 4, 'n') + ".zel";

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShellSave : public ShellTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(ShellSave, NeverLosesAFilesBytesToAFailedOrNeedlessWrite)
{
    const SaveCase& c = GetParam();
    // A name beginning with a slash is outside the test's folder and is used as it stands. Such a
    // target is taken to exist already, so it is not filled with "precious" below.
    const QByteArray target = c.target[0] == '/' ? QByteArray(c.target) : PathOf(c.target);
    if (c.targetExists && c.target[0] != '/') {
        QFile file(QFile::decodeName(target));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const std::string inFolder = "cd '" + m_folder.path().toStdString() + "' && ";
    // The setup runs before the application starts and before the bytes are read, so that
    // `bytesBefore` is what the save really finds. A target that does not exist cannot be opened
    // and gives empty bytes, which is also what it must give after a failed save.
    ASSERT_EQ(std::system((inFolder + c.setup).c_str()), 0);
    QFile before(QFile::decodeName(target));
    before.open(QIODevice::ReadOnly);
    const QByteArray bytesBefore = before.readAll();
    ASSERT_TRUE(Start());
    if (c.openFirst) {
        m_prompts.openAnswer = target;
        m_app->OnCommand(ID_FILE_OPEN);
    }
    m_prompts.saveAnswer = target;
    m_app->OnCommand(ID_FILE_SAVE);
    // A document that was opened already has a name, so its save asks nothing. A new one asks
    // once.
    EXPECT_EQ(m_prompts.saveAsked, c.openFirst ? 0 : 1);

    QFile after(QFile::decodeName(target));
    after.open(QIODevice::ReadOnly);
    if (c.expected) {
        EXPECT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join(' ').toStdString();
        EXPECT_EQ(after.readAll(), QByteArray(c.expected));
    } else {
        // A failed save must be reported once, naming its reason, and the target must hold the
        // same bytes as before, whether it was an existing file or none.
        ASSERT_EQ(m_prompts.errors.size(), 1);
        EXPECT_TRUE(m_prompts.errors[0].contains(QStringLiteral("無法儲存")));
        EXPECT_TRUE(m_prompts.errors[0].contains(QString::fromUtf8(c.errorPart))) << m_prompts.errors[0].toStdString();
        EXPECT_EQ(after.readAll(), bytesBefore);
    }
    EXPECT_EQ(std::system((inFolder + c.afterwards).c_str()), 0) << c.afterwards;
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_folder.path()).entryList({QStringLiteral(".zelvora-*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// Saving an opened file keeps its bytes, while saving a new document over another file leaves that
// one empty. The link case says that its target does not exist because its own setup makes both
// the file and the link. The read-only file with a newline in its name is reached by the shell
// through a wildcard. The longest name is 251 letters and ".zel", 255 bytes, so a temporary name
// made by adding to it would be too long.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellSave,
    testing::Values(SaveCase{"theOpenedFileKeepsItsBytes", true, "mine.zel", true, "precious"},
                    SaveCase{"anotherExistingFileIsReplacedByAnEmptyOne", false, "other.zel", true, ""},
                    SaveCase{"aNewFileIsCreatedEmpty", false, "new.zel", false, ""},
                    SaveCase{"aFolderThatCannotTakeANewFileLeavesTheOldOneWhole", false, "/proc/version", true,
                             nullptr},
                    SaveCase{"aMissingFolderIsReported", false, "no-such-folder/saved.zel", false, nullptr},
                    SaveCase{"theLongestNameTheFolderTakesIsSaved", false, kLongestName.c_str(), false, ""},
                    SaveCase{"aReadOnlyFileIsRefusedAndKeptAsItIs", false, "mine.zel", true, nullptr,
                             "chmod 0444 mine.zel", "是唯讀檔案", "[ \"$(stat -c %a mine.zel)\" = 444 ]"},
                    SaveCase{"aReadOnlyFileIsNamedAsItsBytesAre", false, "read\nonly\u202e.zel", true, nullptr,
                             "chmod 0444 read*", "read\\x0aonly\\xe2\\x80\\xae.zel 是唯讀檔案"},
                    SaveCase{"theFileOpenedThroughALinkKeepsItsBytesAndItsLink", true, "link.zel", false,
                             "precious", "printf precious >mine.zel && ln -s mine.zel link.zel", "",
                             "[ -L link.zel ] && [ \"$(readlink link.zel)\" = mine.zel ]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, SaveAsksForANameOnceThenWritesAnEmptyDocument)
{
    ASSERT_TRUE(Start());
    const QByteArray path = PathOf("saved.zel");
    m_prompts.saveAnswer = path;
    m_app->OnCommand(ID_FILE_SAVE);
    // The second save goes to the name the first one was given, so the count stays at one.
    m_app->OnCommand(ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.saveAsked, 1);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    EXPECT_TRUE(QFileInfo(QFile::decodeName(path)).isFile());
    EXPECT_EQ(QFileInfo(QFile::decodeName(path)).size(), 0);

    // New drops the document's name, so the next save asks again. The folder in the new answer
    // does not exist, which makes that save fail with a message.
    m_app->OnCommand(ID_FILE_NEW);
    m_prompts.saveAnswer = PathOf("no-such-folder/saved.zel");
    m_app->OnCommand(ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.saveAsked, 2);
    ASSERT_EQ(m_prompts.errors.size(), 1);
    EXPECT_TRUE(m_prompts.errors[0].contains(QStringLiteral("無法儲存")));

    // A cancelled dialog is no error, so the one message from before remains the only one.
    m_prompts.saveAnswer.reset();
    m_app->OnCommand(ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.errors.size(), 1);
}

TEST_F(ShellTest, ProfileKeepsAtMostFourDistinctRecentFiles)
{
    // The third entry repeats the first and the fourth is empty, and both are dropped. The fifth
    // and sixth lie beyond the four places that are read and do not move up to fill the gap. The
    // %20 is how QSettings writes a space in an INI file.
    WriteProfile("[Recent%20File%20List]\nFile1=/a\nFile2=/b\nFile3=/a\nFile4=\nFile5=/e\nFile6=/f\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_app->RecentFiles().Entries(), (QStringList{"/a", "/b"}));
    for (const char* name : {"one", "two", "three", "four", "five"}) {
        QFile file(QFile::decodeName(PathOf(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        m_prompts.openAnswer = PathOf(name);
        m_app->OnCommand(ID_FILE_OPEN);
    }
    // The five files leave five, four, three, two in the list, the first having fallen out.
    // Opening "three" again moves it to the front instead of adding it, which gives three, five,
    // four, two.
    m_prompts.openAnswer = PathOf("three");
    m_app->OnCommand(ID_FILE_OPEN);
    EXPECT_TRUE(m_app->ExitInstance());

    QSettings profile(ProfilePath(), QSettings::IniFormat);
    profile.beginGroup(QStringLiteral("Recent File List"));
    // The two keys beyond the fourth that stood in the profile at the start must be gone too, not
    // merely be ignored.
    EXPECT_EQ(profile.childKeys(), (QStringList{"File1", "File2", "File3", "File4"}));
    EXPECT_EQ(profile.value("File1").toString(), QFile::decodeName(PathOf("three")));
    EXPECT_EQ(profile.value("File2").toString(), QFile::decodeName(PathOf("five")));
    EXPECT_EQ(profile.value("File4").toString(), QFile::decodeName(PathOf("two")));
}

struct DamagedProfile {
    const char* name;
    QByteArray text;
    QStringList readable; // the entries that can still be read from it
};

class ShellDamagedProfile : public ShellTest, public testing::WithParamInterface<DamagedProfile> {
protected:
    // The copies set aside from a damaged profile, which stand beside it under its own name with
    // an ending.
    QStringList KeptCopies() const
    {
        return QDir(QFileInfo(ProfilePath()).path()).entryList({QStringLiteral("Zelvora.ini.damaged-*")});
    }
};

TEST_P(ShellDamagedProfile, IsReadAsFarAsItCanBeAndLeftAloneWhileTheListStaysAsItIs)
{
    WriteProfile(GetParam().text);
    ASSERT_TRUE(Start());
    // The entries in this list need not exist as files; reading the profile does not look for
    // them.
    EXPECT_EQ(m_app->RecentFiles().Entries(), GetParam().readable);
    EXPECT_TRUE(m_app->ExitInstance());
    QFile profile(ProfilePath());
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    // The list has not changed, so there is nothing to save, and the damaged text must survive
    // byte for byte, whatever else it holds.
    EXPECT_EQ(profile.readAll(), GetParam().text);
    EXPECT_TRUE(KeptCopies().isEmpty());
}

TEST_P(ShellDamagedProfile, IsKeptUnderANewNameBeforeAChangedListIsWritten)
{
    WriteProfile(GetParam().text);
    ASSERT_TRUE(Start());
    QFile(QFile::decodeName(PathOf("new.zel"))).open(QIODevice::WriteOnly);
    m_prompts.openAnswer = PathOf("new.zel");
    m_app->OnCommand(ID_FILE_OPEN);
    EXPECT_TRUE(m_app->ExitInstance());

    // Exactly one copy with the old bytes. It must have been set aside before the new profile was
    // written, as the old text cannot be had from anywhere afterwards.
    const QStringList kept = KeptCopies();
    ASSERT_EQ(kept.size(), 1);
    QFile copy(QFileInfo(ProfilePath()).path() + '/' + kept[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), GetParam().text);
    QSettings fresh(ProfilePath(), QSettings::IniFormat);
    // The new profile must be whole: it parses without error and has the opened file in first
    // place.
    EXPECT_EQ(fresh.status(), QSettings::NoError);
    EXPECT_EQ(fresh.value(QStringLiteral("Recent File List/File1")).toString(), QFile::decodeName(PathOf("new.zel")));
}

// The first text is given with its length because it begins with a zero byte, at which a plain
// string would end. In the last case QSettings reads the marked value as a byte array rather than
// a string, so the entry is passed over and the next one kept.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShellDamagedProfile,
    testing::Values(DamagedProfile{"binaryJunk", QByteArray("\x00\x01\x02\xff\xfe[[[\n=\n", 12), {}},
                    DamagedProfile{"unterminatedSection",
                                   "[Recent%20File%20List]\nFile1=/kept\n[Other]\nmine=1\n[Broken\nFile1=/x\n",
                                   {"/kept"}},
                    DamagedProfile{"junkAfterTheList", QByteArray("[Recent%20File%20List]\nFile1=/kept\n\x01\xff junk\n"),
                                   {"/kept"}},
                    DamagedProfile{"aQuoteInAKey", "[Recent%20File%20List]\nFile1=/kept\nodd\"=value\n", {"/kept"}},
                    // Qt reads an unquoted comma as a list.
                    DamagedProfile{"aNameWithAnUnquotedComma", "[Recent%20File%20List]\nFile1=/x/a, b.zel\nFile2=/kept\n",
                                   {"/kept"}},
                    DamagedProfile{"aTypedEntry", "[Recent%20File%20List]\nFile1=@ByteArray(/x/y.zel)\nFile2=/kept\n",
                                   {"/kept"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, AProfileThatIsAFolderGivesAnEmptyListAndTheGameRuns)
{
    // Makes a folder at the very path of the profile, so that it can be neither read nor replaced
    // as a file.
    ASSERT_TRUE(QDir().mkpath(ProfilePath()));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_app->RecentFiles().Entries().isEmpty());
    EXPECT_TRUE(View()->IsTimerArmed());
}

TEST_F(ShellTest, TwoGamesAtOnceKeepWhatEachAdded)
{
    for (const char* name : {"first.zel", "second.zel"})
        QFile(QFile::decodeName(PathOf(name))).open(QIODevice::WriteOnly);
    ScriptedPrompts otherPrompts;
    ASSERT_TRUE(Start());
    CZelvoraApp other(otherPrompts);
    // Both applications start from the same empty profile, so neither has the other's file in its
    // own list. Only looking at the profile again when saving can bring the two together.
    ASSERT_TRUE(other.InitInstance({}));
    m_prompts.openAnswer = PathOf("first.zel");
    m_app->OnCommand(ID_FILE_OPEN);
    otherPrompts.openAnswer = PathOf("second.zel");
    other.OnCommand(ID_FILE_OPEN);
    // The second game saves first. The one that saves last puts its own file in front and keeps
    // the other's after it, hence first.zel before second.zel.
    EXPECT_TRUE(other.ExitInstance());
    EXPECT_TRUE(m_app->ExitInstance());

    QSettings profile(ProfilePath(), QSettings::IniFormat);
    profile.beginGroup(QStringLiteral("Recent File List"));
    EXPECT_EQ(profile.value("File1").toString(), QFile::decodeName(PathOf("first.zel")));
    EXPECT_EQ(profile.value("File2").toString(), QFile::decodeName(PathOf("second.zel")));
}

TEST_F(ShellTest, RecentFilesKeepOneAbsolutePathPerFile)
{
    // The folder must exist, because two of the names below lead through it and back out.
    QDir().mkpath(m_folder.filePath(QStringLiteral("sub")));
    QFile(QFile::decodeName(PathOf("notes.txt"))).open(QIODevice::WriteOnly);
    const QString before = QDir::currentPath();
    // The relative names mean files in the test's folder only while it is the working folder. The
    // former one is restored before the checks, as it belongs to the whole process and this folder
    // is about to be removed.
    ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
    ASSERT_TRUE(Start());
    for (const char* name : {"notes.txt", "./sub/../notes.txt", "sub//..//notes.txt"}) {
        m_prompts.openAnswer = QByteArray(name);
        m_app->OnCommand(ID_FILE_OPEN);
    }
    m_prompts.openAnswer = PathOf("notes.txt");
    m_app->OnCommand(ID_FILE_OPEN);
    QDir::setCurrent(before);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    // Four openings by four spellings leave one entry, the absolute path without the detours.
    EXPECT_EQ(m_app->RecentFiles().Entries(), QStringList{QFile::decodeName(PathOf("notes.txt"))});
}

TEST_F(ShellTest, ANameThatIsNotUtf8OpensButStaysOutOfTheList)
{
    ASSERT_TRUE(Start());
    // The byte ff occurs in no valid UTF-8 text. The file is made with fopen, which takes the
    // bytes as they are, without a conversion to text and back.
    const QByteArray path = QFile::encodeName(m_folder.path()) + "/odd-\xff-name";
    FILE* file = std::fopen(path.constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    m_prompts.openAnswer = path;
    m_app->OnCommand(ID_FILE_OPEN);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    EXPECT_TRUE(m_app->RecentFiles().Entries().isEmpty());
}

TEST_F(ShellTest, AProfileThatCannotBeWrittenIsReportedAndNothingElse)
{
    // A file where the configuration folder should be: no one can create
    // the profile below it, root included.
    const QString blocker = m_folder.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Replaces the value from SetUp and must come before the start, which takes the configuration
    // folder from it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
    ASSERT_TRUE(Start());
    // The blocking file is itself a readable regular file, so opening it succeeds and changes the
    // list. Without that change there would be nothing to save and the exit could not fail.
    m_prompts.openAnswer = QFile::encodeName(blocker);
    m_app->OnCommand(ID_FILE_OPEN);
    EXPECT_FALSE(m_app->ExitInstance());
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}

// The title bar that windows draw themselves under Wayland: only the buttons
// asked for, none taking the keyboard from the game; the window's caption,
// drawn again when it changes; the bar across the window's top, above its
// contents, at every width.
TEST(CaptionBar, OffersItsButtonsAndFollowsTheWindow)
{
    struct Case {
        CCaptionBar::Buttons buttons;
        int count;
    };
    for (const Case& c : {Case{CCaptionBar::Buttons::MinimizeAndClose, 2}, Case{CCaptionBar::Buttons::CloseOnly, 1}}) {
        SCOPED_TRACE(c.count);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Zelvora"));
        window.resize(400, 300);
        CCaptionBar* bar = CCaptionBar::Install(&window, Qt::Window, c.buttons);
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        EXPECT_EQ(bar->geometry(), QRect(0, 0, 400, bar->sizeHint().height()));
        // The bar takes its height from the top of the window's contents area, so contents laid
        // out in that area begin below the bar.
        EXPECT_EQ(window.contentsRect().top(), bar->height());
        window.resize(500, 300);
        EXPECT_EQ(bar->width(), 500);
        // A QRect's right is its last column: in a width of 500 that is 499, so 498 leaves one
        // column free beside the button. It also shows that the button moves along when the window
        // is widened.
        EXPECT_EQ(bar->CloseButton()->geometry().right(), 500 - 2);

        const auto buttons = bar->findChildren<QToolButton*>();
        EXPECT_EQ(buttons.size(), c.count);
        for (QToolButton* button : buttons)
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

        const QImage before = bar->grab().toImage();
        window.setWindowTitle(QStringLiteral("Zelvora - a much longer caption"));
        // The change of title has to reach the bar and be painted before the second picture is
        // taken.
        QApplication::processEvents();
        EXPECT_NE(bar->grab().toImage(), before);

        // Null when the bar was asked for with a close button only. After the click the window is
        // brought back, so that the close button can be tried on a visible window.
        if (QToolButton* minimize = bar->MinimizeButton()) {
            QTest::mouseClick(minimize, Qt::LeftButton);
            EXPECT_TRUE(window.isMinimized());
            window.showNormal();
        }
        QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
    }
}

// A dialog that Qt has laid out and is about to show, such as a file
// dialog or the question it asks, takes the bar above what it held and
// grows by the bar's height, without being made again.
TEST(CaptionBar, OnADialogAboutToShowGrowsItByTheBar)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QStringLiteral("taken.zel"));
    layout->addWidget(text);
    dialog.resize(300, 200);
    CCaptionBar* bar = nullptr;
    WId native = 0;
    WId shown = 0;
    QRect textPlace;
    struct ShowWatcher : QObject {
        std::function<void()> onShow;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The callback is taken out before it is called, so it runs for the first Show only; a
            // further Show that its own work may cause finds it empty. Returning false lets the
            // dialog receive the event as usual.
            if (event->type() == QEvent::Show && onShow)
                std::exchange(onShow, nullptr)();
            return false;
        }
    } watcher;
    watcher.onShow = [&] {
        native = dialog.winId();
        bar = CCaptionBar::InstallOnShow(&dialog, CCaptionBar::Buttons::CloseOnly);
    };
    dialog.installEventFilter(&watcher);
    // Runs inside exec(), after the dialog has been shown. The places are read here, while the
    // dialog is still up, and rejecting it lets exec() return.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.winId();
        textPlace = text->geometry();
        dialog.reject();
    });
    dialog.exec();

    ASSERT_NE(bar, nullptr);
    // The same native id before the bar was put in and after the dialog was shown, so the window
    // was not destroyed and made again although its flags changed.
    EXPECT_EQ(shown, native);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(bar->findChildren<QToolButton*>().size(), 1);
    EXPECT_EQ(dialog.size(), QSize(300, 200 + bar->height()));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, bar->height()));
    EXPECT_GE(textPlace.top(), bar->height());
    // The dialog grew by the height of the bar, so the text keeps the room it asked for and is not
    // squeezed to make place.
    EXPECT_GE(textPlace.height(), text->sizeHint().height());
}

// The overflow buttons' icons, loaded late, are the platform style's own,
// in both directions.
TEST(AppStyle, OverflowIconsAreTheBaseStylesOwn)
{
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    const CAppStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        SCOPED_TRACE(icon);
        const QIcon late = style.standardIcon(icon);
        ASSERT_FALSE(late.isNull());
        // These arrows point another way when the layout runs from right to left, so the icon is
        // fetched and drawn anew in each direction. The direction is set for the whole application
        // and is put back after the loop.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QApplication::setLayoutDirection(direction);
            const QImage expected = base->standardIcon(icon).pixmap(16).toImage();
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(style.standardIcon(icon).pixmap(16).toImage(), expected);
        }
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // An icon that is not one of the two overflow arrows must come through unchanged as well.
    EXPECT_EQ(style.standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16).toImage(),
              base->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16).toImage());
}

// Every text the program shows is written in English in its code and shown
// in Chinese from the translation table; one the table lacks would reach
// the player in English.
TEST(Translations, EveryTextInTheCodeHasItsChinese)
{
    // Finds tr("...") and translate("Context", "..."). The first group is the context, empty for
    // tr(), and the second is the text, in which an escaped quote does not end the match. The word
    // boundary keeps names that merely end in tr from matching.
    const QRegularExpression shown(QStringLiteral(R"re(\b(?:tr\(|translate\("(\w+)",\s*)"((?:[^"\\]|\\.)*)")re"));
    // A member function's definition, at the start of a line: tr() in its
    // body speaks for its class, as Qt's own tools read it.
    const QRegularExpression definition(QStringLiteral(R"re(^\w[^\n(]*?\b(\w+)::~?\w+\()re"),
                                        QRegularExpression::MultilineOption);
    int found = 0;
    for (const char* folder : {"app", "desktop", "view"}) {
        const QDir sources(QStringLiteral(ZELVORA_SOURCE_DIR "/") + QLatin1String(folder));
        for (const QString& name : sources.entryList({QStringLiteral("*.cpp")})) {
            QFile file(sources.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& match : shown.globalMatch(code)) {
                QString context = match.captured(1);
                // For tr() the context is the class of the last member function defined above the
                // call. A line that begins with void CFoo::Bar( gives CFoo. The definitions come
                // in the order of the text, so the search stops at the first one beyond the call.
                if (context.isEmpty()) {
                    for (const QRegularExpressionMatch& enclosing : definition.globalMatch(code)) {
                        if (enclosing.capturedStart() > match.capturedStart())
                            break;
                        context = enclosing.captured(1);
                    }
                }
                // The match is source code, where a line break is a backslash and an n. The
                // translation is looked up by the text the program has at run time, so that pair
                // becomes a real line break.
                const QByteArray source = match.captured(2).replace(QStringLiteral("\\n"), QStringLiteral("\n")).toUtf8();
                const QString chinese = QCoreApplication::translate(context.toUtf8().constData(), source.constData());
                // translate() gives the source text back when it finds no translation, so getting
                // it back unchanged means that the table lacks it.
                EXPECT_NE(chinese, QString::fromUtf8(source)) << name.toStdString() << ": " << source.constData();
                ++found;
            }
        }
    }
    // Guards the test itself: with a pattern or folder that no longer fits the sources, the loops
    // would find nothing and pass.
    EXPECT_GT(found, 0);
}

// The browser page's script asks for its texts as tr('Context', 'English')
// from the same table, which the build puts into the page.
TEST(Translations, EveryTextInThePageHasItsChinese)
{
    // The page's own form with single quotes and the context in the call, so no enclosing class
    // has to be searched for.
    const QRegularExpression shown(QStringLiteral(R"re(\btr\('(\w+)',\s*'((?:[^'\\]|\\.)*)'\))re"));
    QFile file(QStringLiteral(ZELVORA_SOURCE_DIR "/web/zelvora-page.js"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(file.readAll());
    int found = 0;
    for (const QRegularExpressionMatch& match : shown.globalMatch(code)) {
        const QByteArray source = match.captured(2).toUtf8();
        const QString chinese = QCoreApplication::translate(match.captured(1).toUtf8().constData(), source.constData());
        EXPECT_NE(chinese, QString::fromUtf8(source)) << "zelvora-page.js: " << source.constData();
        ++found;
    }
    EXPECT_GT(found, 0);
}

// One command line and all that must come of it. An empty output or error part matches any text,
// so it checks nothing. An empty file name also means that no file is to be opened at the start.
struct CommandLineCase {
    std::vector<const char*> arguments;
    CommandLineOutcome::Action action;
    int status;
    const char* outputPart;
    const char* errorPart;
    const char* file;
    const char* record = "";
    const char* replay = "";
    bool overwrite = false;
};

class CommandLineParsing : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineParsing, GivesTheStartOrTheExit)
{
    const CommandLineCase& c = GetParam();
    std::vector<char*> argv{const_cast<char*>("zelvora")};
    for (const char* argument : c.arguments)
        argv.push_back(const_cast<char*>(argument));
    // The version text comes from a function passed in, so the parser can be run here without the
    // program's resources. The name of the program is the first argument, as the system passes it.
    const CommandLineOutcome outcome =
        ParseCommandLine(int(argv.size()), argv.data(), [] { return QStringLiteral("Zelvora Application 1, 0, 0, 1"); });
    EXPECT_EQ(outcome.action, c.action);
    EXPECT_EQ(outcome.exitStatus, c.status);
    EXPECT_TRUE(outcome.standardOutput.contains(QString::fromUtf8(c.outputPart))) << outcome.standardOutput.toStdString();
    EXPECT_TRUE(outcome.standardError.contains(QString::fromUtf8(c.errorPart))) << outcome.standardError.toStdString();
    EXPECT_EQ(outcome.info.fileName, QByteArray(c.file));
    // A file name and the command to open it go together: neither may be set without the other.
    EXPECT_EQ(outcome.info.shellCommand == CCommandLineInfo::Shell::FileOpen, *c.file != '\0');
    EXPECT_EQ(outcome.info.recordPath, QByteArray(c.record));
    EXPECT_EQ(outcome.info.replayPath, QByteArray(c.replay));
    EXPECT_EQ(outcome.info.overwriteRecording, c.overwrite);
}

// After "--" a word with a dash is a file, and after --replay it is that option's value. Names
// with the byte ff must arrive unchanged. A line that makes no sense exits with status 2 and
// writes its reason to the error output, while --help and --version exit with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParsing,
    testing::Values(CommandLineCase{{}, CommandLineOutcome::Action::Run, 0, "", "", ""},
                    CommandLineCase{{"game.zel"}, CommandLineOutcome::Action::Run, 0, "", "", "game.zel"},
                    CommandLineCase{{"--", "-odd"}, CommandLineOutcome::Action::Run, 0, "", "", "-odd"},
                    CommandLineCase{{"bad-\xff"}, CommandLineOutcome::Action::Run, 0, "", "", "bad-\xff"},
                    CommandLineCase{{"--help"}, CommandLineOutcome::Action::Exit, 0, "Usage: zelvora [options] [file]",
                                    "", ""},
                    CommandLineCase{{"--version"}, CommandLineOutcome::Action::Exit, 0,
                                    "Zelvora Application 1, 0, 0, 1", "", ""},
                    CommandLineCase{{"--bogus"}, CommandLineOutcome::Action::Exit, 2, "", "bogus", ""},
                    CommandLineCase{{"a", "b"}, CommandLineOutcome::Action::Exit, 2, "", "only one file", ""},
                    CommandLineCase{{"--record", "game.zrec", "doc"}, CommandLineOutcome::Action::Run, 0, "", "",
                                    "doc", "game.zrec"},
                    CommandLineCase{{"--record=g-\xff.zrec", "--overwrite"}, CommandLineOutcome::Action::Run, 0, "",
                                    "", "", "g-\xff.zrec", "", true},
                    CommandLineCase{{"--replay", "-odd.zrec"}, CommandLineOutcome::Action::Run, 0, "", "", "", "",
                                    "-odd.zrec"},
                    CommandLineCase{{"--record"}, CommandLineOutcome::Action::Exit, 2, "", "Missing value", ""},
                    CommandLineCase{{"--record", "a", "--replay", "b"}, CommandLineOutcome::Action::Exit, 2, "",
                                    "cannot be used together", ""},
                    CommandLineCase{{"--overwrite"}, CommandLineOutcome::Action::Exit, 2, "", "goes with --record",
                                    ""}));

// The paints a window gets that no step caused: a dialog or a menu that
// covered the view closes (the offscreen platform, like a Wayland
// compositor, keeps the window's pixels and reports nothing itself). Each
// is one paint, the sky on by a step, and a recording writes it down.
TEST_F(ShellTest, ADialogOrMenuClosingOverTheViewPaintsItOnce)
{
    ASSERT_TRUE(Start());
    // On a desktop that reports uncovering by itself, the paint would come from there and this
    // test would say nothing about the program's own watch.
    ASSERT_FALSE(CUncoveringWatch::DesktopReportsUncovering());
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->ScrollY() != 0; }, 5000)) << "no first paint";
    // Nothing steps meanwhile, so that only these paints move the sky.
    View()->killTimer(View()->GameTimerId());
    const std::string path = PathOf("game.zrec").toStdString();
    std::string error;
    auto recorder = script::Recorder::Create(path, false, "Zelvora 1.0.0.1", &error);
    ASSERT_NE(recorder, nullptr) << error;
    ASSERT_TRUE(m_app->StartRecording(std::move(recorder), QByteArray::fromStdString(path)));

    // Opens and closes something over the view and expects exactly one paint. It waits until the
    // sky moves, then lets the remaining events run, so that a second paint would also have moved
    // it by the time the value is compared.
    const auto closes = [this](const char* what, const std::function<void()>& openAndClose) {
        SCOPED_TRACE(what);
        // Steps between them, as a second report of one uncovering within
        // a step is taken for the first.
        Tick();
        Tick();
        QCoreApplication::processEvents();
        const std::int32_t before = View()->ScrollY();
        openAndClose();
        EXPECT_TRUE(QTest::qWaitFor([&] { return View()->ScrollY() != before; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(View()->ScrollY(), (before + 10) % 700);
    };
    closes("the About box", [this] {
        // Queued beforehand, because the command does not return until the box is closed. The key
        // is sent from inside the box's own loop.
        QTimer::singleShot(0, [] {
            if (QWidget* about = QApplication::activeModalWidget())
                QTest::keyClick(about, Qt::Key_Return);
        });
        m_app->OnCommand(ID_APP_ABOUT);
    });
    closes("the File menu", [this] {
        QMenuBar* bar = Frame()->menuBar();
        bar->setActiveAction(bar->actions()[0]);
        QMenu* file = MenuOf(Frame(), 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        QTest::keyClick(file, Qt::Key_Escape);
        bar->setActiveAction(nullptr);
    });
    m_app.reset();
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One paint for the box and one for the menu. The ticks between them paint too, but those
    // paints belong to steps and are not written down.
    EXPECT_EQ(file.readAll().count("\npaint\n"), 2);
}

// A picture of one-pixel columns in two colours, `even` first, as a screen
// of device pixel ratio `ratio` shows it in `shown`: whole squares at a
// whole ratio, and at a fractional one no column shown as two full screen
// pixels beside a neighbour shown as one.
void ExpectColumnsShownEvenly(const QImage& shown, double ratio, Pixel even, Pixel odd)
{
    int row = shown.height() / 2;
    const auto at = [&](int x) { return Pixel(shown.pixel(x, row)) | 0xFF000000u; };
    if (ratio == std::floor(ratio)) {
        // At a whole ratio each column is that many screen pixels wide, so x divided by the ratio
        // gives the column: at 2, pixels 0 and 1 are even, 2 and 3 odd. As many rows as the ratio
        // are checked, which is the height of one square.
        for (; row < shown.height() / 2 + int(ratio); ++row)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_EQ(at(x), (x / int(ratio)) % 2 ? odd : even) << "column " << x << ", row " << row;
        return;
    }
    // How much of the row each column covers: a full pixel of its colour
    // counts whole, a blend of two neighbours counts in part for each.
    // Nearest-neighbour scaling would give some columns one screen pixel and
    // others two.
    const auto oddShare = [&](Pixel pixel) {
        // The share of the odd colour in a blend, measured in red alone, so the two colours must
        // differ there. With red 16 for even and 240 for odd, a red of 128 gives 112 / 224 = 0.5.
        return (int((pixel >> 16) & 0xFF) - int((even >> 16) & 0xFF)) /
               double(int((odd >> 16) & 0xFF) - int((even >> 16) & 0xFF));
    };
    // The last entry is the column being measured; its index is one less than the size, so an odd
    // size means an even column. At a ratio of 1.5 the pixels are even, half and half, odd: column
    // 0 gets 1 + 0.5, the other half opens column 1, and the next full pixel brings that to 1.5
    // too.
    std::vector<double> cover(1, 0.0);
    for (int x = 0; x < shown.width(); ++x) {
        const double share = oddShare(at(x));
        const double own = cover.size() % 2 ? 1 - share : share; // column 0 is even
        if (own > 0.999) {
            cover.back() += 1;
        } else {
            cover.back() += own;
            // A pixel that is not wholly of this column's colour ends the column, and what is left
            // of it already belongs to the next. If the pixel is wholly the next colour, this
            // column gains nothing and the next starts at 1.
            cover.push_back(1 - own);
        }
    }
    // The first and last columns may be cut by the row's ends.
    const auto [least, most] = std::minmax_element(cover.begin() + 1, cover.end() - 1);
    // The limits lie half a pixel on either side of the ratio and are themselves excluded. At 1.5
    // they are 1 and 2, just what unsmoothed scaling would give by turns, so such a picture fails.
    EXPECT_GT(*least, ratio - 0.5);
    EXPECT_LT(*most, ratio + 0.5);
    EXPECT_EQ(at(0), even);
}

// The frame as a scaled screen shows it, at whole and fractional device
// pixel ratios: a frame of one-pixel columns in two colours must come out
// as whole squares at a whole ratio, and at a fractional one with no frame
// pixel shown as two full screen pixels beside a neighbour shown as one.
// One view paints at every ratio in turn, as a window moved from screen to
// screen does.
TEST(PaintTarget, FramePixelsAreSquaresOrSmoothedEvenlyAtEveryRatio)
{
    const Pixel even = Rgb(0x10, 0x40, 0xC0);
    const Pixel odd = Rgb(0xF0, 0xE0, 0x20);
    CPaintTarget target;
    // The ratio 1.5 comes twice, the second time after a larger one, so anything the target keeps
    // from an earlier size must not show in a later picture.
    for (const double ratio : {1.0, 2.0, 3.0, 1.25, 1.5, 1.75, 2.5, 1.5}) {
        SCOPED_TRACE(ratio);
        const QSize view(800, 560);
        // The window in screen pixels: at 1.25 it is 1000 x 700. Setting its ratio lets the
        // painter go on working in the view's 800 x 560 logical pixels.
        QImage window((QSizeF(view) * ratio).toSize(), QImage::Format_RGB32);
        window.setDevicePixelRatio(ratio);
        window.fill(Qt::black);
        {
            QPainter painter(&window);
            // Drawing goes to the surface that Begin returns, and End, called with the same
            // painter, completes the picture. The block around it ends the painter before the
            // window's pixels are read.
            CSurface& surface = target.Begin(painter, view);
            CBitmap columns;
            // The frame is 600 rows high and the view 560, as in the program, so the rows at the
            // bottom have no place in the window.
            columns.Create(800, 600);
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    columns.MutableRow(y)[x] = x % 2 ? odd : even;
            CSurface source;
            source.SelectBitmap(&columns);
            surface.BitBlt(0, 0, 800, 600, source, 0, 0, SRCCOPY);
            target.End(painter);
        }
        ExpectColumnsShownEvenly(window, ratio, even, odd);
    }
}

// The About box's icon, at the same ratios: its pixels as sharp and even as
// the frame's.
TEST(Icons, IconPixelsAreSquaresOrSmoothedEvenlyAtEveryRatio)
{
    const Pixel even = Rgb(0x10, 0x40, 0xC0);
    const Pixel odd = Rgb(0xF0, 0xE0, 0x20);
    QImage icon(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            icon.setPixel(x, y, x % 2 ? odd : even);
    for (const double ratio : {1.0, 2.0, 3.0, 1.25, 1.5, 1.75}) {
        SCOPED_TRACE(ratio);
        const QPixmap pixmap = IconAtRatio(icon, ratio);
        // The pixmap has more pixels at a higher ratio but must still take up 32 x 32 in the
        // layout, or the dialog around it would shift from screen to screen.
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), icon.size());
        ExpectColumnsShownEvenly(pixmap.toImage(), ratio, even, odd);
    }
}

// On a scaled screen the pointer lies between logical pixels as the window
// system reports it, and Qt picks the widget it goes to by the nearest; the
// game hears the frame pixel under it at every ratio, the view's last column
// and row included, and a press there fires.
TEST_F(ShellTest, ThePointerIsTheFramePixelUnderItAtEveryRatio)
{
    ASSERT_TRUE(Start());
    const struct {
        double ratio;
        // The pointer in screen pixels; divided by the ratio and cut down to a whole number it
        // gives the frame pixel. 941 at 2 is 470.5 and belongs to 470, where rounding would say
        // 471. At 1.5, 706 is 470.67 and still 470, while 707 is 471.33 and thus 471.
        int screenX, screenY;
        CPoint frame;
    } cases[] = {
        {1.0, 470, 490, {470, 490}}, {2.0, 941, 981, {470, 490}}, {2.0, 940, 980, {470, 490}},
        {1.5, 705, 735, {470, 490}}, {1.5, 706, 736, {470, 490}}, {1.5, 707, 737, {471, 491}},
        {1.25, 589, 613, {471, 490}},
    };
    QWindow* window = Frame()->windowHandle();
    const QPointF viewInWindow(View()->mapTo(Frame(), QPoint(0, 0)));
    // Sent to the window and not to the view, so that Qt's own choice of the receiving widget is
    // part of what is tested.
    const auto send = [&](QEvent::Type type, QPointF inView, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF inWindow = viewInWindow + inView;
        QMouseEvent event(type, inWindow, inWindow, window->mapToGlobal(inWindow), button, held, {});
        QCoreApplication::sendEvent(window, &event);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        send(QEvent::MouseMove, QPointF(c.screenX / c.ratio, c.screenY / c.ratio), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(View()->Game().GetTarget(), c.frame) << c.screenX << ", " << c.screenY;
    }
    // The last screen pixel of the view's last column and row.
    const int right = View()->width() - 1;
    const int bottom = View()->height() - 1;
    for (const double ratio : {2.0, 3.0, 1.5}) {
        SCOPED_TRACE(ratio);
        // Less than one logical pixel from the view's right edge: at a ratio of 2 it is the width
        // less 0.5. Rounded to the nearest whole number that would already be outside the view,
        // yet it is still its last column.
        const QPointF lastColumn(View()->width() - 1 / ratio, 300.0);
        send(QEvent::MouseMove, lastColumn, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(View()->Game().GetTarget(), (CPoint{right, 300}));
        send(QEvent::MouseMove, QPointF(400.0, View()->height() - 1 / ratio), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(View()->Game().GetTarget(), (CPoint{400, bottom}));
        const int before = View()->Game().GetPlayerMissiles().GetCount();
        send(QEvent::MouseButtonPress, lastColumn, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, lastColumn, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(View()->Game().GetPlayerMissiles().GetCount(), before + 1) << "a press on the view's last column";
    }
    // A double click there, as the window system reports it, Qt making the
    // double click of its second press: two presses.
    const QPointF lastColumn = viewInWindow + QPointF(View()->width() - 0.5, 300.0);
    const int before = View()->Game().GetPlayerMissiles().GetCount();
    // Two presses 100 ms apart by their time stamps, each released 5 ms later, close enough for Qt
    // to take the second as a double click. They go in where the platform's own events do, so Qt
    // makes the double click itself. The game must still count two shots.
    for (const int at : {0, 10}) {
        const ulong time = 1000000 + ulong(at) * 10;
        qt_handleMouseEvent(window, lastColumn, window->mapToGlobal(lastColumn), Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, {}, int(time));
        qt_handleMouseEvent(window, lastColumn, window->mapToGlobal(lastColumn), Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, {}, int(time + 5));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(View()->Game().GetPlayerMissiles().GetCount(), before + 2) << "a double click on the view's last column";
}

// A tick that comes before the window has shown its first frame, as one
// can while a compositor maps the window, is dropped: every shell shows the
// frame before the first step, and a replay's frames stay the simulator's.
TEST(View, TicksBeforeTheFirstFrameAreDropped)
{
    CZelvoraView view;
    view.resize(800, 560);
    // Arms the timer while the view is not yet on the screen, which gives the tick its id. The
    // same event is sent once before the first frame and once after it, so the first frame is all
    // that differs.
    view.OnInitialUpdate();
    QTimerEvent tick(view.GameTimerId());
    QCoreApplication::sendEvent(&view, &tick);
    EXPECT_EQ(view.Session().Steps(), 0u);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.ScrollY() != 0; }, 5000)) << "no first paint";
    QCoreApplication::sendEvent(&view, &tick);
    // Exactly one: the early tick was dropped and not saved up to be made good later.
    EXPECT_EQ(view.Session().Steps(), 1u);
}

} // namespace
