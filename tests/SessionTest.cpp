#include "Files.h"
#include "TestSupport.h"

#include "replay/Recorder.h"
#include "replay/State.h"
#include "session/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A session the way the window holds one: each repaint it asks for is a
// paint onto an 800 x 600 frame of its own.
struct PaintedSession {
    explicit PaintedSession(CRuntime::Clock clock = {})
        : session([this](CGameSession& painted) { painted.Paint(window.surface); }, {}, std::move(clock))
    {
    }
    Canvas window{800, 600};
    CGameSession session;
};

// Replays `text` to its end; how it ended.
ReplayEnd ReplayToTheEnd(const std::string& text)
{
    CGameSession session([](CGameSession&) {});
    session.StartReplay(std::make_unique<std::istringstream>(text), "recording");
    std::optional<ReplayEnd> end;
    while (!(end = session.ReplayNextStep()))
        continue;
    return *end;
}

class SessionTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Make()); }

    std::unique_ptr<script::Recorder> NewRecorder(const char* name)
    {
        std::string error;
        auto recorder = script::Recorder::Create(PathOf(name), false, "Zelvora 1.0.0.1", &error);
        EXPECT_NE(recorder, nullptr) << error;
        EXPECT_TRUE(recorder && recorder->Start(&error)) << error;
        return recorder;
    }
    std::string PathOf(const char* name) const { return m_folder.PathOf(name); }

    ScratchFolder m_folder{"zelvora-session"};
};

// A recording and a replay in one process, begun and ended in either
// order: the recording keeps every second its game read, and the replay
// reads only its script's.
struct Lifetimes {
    const char* name;
    bool replayBeginsFirst;
    bool replayEndsFirst;
};

class SessionLifetimes : public SessionTest, public testing::WithParamInterface<Lifetimes> {};

TEST_P(SessionLifetimes, ARecordingAndAReplayKeepTheirOwnClocks)
{
    const Lifetimes& order = GetParam();
    // The replayed script, with the states of its steps, from a game of its own.
    std::string replayed;
    {
        std::int64_t seconds = 5;
        PaintedSession source([&seconds] { return seconds; });
        source.session.StartRecording(NewRecorder("replayed.zrec"));
        for (int tick = 1; tick <= 30; ++tick) {
            source.session.OnMouseMove(CPoint{200 + tick, 400});
            seconds += tick % 4 == 0;
            source.session.OnTimer();
        }
    }
    replayed = FileText(PathOf("replayed.zrec"));

    std::int64_t liveSeconds = 1700000000;
    std::optional<PaintedSession> live;
    std::optional<PaintedSession> replay;
    auto beginLive = [&] {
        live.emplace([&liveSeconds] { return liveSeconds; });
        live->session.StartRecording(NewRecorder("live.zrec"));
    };
    auto beginReplay = [&] {
        replay.emplace();
        replay->session.StartReplay(std::make_unique<std::istringstream>(replayed), "replayed.zrec");
    };
    if (order.replayBeginsFirst) {
        beginReplay();
        beginLive();
    } else {
        beginLive();
        beginReplay();
    }
    std::vector<ReplayEnd> ends;
    replay->session.OnReplayEnded([&ends](const ReplayEnd& end) { ends.push_back(end); });
    for (int tick = 1; tick <= 60; ++tick) {
        if (tick == 20)
            (order.replayEndsFirst ? replay : live).reset();
        if (live) {
            live->session.OnMouseMove(CPoint{300, 300 + tick});
            liveSeconds += tick % 10 == 0;
            live->session.OnTimer();
        }
        if (replay)
            replay->session.OnTimer();
    }
    live.reset();
    replay.reset();

    // The replay played all 30 steps of its script and parted from it nowhere.
    if (!order.replayEndsFirst) {
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends.front().outcome, script::Player::Outcome::Ended);
        EXPECT_EQ(ends.front().steps, 30u);
    }
    const std::string recording = FileText(PathOf("live.zrec"));
    const int liveTicks = order.replayEndsFirst ? 60 : 19;
    EXPECT_EQ(CountOf(recording, "\nstep\n"), liveTicks);
    EXPECT_EQ(CountOf(recording, "\nclock "), 1 + liveTicks / 10);
    const ReplayEnd end = ReplayToTheEnd(recording);
    EXPECT_EQ(end.outcome, script::Player::Outcome::Ended) << "diverged at line " << end.divergence.line;
    EXPECT_EQ(end.steps, std::uint64_t(liveTicks));
}

INSTANTIATE_TEST_SUITE_P(Orders, SessionLifetimes,
                         testing::Values(Lifetimes{"recordingFirstReplayEndsFirst", false, true},
                                         Lifetimes{"recordingFirstRecordingEndsFirst", false, false},
                                         Lifetimes{"replayFirstReplayEndsFirst", true, true},
                                         Lifetimes{"replayFirstRecordingEndsFirst", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first paint, and each step's own, are implied by the script; every
// other paint is written down, and replayed it scrolls the sky the same.
TEST_F(SessionTest, OnlyPaintsWithoutAStepAreRecordedAndReplayToTheSameSky)
{
    std::int32_t scrollAtEnd = 0;
    {
        PaintedSession played([] { return 9; });
        played.session.StartRecording(NewRecorder("game.zrec"));
        played.session.Paint(played.window.surface);
        for (int tick = 1; tick <= 10; ++tick) {
            if (tick % 3 == 0)
                played.session.Paint(played.window.surface);
            played.session.OnTimer();
        }
        scrollAtEnd = played.session.ScrollY();
    }
    const std::string recording = FileText(PathOf("game.zrec"));
    EXPECT_EQ(CountOf(recording, "\npaint\n"), 3);
    EXPECT_EQ(scrollAtEnd, 10 * (1 + 3 + 10));

    PaintedSession replayed;
    replayed.session.StartReplay(std::make_unique<std::istringstream>(recording), "game.zrec");
    while (!replayed.session.ReplayNextStep())
        continue;
    EXPECT_EQ(replayed.session.ScrollY(), scrollAtEnd);
}

// While a replay plays, the pointer is not heard; where it ends, the live
// game takes the same tick's step, and the pointer steers again.
TEST(Session, AReplaySteersInThePointersPlaceAndHandsOverToTheLiveGame)
{
    PaintedSession played([] { return 3; });
    std::vector<ReplayEnd> ends;
    played.session.OnReplayEnded([&ends](const ReplayEnd& end) { ends.push_back(end); });
    played.session.StartReplay(std::make_unique<std::istringstream>("move 300 300\nstep 2\n"), "short");
    ASSERT_TRUE(played.session.ReplayProgress().has_value());
    EXPECT_EQ(played.session.ReplayProgress()->first, "short");

    played.session.OnTimer();
    played.session.OnMouseMove(CPoint{100, 100});
    played.session.OnLButtonDown(CPoint{100, 100}, MK_LBUTTON);
    EXPECT_EQ(played.session.Game().GetTarget(), (CPoint{300, 300}));
    EXPECT_TRUE(played.session.Game().GetPlayerMissiles().IsEmpty());
    played.session.OnTimer();
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(played.session.ReplayProgress()->second, 2u);

    played.session.OnTimer();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends.front().outcome, script::Player::Outcome::Ended);
    EXPECT_EQ(ends.front().steps, 2u);
    EXPECT_FALSE(played.session.ReplayProgress().has_value());
    EXPECT_EQ(played.session.Steps(), 3u);
    played.session.OnMouseMove(CPoint{100, 100});
    EXPECT_EQ(played.session.Game().GetTarget(), (CPoint{100, 100}));
}

// A shell that is only given steps, as the simulator is, still shows the
// first frame before the first step, and each step's frame after it.
TEST(Session, AReplayAloneIsPaintedOnceBeforeItsFirstStepAndOnceAfterEach)
{
    PaintedSession played;
    played.session.StartReplay(std::make_unique<std::istringstream>("step 3\n"), "steps");
    for (int step = 1; step <= 3; ++step) {
        ASSERT_FALSE(played.session.ReplayNextStep().has_value());
        EXPECT_EQ(played.session.ScrollY(), 10 * (step + 1));
    }
    const std::optional<ReplayEnd> end = played.session.ReplayNextStep();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->outcome, script::Player::Outcome::Ended);
    EXPECT_EQ(played.session.Steps(), 3u);
}

// The random generator belongs to the thread, and each game seeds it from
// its own clock at every step: two games stepped in turn play as each
// would alone.
TEST(Session, TwoGamesSteppedInTurnPlayAsEachWouldAlone)
{
    auto alone = [](std::int64_t second) {
        PaintedSession played([second] { return second; });
        std::vector<std::string> states;
        for (int tick = 0; tick < 40; ++tick) {
            played.session.OnMouseMove(CPoint{250 + tick, 450});
            played.session.OnTimer();
            states.push_back(played.session.StateLine());
        }
        return states;
    };
    const std::vector<std::string> first = alone(11);
    const std::vector<std::string> second = alone(12345);
    ASSERT_NE(first, second);

    PaintedSession a([] { return 11; });
    PaintedSession b([] { return 12345; });
    for (int tick = 0; tick < 40; ++tick) {
        a.session.OnMouseMove(CPoint{250 + tick, 450});
        b.session.OnMouseMove(CPoint{250 + tick, 450});
        a.session.OnTimer();
        b.session.OnTimer();
        EXPECT_EQ(a.session.StateLine(), first[std::size_t(tick)]) << "tick " << tick;
        EXPECT_EQ(b.session.StateLine(), second[std::size_t(tick)]) << "tick " << tick;
    }
}

// What a script holds between two steps is spread over the window's ticks
// at its pace, never carried out in one: a window that spent a tick on
// 300,000 paints would not answer its user, a signal included, for
// minutes. Paced or not, the replay reaches the same game.
TEST(Session, AReplayInTheWindowKeepsItsPaceBetweenSteps)
{
    const struct {
        const char* name;
        std::string between; // what the script holds between its first two steps
        std::uint64_t paints;
        script::LineNumber lines;
    } cases[] = {
        {"paints", [] {
             std::string paints;
             for (int i = 0; i < 1000; ++i)
                 paints += "paint\n";
             return paints;
         }(), 1000, 1000},
        {"moves", [] {
             std::string moves;
             for (int i = 0; i < 5000; ++i)
                 moves += "move " + std::to_string(100 + i % 500) + " 400\n";
             return moves;
         }(), 0, 5000},
        {"commentsAndBlankLines", std::string(3000, '\n') + std::string(2000, '#') + "\n", 0, 3001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = "clock 7\nstep\n" + c.between + "step\n";
        PaintedSession unpaced;
        unpaced.session.StartReplay(std::make_unique<std::istringstream>(script), "script");
        while (!unpaced.session.ReplayNextStep())
            continue;

        int paints = 0;
        CGameSession window([&paints](CGameSession&) { ++paints; });
        window.StartReplay(std::make_unique<std::istringstream>(script), "script");
        std::vector<ReplayEnd> ends;
        window.OnReplayEnded([&ends](const ReplayEnd& end) { ends.push_back(end); });
        int ticks = 0;
        std::string stateAfterTheReplay;
        while (ends.empty() && ticks < 1000) {
            const int before = paints;
            window.OnTimer();
            ++ticks;
            if (window.Steps() == 2 && stateAfterTheReplay.empty())
                stateAfterTheReplay = window.StateLine();
            // No more than a display shows in a tick, 25; the step's own
            // paint and the first frame come on top.
            EXPECT_LE(paints - before, 25 + 2) << "tick " << ticks;
        }
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends.front().outcome, script::Player::Outcome::Ended);
        EXPECT_EQ(ends.front().steps, 2u);
        // At most 1024 lines a tick.
        EXPECT_GE(std::uint64_t(ticks), std::max((c.paints + 24) / 25, (c.lines + 1023) / 1024));
        EXPECT_EQ(stateAfterTheReplay, unpaced.session.StateLine());
        // The live game took the tick the replay ended in.
        EXPECT_EQ(window.Steps(), 3u);
    }
}

} // namespace
