/*
 * Plays a scripted hand of input through a game session that is recording, then reads the recorded
 * file back as text, through the script checker and, in one test, through a second session that
 * replays it. A separate table of cases drives only the opening of a recording, with shell
 * commands preparing what already stands at the path. The last test runs the same play in a child
 * process under a file-size limit. Each test works in its own scratch folder, and a recorder must
 * be created and started before it is moved into the play.
 */
#include "Files.h"
#include "TestSupport.h"

#include "replay/Recorder.h"
#include "replay/ScriptFile.h"
#include "session/GameSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RecorderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Make()); }

    std::string PathOf(const char* name) const { return m_folder.PathOf(name); }

    // A game played by hand and recorded as it goes: moves, presses, a
    // paint of its own every fifth tick, and a clock that moves on a second
    // every ten steps.
    static void Play(std::unique_ptr<script::Recorder> recorder, int ticks)
    {
        // The window and this clock are declared before the session because its callbacks hold
        // references to them; locals die in reverse order, so both outlast it.
        std::int64_t seconds = 1700000000;
        Canvas window(800, 600);
        CGameSession session([&window](CGameSession& painted) { painted.Paint(window.surface); }, {},
                             [&seconds] { return seconds; });
        session.StartRecording(std::move(recorder));
        session.Paint(window.surface);
        for (int i = 1; i <= ticks; ++i) {
            // Both coordinates stay within 300 to 499, inside the 800 by 600 canvas: tick 7 gives
            // 300 + 259 % 200 = 359 and 300 + 371 % 200 = 471.
            const CPoint point{300 + (i * 37) % 200, 300 + (i * 53) % 200};
            session.OnMouseMove(point);
            if (i % 7 == 0)
                session.OnLButtonDown(point, 1);
            if (i % 5 == 0)
                session.Paint(window.surface);
            // The second moves on before the timer call, so step 10 already reads the new time.
            if (i % 10 == 0)
                ++seconds;
            session.OnTimer();
        }
    }

    ScratchFolder m_folder{"zelvora-record"};
};

TEST_F(RecorderTest, ARecordingReplaysToTheSameStateAtEveryStep)
{
    std::string error;
    std::vector<std::string> live;
    {
        auto recorder = script::Recorder::Create(PathOf("game.zrec"), false, "Zelvora 1.0.0.1", &error);
        ASSERT_NE(recorder, nullptr) << error;
        ASSERT_TRUE(recorder->Start(&error)) << error;
        Play(std::move(recorder), 60);
    }
    const std::string text = FileText(PathOf("game.zrec"));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("# Zelvora 1.0.0.1 recording\n# started ", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(CountOf(text, "\nstep\n"), 60);
    EXPECT_EQ(CountOf(text, "\npaint\n"), 12);
    // Every step read the clock once, and each new second is on record
    // before the step that read it.
    EXPECT_EQ(CountOf(text, "\nclock "), 7);
    EXPECT_LT(text.find("\nclock "), text.find("\nstep\n"));

    EXPECT_FALSE(script::CheckScriptFile(PathOf("game.zrec")).has_value());
    CGameSession replayed([](CGameSession&) {});
    replayed.StartReplay(std::make_unique<std::ifstream>(PathOf("game.zrec")), "game.zrec");
    std::optional<ReplayEnd> end;
    // An empty result means the replay has more steps to run; the first value ends the loop.
    while (!(end = replayed.ReplayNextStep()))
        continue;
    EXPECT_EQ(end->outcome, script::Player::Outcome::Ended);
    EXPECT_EQ(end->steps, 60u);
}

struct CreateCase {
    // Becomes the test's name suffix, so it must be unique and hold only characters that
    // GoogleTest accepts.
    const char* name;
    const char* setup; // shell, run in the folder first
    const char* file;
    bool overwrite;
    const char* errorPart; // null when the recording must start
    // Compared with the file named precious, not with the path opened, so a link case checks the
    // link's target.
    const char* kept;      // what the file must still hold, where something must
    const char* gone = nullptr; // what a file replaced must no longer hold
};

class RecorderCreate : public RecorderTest, public testing::WithParamInterface<CreateCase> {};

TEST_P(RecorderCreate, MakesTheFileOrSaysWhyNot)
{
    const CreateCase& c = GetParam();
    ASSERT_EQ(std::system(("cd " + m_folder.Path() + " && " + c.setup).c_str()), 0);
    const std::string path = c.file[0] == '/' ? c.file : PathOf(c.file);
    std::string error;
    auto recorder = script::Recorder::Create(path, c.overwrite, "Zelvora 1.0.0.1", &error);
    // Either call may refuse, and both report into the same string; a null recorder skips the
    // start.
    const bool started = recorder && recorder->Start(&error);
    if (c.errorPart) {
        EXPECT_FALSE(started);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    } else {
        EXPECT_TRUE(started) << error;
    }
    if (c.kept) {
        EXPECT_EQ(FileText(PathOf("precious")), c.kept);
    }
    // The old file holds 100 lines of 14 bytes, 1400 in all, so text left behind a shorter new
    // recording would show up here.
    if (c.gone) {
        EXPECT_EQ(FileText(path).find(c.gone), std::string::npos) << FileText(path);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderCreate,
    testing::Values(CreateCase{"newFile", "true", "game.zrec", false, nullptr, nullptr},
                    CreateCase{"existingFileIsKept", "echo mine >precious", "precious", false,
                               "the file exists (add --overwrite to replace it)", "mine\n"},
                    CreateCase{"existingFileIsReplacedWhenAsked",
                               "for n in $(seq 100); do echo 'an older game'; done >precious", "precious", true,
                               nullptr, nullptr, "an older game"},
                    CreateCase{"plantedLinkIsRefused", "echo mine >precious && ln -s precious game.zrec",
                               "game.zrec", true, "it is a symbolic link", "mine\n"},
                    CreateCase{"danglingLinkIsRefused", "ln -s nowhere game.zrec", "game.zrec", false,
                               "it is a symbolic link", nullptr},
                    CreateCase{"folderIsRefused", "mkdir game.zrec", "game.zrec", true, "it is a folder", nullptr},
                    CreateCase{"socketIsRefused",
                               "perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => \"game.zrec\", Listen => 1) "
                               "or die'",
                               "game.zrec", true, "it is a socket", nullptr},
                    CreateCase{"missingFolder", "true", "no-such-folder/game.zrec", false,
                               "No such file or directory", nullptr},
                    CreateCase{"fullDisk", "true", "/dev/full", true, "No space left on device", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up mid-game, as a file-size limit shows it: the
// recording stops, says why once, and its file still replays whole.
TEST_F(RecorderTest, AFailedWriteStopsTheRecordingAndLeavesWholeLines)
{
    const std::string path = PathOf("game.zrec");
    // The size limit and the signal setting belong to a process, so a child takes them and the
    // other tests keep theirs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process at the limit; ignored, it lets the write fail
        // with an error the recorder can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{3000, 3000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        auto recorder = script::Recorder::Create(path, false, "Zelvora 1.0.0.1", &error);
        // _exit skips destructors and exit handlers, so the child does not clean up the fixture it
        // shares with the parent. Status 2 means the recording never started, 1 a wrong count of
        // stops.
        if (!recorder || !recorder->Start(&error))
            _exit(2);
        int stops = 0;
        // Only the expected reason adds to the count, so a stop for another cause leaves it at 0
        // and fails too. The callback must be set before the recorder is moved away.
        recorder->OnStopped([&stops](const std::string& reason) { stops += reason == "File too large"; });
        Play(std::move(recorder), 200);
        _exit(stops == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string text = FileText(path);
    EXPECT_GT(text.size(), 1000u);
    EXPECT_LE(text.size(), 3000u);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Starting at size - 2 skips the final newline and finds the one before the last line. In
    // "step\nstate x\n", 13 characters long, both searches give 4; any other last line would make
    // them differ.
    EXPECT_EQ(text.rfind("\nstate "), text.rfind('\n', text.size() - 2)) << "the file ends after a step's state";
    EXPECT_FALSE(script::CheckScriptFile(path).has_value());
}

} // namespace
