#include "Files.h"
#include "TestSupport.h"

#include "session/FramePainter.h"
#include "web/ImageData.h"
#include "web/KeyState.h"
#include "web/PageGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct KeyStateCase {
    const char* name;
    int buttons;
    bool shift;
    bool control;
    std::uint32_t flags;
};

class PageKeyState : public testing::TestWithParam<KeyStateCase> {};

// The browser numbers its buttons 1 primary, 2 secondary, 4 middle; the
// window's bits are 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle.
TEST_P(PageKeyState, IsTheWindowsKeyStateWord)
{
    const KeyStateCase& c = GetParam();
    EXPECT_EQ(KeyStateFlags(c.buttons, c.shift, c.control), c.flags);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageKeyState,
                         testing::Values(KeyStateCase{"nothing", 0, false, false, 0},
                                         KeyStateCase{"left", 1, false, false, MK_LBUTTON},
                                         KeyStateCase{"right", 2, false, false, MK_RBUTTON},
                                         KeyStateCase{"middle", 4, false, false, MK_MBUTTON},
                                         KeyStateCase{"leftWithShift", 1, true, false, MK_LBUTTON | MK_SHIFT},
                                         KeyStateCase{"leftWithCtrl", 1, false, true, MK_LBUTTON | MK_CONTROL},
                                         KeyStateCase{"leftAndRight", 3, false, false, MK_LBUTTON | MK_RBUTTON},
                                         KeyStateCase{"everything", 7, true, true, 0x1F},
                                         // The back and forward buttons have no bit in the window's word.
                                         KeyStateCase{"backAndForward", 8 | 16, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame pixel's bytes in the canvas's image data are red, green, blue,
// alpha, row after row, whatever the bitmap's stride.
TEST(PageImageData, HoldsEachPixelAsRedGreenBlueAlpha)
{
    // Two rows of two pixels, laid out three pixels apart.
    Pixel pixels[] = {0xFF112233u, 0x80AABBCCu, 0xDEADBEEFu, 0xFF000000u, 0xFFFFFFFFu, 0xDEADBEEFu};
    CBitmap frame;
    frame.Attach(pixels, 2, 2, 3);
    std::vector<std::uint8_t> rgba(2 * 2 * 4, 0x55);
    ToImageData(frame, rgba.data());
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0xFF, 0xAA, 0xBB, 0xCC, 0x80, 0x00, 0x00, 0x00,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

class PageGameTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Make()); }

    std::string PathOf(const char* name) const { return m_folder.PathOf(name); }
    void Write(const char* name, const std::string& text) const { std::ofstream(PathOf(name)) << text; }

    // A page's game on a clock that stands at a second the test sets, its
    // replays' ends kept.
    std::unique_ptr<CPageGame> MakeGame()
    {
        CPageGame::Events events;
        events.replayEnded = [this](const ReplayEnd& end) { m_ends.push_back(end); };
        events.recordingStopped = [this](const std::string& reason) { m_stopped = reason; };
        return std::make_unique<CPageGame>(PathOf("page.zrec"), "Zelvora test", std::move(events),
                                           [this] { return m_seconds; });
    }

    // The lines of the page's recording that name the pointer.
    std::vector<std::string> PointerLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(FileText(PathOf("page.zrec")));
        for (std::string line; std::getline(text, line);)
            if (line.rfind("move ", 0) == 0 || line.rfind("press ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    ScratchFolder m_folder{"zelvora-page"};
    std::int64_t m_seconds = 1700000000;
    std::vector<ReplayEnd> m_ends;
    std::string m_stopped;
};

struct PointerCase {
    const char* name;
    bool press;
    CPoint point;
    int button;
    int buttons;
    bool shift;
    const char* recorded; // nothing when the game is not told
};

class PagePointer : public PageGameTest, public testing::WithParamInterface<PointerCase> {};

// The window's rules: the game hears the pointer only over the view, a
// move carries no flags, and only a press of the left button reaches it,
// with the key state.
TEST_P(PagePointer, ReachesTheGameAsInTheWindow)
{
    const PointerCase& c = GetParam();
    auto game = MakeGame();
    game->Paint();
    if (c.press)
        game->OnPointerDown(c.point, c.button, c.buttons, c.shift, false);
    else
        game->OnPointerMove(c.point);
    game->OnTimer();
    const std::vector<std::string> lines = PointerLines();
    if (c.recorded)
        EXPECT_EQ(lines, std::vector<std::string>{c.recorded});
    else
        EXPECT_TRUE(lines.empty()) << lines.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PagePointer,
    testing::Values(PointerCase{"moveInside", false, {10, 20}, -1, 0, false, "move 10 20"},
                    PointerCase{"moveAtTheLastPixel", false, {799, 599}, -1, 0, false, "move 799 599"},
                    PointerCase{"moveLeftOfTheView", false, {-1, 20}, -1, 0, false, nullptr},
                    PointerCase{"moveRightOfTheView", false, {800, 20}, -1, 0, false, nullptr},
                    PointerCase{"moveBelowTheView", false, {10, 600}, -1, 0, false, nullptr},
                    PointerCase{"leftPress", true, {10, 20}, 0, 1, false, "press 10 20 1"},
                    PointerCase{"leftPressWithShift", true, {10, 20}, 0, 1, true, "press 10 20 5"},
                    PointerCase{"leftPressWithRightHeld", true, {10, 20}, 0, 3, false, "press 10 20 3"},
                    PointerCase{"rightPress", true, {10, 20}, 2, 2, false, nullptr},
                    PointerCase{"middlePress", true, {10, 20}, 1, 4, false, nullptr},
                    PointerCase{"leftPressAboveTheView", true, {10, -1}, 0, 1, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageGameTest, ARefusedRecordingLeavesTheGameAndItsRecordingAsTheyWere)
{
    auto game = MakeGame();
    game->Paint();
    for (int i = 0; i < 5; ++i) {
        game->OnPointerMove(CPoint{300 + 10 * i, 400});
        game->OnTimer();
    }
    const CGameSession* session = &game->Session();
    const std::string stateLine = session->StateLine();
    const std::string recorded = FileText(PathOf("page.zrec"));

    struct Bad {
        const char* name;
        std::string text;
        std::uint64_t line;
    };
    const Bad cases[] = {
        {"unknown", "clock 1\nstep\nfly 2 3\n", 3},
        {"tooLong", "step\n" + std::string(5000, 'x') + "\n", 2},
        {"badStateTick", "step 2\nstate 1 0123456789abcdef\n", 2},
    };
    for (const Bad& bad : cases) {
        Write(bad.name, bad.text);
        const auto refusal = game->OpenReplay(PathOf(bad.name), bad.name);
        ASSERT_TRUE(refusal.has_value()) << bad.name;
        EXPECT_EQ(refusal->line, bad.line) << bad.name << ": " << refusal->reason;
    }
    const auto missing = game->OpenReplay(PathOf("missing"), "missing");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->line, 0u);

    EXPECT_EQ(&game->Session(), session);
    EXPECT_EQ(game->Session().StateLine(), stateLine);
    EXPECT_FALSE(game->Session().ReplayProgress().has_value());
    game->OnTimer();
    const std::string after = FileText(PathOf("page.zrec"));
    EXPECT_EQ(after.substr(0, recorded.size()), recorded);
    EXPECT_GT(after.size(), recorded.size());
    EXPECT_TRUE(m_ends.empty());
    EXPECT_TRUE(m_stopped.empty()) << m_stopped;
}

// A recording plays in a game of its own from its first step, as it was
// recorded, and the page's recording starts again with it, so that it
// replays the replayed game and what was played after it.
TEST_F(PageGameTest, ARecordingPlaysInANewGameWhichIsRecordedFromItsStart)
{
    Write("played.zrec", "clock 1700000100\nmove 300 300\nstep\nmove 320 310\npress 320 310 1\nstep 2\npaint\nstep\n");
    auto game = MakeGame();
    game->Paint();
    for (int i = 0; i < 3; ++i) {
        game->OnPointerMove(CPoint{500, 200});
        game->OnTimer();
    }

    ASSERT_FALSE(game->OpenReplay(PathOf("played.zrec"), "played.zrec").has_value());
    EXPECT_EQ(game->Session().Steps(), 0u);
    EXPECT_EQ(game->Session().ReplayProgress(), std::make_optional(std::pair<std::string, std::uint64_t>(
                                                    "played.zrec", 0)));
    // The pointer is the replay's while it plays.
    for (int i = 0; i < 4; ++i) {
        game->OnPointerMove(CPoint{100, 100});
        game->OnTimer();
    }
    EXPECT_TRUE(m_ends.empty());
    game->OnTimer();
    ASSERT_EQ(m_ends.size(), 1u);
    EXPECT_EQ(m_ends[0].outcome, script::Player::Outcome::Ended);
    EXPECT_EQ(m_ends[0].steps, 4u);
    EXPECT_EQ(game->Session().Steps(), 5u);
    game->OnPointerMove(CPoint{100, 100});
    game->OnTimer();

    const std::string recording = FileText(PathOf("page.zrec"));
    EXPECT_EQ(recording.rfind("# Zelvora test recording\n", 0), 0u) << recording;
    EXPECT_EQ(CountOf(recording, "\nstep\n"), 6);
    EXPECT_EQ(PointerLines(),
              (std::vector<std::string>{"move 300 300", "move 320 310", "press 320 310 1", "move 100 100"}));
    EXPECT_EQ(CountOf(recording, "\npaint\n"), 1);
    const std::string command = std::string(ZELVORA_SIM) + " --check " + PathOf("page.zrec");
    EXPECT_EQ(std::system(command.c_str()), 0) << recording;
}

// The image is the frame the session painted last, in the canvas's bytes.
TEST_F(PageGameTest, TheImageIsTheLastFramePainted)
{
    auto game = MakeGame();
    game->Paint();
    game->OnTimer();
    game->OnTimer();

    // The same two steps and their paints, composed apart.
    TestRuntime runtime(m_seconds);
    CGame world(runtime);
    Canvas window(frame::kWidth, frame::kHeight);
    std::int32_t scroll = 0;
    frame::Paint(world, scroll, window.surface);
    for (int i = 0; i < 2; ++i) {
        world.Step();
        frame::Paint(world, scroll, window.surface);
    }
    std::vector<std::uint8_t> expected(std::size_t(frame::kWidth) * frame::kHeight * 4);
    ToImageData(window.bitmap, expected.data());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), game->Image()));
}

} // namespace
