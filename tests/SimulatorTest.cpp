/*
 * Tests replay scripts from their text up to the finished simulator program. Text goes through a
 * script::Reader, or a script::ReadAhead, which hands out commands one by one. A CGameSession
 * plays them a step at a time, and its state line after a step is what gets digested, recorded and
 * compared. The later tests mostly compare two routes to one result: a program's frames with
 * frames painted here, reading ahead with plain reading, and states checked ahead with states
 * checked at once. Sources follow one order of calls: Next until it gives nothing, then the
 * questions about why it stopped.
 */
#include "Files.h"
#include "TestSupport.h"

#include "platform/FileInput.h"
#include "platform/Surface.h"
#include "replay/ReadAhead.h"
#include "replay/Script.h"
#include "replay/StateChecks.h"
#include "replay/State.h"
#include "session/FramePainter.h"
#include "session/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>
#include <unistd.h>
#include <vector>

namespace {

// What a script gave before it stopped. Commands read before a malformed line stay in the list, so
// a test can check both the error and how far reading came.
struct ParsedScript {
    std::vector<script::Command> commands;
    std::optional<script::ParseError> error;
};

// Drains the reader and then asks for its error. An empty result from Next means either the end of
// the text or a malformed line, and Error tells the two apart.
ParsedScript Parse(const std::string& text)
{
    std::istringstream input(text);
    script::Reader reader(input);
    ParsedScript parsed;
    while (const auto command = reader.Next())
        parsed.commands.push_back(*command);
    parsed.error = reader.Error();
    return parsed;
}

// The script is a string_view, so that a case can give its length and hold a zero byte. The line
// counts from 1, and messagePart needs to be found somewhere in the message, not to equal it.
struct BadLine {
    std::string_view script;
    int line;
    const char* messagePart;
};

class ScriptErrors : public testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheFirstMalformedLine)
{
    const BadLine& c = GetParam();
    // Built from the view's pointer and length, so a zero byte in the script reaches the reader
    // instead of ending the text there.
    const ParsedScript parsed = Parse(std::string(c.script));
    // A fatal check, since the lines below dereference the error.
    ASSERT_TRUE(parsed.error.has_value());
    EXPECT_EQ(parsed.error->line, c.line);
    EXPECT_NE(parsed.error->message.find(c.messagePart), std::string::npos) << parsed.error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    testing::Values(BadLine{"jump 1 2\n", 1, "unknown command 'jump'"},
                    BadLine{"# comment\n\nmove 1\n", 3, "expected 'move X Y'"},
                    BadLine{"move 1 2 3\n", 1, "expected 'move X Y'"},
                    BadLine{"press 1 2\n", 1, "expected 'press X Y F'"},
                    BadLine{"move 1.5 2\n", 1, "coordinate '1.5'"},
                    BadLine{"move 1 2147483648\n", 1, "coordinate '2147483648'"},
                    BadLine{"move -2147483649 0\n", 1, "coordinate '-2147483649'"},
                    BadLine{"move +1 0\n", 1, "coordinate '+1'"},
                    BadLine{"press 1 2 4294967296\n", 1, "flags '4294967296'"},
                    BadLine{"press 1 2 0x100000000\n", 1, "flags '0x100000000'"},
                    BadLine{"press 1 2 -1\n", 1, "flags '-1'"},
                    BadLine{"press 1 2 0x\n", 1, "flags '0x'"},
                    BadLine{"step -1\n", 1, "step count '-1'"},
                    BadLine{"step many\n", 1, "step count 'many'"},
                    BadLine{"step 1 2\n", 1, "expected 'step [N]'"},
                    BadLine{"clock -9223372036854775809\n", 1, "clock '-9223372036854775809'"},
                    BadLine{"clock 9223372036854775808\n", 1, "clock '9223372036854775808'"},
                    BadLine{"clock\n", 1, "expected 'clock T'"},
                    BadLine{"step\nstep\nSTEP\n", 3, "unknown command 'STEP'"},
                    BadLine{"paint now\n", 1, "expected 'paint'"},
                    BadLine{"step\nstate 1\n", 2, "expected 'state TICK DIGEST'"},
                    BadLine{"step\nstate 1 0123456789abcdef 7\n", 2, "expected 'state TICK DIGEST'"},
                    BadLine{"step\nstate 1 0123456789abcde\n", 2, "state digest '0123456789abcde' is not 16"},
                    BadLine{"step\nstate 1 0123456789ABCDEF\n", 2, "state digest '0123456789ABCDEF'"},
                    BadLine{"step\nstate 1 0123456789abcdeg\n", 2, "state digest '0123456789abcdeg'"},
                    BadLine{"step 3\nstate 2 0123456789abcdef\n", 2, "state tick 2 does not match the 3 steps"},
                    BadLine{"state 0 0123456789abcdef\n", 1, "state tick '0' is not a step number"},
                    BadLine{"move 1 2\x1b[31m\n", 1, "coordinate '2\\x1b[31m'"},
                    BadLine{std::string_view("move 1 2\0\n", 10), 1, "coordinate '2\\x00'"},
                    BadLine{std::string_view("st\0" "ep\n", 6), 1, "unknown command 'st\\x00ep'"},
                    BadLine{"step\n\xe2\x80\xa8\n", 2, "unknown command '\\xe2\\x80\\xa8'"}));

// Billions of empty lines, served from one buffer, then a malformed one.
class EmptyLines : public std::streambuf {
public:
    // One block of 1048576 line breaks is made once and served again and again, so the count can
    // run into billions without the memory growing.
    explicit EmptyLines(std::uint64_t count) : m_left(count), m_block(1 << 20, '\n') {}

protected:
    // The stream calls this when its current characters are used up. It serves blocks until m_left
    // is 0, then the tail once, then the end.
    int_type underflow() override
    {
        if (m_left == 0) {
            // m_left stays 0 from here on, so without this flag the tail would be served again at
            // each call and the stream would not end.
            if (m_tailServed)
                return traits_type::eof();
            m_tailServed = true;
            // The array holds six bytes with its closing zero. Taking one off serves the five of
            // "jump" and its line break.
            setg(m_tail, m_tail, m_tail + sizeof m_tail - 1);
            return traits_type::to_int_type(*gptr());
        }
        // The last block is cut to what is left. For 2147483652 lines that makes 2048 full blocks
        // and then one of 4.
        const std::uint64_t now = std::min<std::uint64_t>(m_left, m_block.size());
        m_left -= now;
        setg(m_block.data(), m_block.data(), m_block.data() + now);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::uint64_t m_left;
    std::vector<char> m_block;
    char m_tail[6] = "jump\n";
    bool m_tailServed = false;
};

TEST(Script, LineNumbersPastTwoToTheThirtyFirstStayRight)
{
    // 2147483652 empty lines put the malformed one at 2147483653, past the 2147483647 a signed
    // 32-bit counter can hold.
    constexpr std::uint64_t kEmpty = (std::uint64_t(1) << 31) + 4;
    EmptyLines lines(kEmpty);
    std::istream input(&lines);
    script::Reader reader(input);
    // The blank lines give no command, so the first call to Next runs through them all and stops
    // at the malformed line.
    EXPECT_FALSE(reader.Next().has_value());
    ASSERT_TRUE(reader.Error().has_value());
    EXPECT_EQ(reader.Error()->line, kEmpty + 1);
}

TEST(Script, ALongWordIsShortenedInItsMessage)
{
    // The word is far out of range for a coordinate, so the message has to quote it. The quoted
    // part must be cut, with "..." just before the closing quote.
    const ParsedScript parsed = Parse("move " + std::string(3000, '9') + " 1\n");
    ASSERT_TRUE(parsed.error.has_value());
    EXPECT_LT(parsed.error->message.size(), 200u) << parsed.error->message;
    EXPECT_NE(parsed.error->message.find("...'"), std::string::npos) << parsed.error->message;
}

TEST(Script, ALineLongerThanTheLimitIsMalformedWithItsNumber)
{
    // Spaces and the four letters of "step" add up to exactly kMaxLineLength, the longest line
    // still allowed. The line break is not part of the length.
    const std::string longest = std::string(script::Reader::kMaxLineLength - 4, ' ') + "step";
    EXPECT_FALSE(Parse("step\n" + longest + "\nstep\n").error.has_value());
    // The same length must also pass when the text ends without a line break.
    EXPECT_FALSE(Parse("step\n" + longest).error.has_value());
    // One more leading space takes the line a single byte over the limit, though its words are
    // still a valid command.
    const ParsedScript parsed = Parse("step\n " + longest + "\nstep\n");
    ASSERT_TRUE(parsed.error.has_value());
    EXPECT_EQ(parsed.error->line, 2u);
    EXPECT_NE(parsed.error->message.find("longer than 4096 bytes"), std::string::npos);
    // The first "step" is kept, and the valid one after the long line is not read: nothing follows
    // an error.
    EXPECT_EQ(parsed.commands.size(), 1u);
}

TEST(Script, ReadsEveryCommandFormIgnoringCommentsAndBlankLines)
{
    // Also covers a tab and a comment after a value, a carriage return at the end of a line, and a
    // comment that touches its number. State 13 is accepted because the steps before it add up: 1
    // for the bare "step", then 0, then 12.
    const ParsedScript parsed = Parse(std::string(
        "# a replay\n\nclock 18446744073\t# seconds\nmove -5 2147483647\npress 1 2 0x9\npress 1 2 4294967295\n"
        "step\nstep 0\n  step 12  \r\npaint\nstate 13 00ff00ff00ff00ff\nclock -60\nmove -2147483648 000000000012#\n"));
    ASSERT_FALSE(parsed.error.has_value());
    // The index into commands used below relies on this count, so it is a fatal check.
    ASSERT_EQ(parsed.commands.size(), 11u);
    EXPECT_EQ(std::get<script::SetClock>(parsed.commands[0]).seconds, 18446744073);
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[1]).point, (CPoint{-5, 2147483647}));
    // A "move" gives the same Pointer command as a "press", with flags 0.
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[1]).flags, 0u);
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[2]).flags, 9u);
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[3]).flags, 4294967295u);
    EXPECT_EQ(std::get<script::Steps>(parsed.commands[4]).count, 1u);
    EXPECT_EQ(std::get<script::Steps>(parsed.commands[5]).count, 0u);
    EXPECT_EQ(std::get<script::Steps>(parsed.commands[6]).count, 12u);
    EXPECT_TRUE(std::holds_alternative<script::Paint>(parsed.commands[7]));
    EXPECT_EQ(std::get<script::State>(parsed.commands[8]).tick, 13u);
    EXPECT_EQ(std::get<script::State>(parsed.commands[8]).digest, 0x00ff00ff00ff00ffu);
    // A clock before 1970, as a game recorded then reads it.
    EXPECT_EQ(std::get<script::SetClock>(parsed.commands[9]).seconds, -60);
    // Leading zeros neither make the number octal nor count towards its range: 000000000012 is 12.
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[10]).point, (CPoint{-2147483648, 12}));
}

// A stream whose reads fail once its text is served, as a disk's read
// error shows: what came before is read, and then the reader says why it
// stopped.
class FailingAfter : public std::streambuf {
public:
    // The text is kept as a member because the stream reads straight from its storage.
    explicit FailingAfter(std::string text) : m_text(std::move(text)) {}

protected:
    int_type underflow() override
    {
        // The read pointer is null until the first setg, so the first call serves the text and the
        // next one throws. The istream catches the exception and marks itself bad, which is how
        // the reader can see a failure rather than an end.
        if (gptr() != nullptr)
            throw std::system_error(EIO, std::generic_category(), "read");
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
        return traits_type::to_int_type(m_text.front());
    }

private:
    std::string m_text;
};

TEST(Script, AReadThatFailsEndsTheScriptWithItsCauseAndNoException)
{
    // A writable array, since mkdtemp puts the name it chose in place of the X's.
    char folder[] = "/tmp/zelvora-script-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    FailingAfter failing("move 1 2\nstep\n");
    std::istream failingDisk(&failing);
    // Opening a folder for reading succeeds and reading from it then fails, which gives a real
    // read error without a broken disk.
    const int folderFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    // Owned hands the descriptor to the stream, so the test does not close it itself.
    FileInputStream folderThroughRead(folderFd, FileInput::Ownership::Owned);
    std::ifstream folderThroughTheLibrary(folder);
    const struct {
        const char* name;
        std::istream* input;
        std::size_t commands;
        // An empty reason is found in every string. It stands for the library's stream, where the
        // test asks for a failure but for no particular cause.
        const char* reason;
    } cases[] = {
        {"failingDisk", &failingDisk, 2, "Input/output error"},
        {"folderThroughRead", &folderThroughRead, 0, "Is a directory"},
        {"folderThroughTheLibrary", &folderThroughTheLibrary, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script::Reader reader(*c.input);
        std::size_t commands = 0;
        while (reader.Next())
            ++commands;
        // Commands served before the failure still count: two from the failing disk, none from a
        // folder.
        EXPECT_EQ(commands, c.commands);
        // Error is kept for malformed text. A failed read must show through Failed and ReadError
        // instead, so that it is neither blamed on a line nor taken for the normal end.
        EXPECT_FALSE(reader.Error().has_value());
        EXPECT_TRUE(reader.Failed());
        EXPECT_NE(reader.ReadError().find(c.reason), std::string::npos) << reader.ReadError();
    }
    rmdir(folder);
}

TEST(State, DigestIsFnv1aOfTheLine)
{
    // Published FNV-1a 64 values.
    EXPECT_EQ(script::Digest(""), 0xcbf29ce484222325u);
    EXPECT_EQ(script::Digest("a"), 0xaf63dc4c8601ec8cu);
    // Digest text has a fixed 16 lower-case digits, the form a script's state line demands, so
    // small values are padded with zeros.
    EXPECT_EQ(script::DigestText(0xaf63dc4c8601ec8cu), "af63dc4c8601ec8c");
    EXPECT_EQ(script::DigestText(1), "0000000000000001");
}

// The state lines of a script played as the simulator plays it.
std::string Play(const std::string& text)
{
    CGameSession session([](CGameSession&) {});
    // The session takes over the stream, so nothing here has to outlive the call.
    session.StartReplay(std::make_unique<std::istringstream>(text), "script");
    std::string out;
    // An empty result means that a step was played, and a value means that the replay has ended.
    // The state line is therefore read once after each step and not after the end.
    while (!session.ReplayNextStep())
        out += session.StateLine() + '\n';
    return out;
}

TEST(Replay, PrintsOneStateLinePerStepWithTheFightersState)
{
    // The missile must move 10 up a step, from 489 after the first step to 479 after the second,
    // while its x stays at 483.
    const std::string out = Play("clock 5\nmove 490 499\npress 490 499 1\nstep 2\n");
    std::istringstream lines(out);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    // rfind from position 0 can match only at the start, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(first.rfind("{\"tick\":1,\"score\":0,\"fighter\":[490,499,1],\"target\":[490,499],\"enemies\":[[", 0),
              0u)
        << first;
    EXPECT_NE(first.find("\"playerMissiles\":[[483,489,1]],\"enemyMissiles\":["), std::string::npos) << first;
    EXPECT_EQ(second.rfind("{\"tick\":2,", 0), 0u);
    EXPECT_NE(second.find("\"playerMissiles\":[[483,479,1]]"), std::string::npos) << second;
}

TEST(Replay, SameScriptGivesTheSameGame)
{
    // The clock changes halfway, so the repeat also covers a game that goes on under a new time.
    // Two separate sessions must give identical lines.
    const std::string script = "clock 1700000000\nstep 30\nclock 1700000001\nmove 100 100\nstep 30\n";
    EXPECT_EQ(Play(script), Play(script));
}

// The simulator as a program: each case runs a shell snippet in a fresh
// folder with $SIM set, then checks its exit status, its standard error and,
// where given, what it left in the folder.
struct RunCase {
    // Also the name of the test, so it may hold only letters, digits and underscores.
    const char* name;
    const char* shell;
    int status;
    const char* errorPart;
    // The shell command "true" succeeds, so a case that says nothing here passes the second check.
    const char* afterwards = "true";
};

class SimulatorProgram : public testing::TestWithParam<RunCase> {};

TEST_P(SimulatorProgram, ExitsWithItsStatusAndAClearMessage)
{
    const RunCase& c = GetParam();
    char folder[] = "/tmp/zelvora-sim-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // Moving into the folder first lets the cases use relative names. SIM is a plain shell
    // variable, set again for each shell that is started.
    const std::string prefix = std::string("cd ") + folder + " && SIM=" ZELVORA_SIM " && ";
    int status = -1;
    // The order of the redirections matters: standard error first takes the place of the captured
    // output, and only then is standard output thrown away. Swapped, both would be lost. The
    // braces apply this to the whole snippet, while a redirection inside a case still wins for its
    // own command.
    const std::string errors = RunShell(prefix + "{ " + c.shell + " ; } 2>&1 >/dev/null", &status);
    EXPECT_EQ(status, c.status) << errors;
    // An empty errorPart matches whatever was printed, so such a case checks the status alone.
    EXPECT_NE(errors.find(c.errorPart), std::string::npos) << errors;
    int checked = -1;
    // When the check fails, the folder is listed for the failure message, and "false" keeps the
    // status non-zero after a listing that worked.
    const std::string listing =
        RunShell(prefix + "{ " + c.afterwards + " ; } 2>&1 || { ls -laR; false; }", &checked);
    EXPECT_EQ(checked, 0) << c.afterwards << '\n' << listing;
    int removed = -1;
    // Permissions are opened first, since rm cannot empty a folder that its owner may not enter or
    // write.
    RunShell(std::string("chmod -R u+rwx ") + folder + " ; rm -rf " + folder, &removed);
}

// Status 0 is success, 1 a file or output that failed, 2 a bad option or script. The ulimit runs
// in a subshell, so it ends with the simulator. Where a run might go on too long, timeout ends it
// with another status and the case fails. Raw frames are three bytes a pixel with nothing between
// them: 2 frames of 1440000 bytes make 2880000. With a frame that cannot be written, one state
// line is still expected, because the line of step 1 is out before its frame fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatorProgram,
    testing::Values(
        RunCase{"plays", "printf 'step 2\\n' | $SIM", 0, ""},
        RunCase{"malformed", "printf 'step\\nfly 2\\n' | $SIM", 2, "<stdin>: line 2: unknown command 'fly'"},
        RunCase{"missingScript", "$SIM /nonexistent/script", 1, "cannot open the script"},
        RunCase{"unknownOption", "$SIM --bogus", 2, "unknown option '--bogus'"},
        RunCase{"optionIsEscaped", "$SIM \"--$(printf '\\033')[2J\"", 2, "unknown option '--\\x1b[2J'"},
        RunCase{"framesWithoutFolder", "$SIM --frames", 2, "--frames needs a folder"},
        RunCase{"framesFolderCannotBeMade", "printf 'step\\n' | $SIM --frames /proc/zelvora", 1,
                "cannot create the frame folder '/proc/zelvora': "},
        RunCase{"plantedLinkIsReplacedNotFollowed",
                "echo precious >victim && mkdir frames && ln -s ../victim frames/frame-00001.png && "
                "printf 'step 2\\n' | $SIM --frames frames",
                0, "",
                "[ \"$(cat victim)\" = precious ] && [ ! -L frames/frame-00001.png ] && "
                "[ -f frames/frame-00001.png ] && [ \"$(ls -A frames | wc -l)\" = 2 ]"},
        RunCase{"framesOfAnEarlierLongerRunAreNamedAndKept",
                "mkdir frames && printf 'step 3\\n' | $SIM --frames frames 2>first && "
                "printf 'step\\n' | $SIM --frames frames",
                0, "zelvora-sim: the frame folder holds frames past this run's last, from 'frames/frame-00002.png' on",
                "[ ! -s first ] && [ \"$(ls -A frames | wc -l)\" = 3 ]"},
        RunCase{"missingFolderIsMadeForItsOwnerOnly", "printf 'step\\n' | $SIM --frames new/frames", 0, "",
                "[ \"$(stat -c %a new)\" = 700 ] && [ \"$(stat -c %a new/frames)\" = 700 ] && "
                "[ -f new/frames/frame-00001.png ]"},
        RunCase{"aFrameThatCannotBeWrittenKeepsTheLinesPlayed",
                "mkdir frames && printf 'step 3\\n' | (ulimit -f 20; $SIM --frames frames >lines)", 1,
                "cannot write the frame 'frames/frame-00001.png': File too large", "[ \"$(wc -l <lines)\" = 1 ]"},
        RunCase{"fileSizeLimitLeavesNoPartialFrame",
                "mkdir frames && printf 'step 3\\n' | (ulimit -f 20; $SIM --frames frames)", 1,
                "cannot write the frame 'frames/frame-00001.png': File too large", "[ -z \"$(ls -A frames)\" ]"},
        RunCase{"fullStandardOutput", "printf 'step 3\\n' | $SIM >/dev/full", 1,
                "cannot write to standard output: No space left on device"},
        RunCase{"helpIntoAFullStandardOutput", "$SIM --help >/dev/full", 1,
                "zelvora-sim: cannot write to standard output: No space left on device"},
        RunCase{"fullStandardOutputStopsALongRun", "printf 'step 4000000000\\n' | timeout 20 $SIM >/dev/full", 1,
                "cannot write to standard output: No space left on device"},
        RunCase{"endlessLineIsRefusedAtOnce", "timeout 20 $SIM /dev/zero", 2,
                "/dev/zero: line 1: the line is longer than 4096 bytes"},
        RunCase{"fullStandardOutputStopsRawFrames", "printf 'step 3\\n' | $SIM --frames - >/dev/full", 1,
                "cannot write a frame to standard output: No space left on device"},
        RunCase{"rawFramesOnStandardOutput", "printf 'step 2\\n' | $SIM --frames - >raw", 0, "",
                "[ \"$(stat -c %s raw)\" = 2880000 ]"},
        RunCase{"checkOfAScriptWithoutStatesSaysNothingWasChecked", "printf 'step 2\\n' | $SIM --check >out", 0,
                "zelvora-sim: <stdin>: no state lines to check: 2 steps played", "[ ! -s out ]"},
        RunCase{"quietCheckStillSaysNothingWasChecked", "printf 'step 2\\n' | $SIM --check --quiet", 0,
                "zelvora-sim: <stdin>: no state lines to check: 2 steps played"},
        RunCase{"checkedNameIsEscaped",
                "printf 'step 2\\n' >\"$(printf 'evil\\033[2J')\" && $SIM --check \"$(printf 'evil\\033[2J')\"", 0,
                "zelvora-sim: evil\\x1b[2J: no state lines to check"}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A script with the state line of every step, as a recording holds them.
std::string WithStates(const std::string& text)
{
    std::istringstream input(text);
    script::Reader reader(input);
    std::string out;
    while (const auto command = reader.Next()) {
        // A count is spread into single steps, each followed by "@" as a place for its state.
        // "step 2" becomes step, @, step, @, one to a line.
        if (const auto* steps = std::get_if<script::Steps>(&*command)) {
            for (std::uint64_t i = 0; i < steps->count; ++i)
                out += "step\n@\n";
        } else if (const auto* pointer = std::get_if<script::Pointer>(&*command)) {
            // A move is written as a press with flags 0, which reads back as the same command.
            // Paint and state commands are left out.
            out += "press " + std::to_string(pointer->point.x) + ' ' + std::to_string(pointer->point.y) + ' ' +
                   std::to_string(pointer->flags) + '\n';
        } else if (const auto* clock = std::get_if<script::SetClock>(&*command)) {
            out += "clock " + std::to_string(clock->seconds) + '\n';
        }
    }
    // Fill in the states the game reaches, step by step.
    CGameSession session([](CGameSession&) {});
    // Plays the text as it was given, not the one with the marks, which the reader would refuse.
    // Both hold the same steps in the same order, so mark n belongs to step n.
    session.StartReplay(std::make_unique<std::istringstream>(text), "script");
    for (std::size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at)) {
        // Each mark must have a step to play. An end here would mean that the two texts disagree
        // on their number of steps.
        EXPECT_FALSE(session.ReplayNextStep().has_value());
        const std::string state = "state " + std::to_string(session.Steps()) + ' ' +
                                  script::DigestText(script::Digest(session.StateLine()));
        // The state put in holds no "@", so searching on from the same place finds the next mark.
        out.replace(at, 1, state);
    }
    return out;
}

TEST(SimulatorCheck, PassesItsOwnStatesAndNamesTheLineWhereAChangedGameParts)
{
    // 3, 5 and 20 steps make the 28 that the program reports below.
    const std::string recording = WithStates("clock 1700000000\npress 470 480 0\nstep 3\npress 460 470 1\n"
                                             "step 5\nclock 1700000001\npress 300 300 0\nstep 20\n");
    char path[] = "/tmp/zelvora-check-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp is used for a name of our own. The check opens the file again by that name and
    // overwrites it at each call.
    close(fd);
    auto check = [&path](const std::string& text, int* status) {
        FILE* file = std::fopen(path, "w");
        std::fputs(text.c_str(), file);
        std::fclose(file);
        return RunShell(std::string(ZELVORA_SIM " --check --quiet ") + path + " 2>&1", status);
    };
    int status = -1;
    // With --quiet, a recording that checks out prints nothing at all.
    EXPECT_EQ(check(recording, &status), "");
    EXPECT_EQ(status, 0);
    // Reads the file the call above left in place, this time without --quiet.
    EXPECT_EQ(RunShell(std::string(ZELVORA_SIM " --check ") + path + " 2>&1", &status),
              std::string("zelvora-sim: ") + path + ": the recording checks out: 28 steps\n");

    // Quiet or not, a game that parts from the recording is reported.
    // The move before step 9 goes elsewhere: the fighter is off its course
    // from that step on, and the state after step 9 is on line 23.
    std::string changed = recording;
    const std::size_t move = changed.find("press 300 300 0");
    ASSERT_NE(move, std::string::npos);
    // Replaces 15 characters with 15 others on one line, so the line numbers stay as they were.
    changed.replace(move, 15, "press 300 310 0");
    const std::string errors = check(changed, &status);
    // A divergence has a status of its own, apart from 1 for failures and 2 for malformed scripts.
    EXPECT_EQ(status, 3);
    EXPECT_NE(errors.find(std::string(path) + ": diverged at line 23 (tick 9): recorded "), std::string::npos)
        << errors;
    std::remove(path);
}

// The window paints once before its first step and once after each, so
// the frame after step n shows the sky at 10 (n + 1).
TEST(SimulatorFrames, EachFrameIsThePaintThatFollowsItsStepInTheWindow)
{
    int status = -1;
    const std::string raw =
        RunShell("printf 'clock 5\\nmove 300 420\\nstep 3\\n' | " ZELVORA_SIM " --frames -", &status);
    ASSERT_EQ(status, 0);
    const std::size_t frameBytes = std::size_t(frame::kWidth) * frame::kHeight * 3;
    // Fatal, because the loops below read this many bytes without checking again.
    ASSERT_EQ(raw.size(), 3 * frameBytes);

    // Takes the same 5 as the script's clock line, so that both games start from the same time.
    TestRuntime runtime(5);
    CGame game(runtime);
    Canvas target(frame::kWidth, frame::kHeight);
    std::int32_t scrollY = 0;
    // The paint before the first step moves the sky to 10. Without it each frame here would be one
    // paint behind the program's.
    frame::Paint(game, scrollY, target.surface);
    game.OnMouse(CPoint{300, 420}, 0);
    for (int step = 1; step <= 3; ++step) {
        game.Step();
        frame::Paint(game, scrollY, target.surface);
        EXPECT_EQ(scrollY, 10 * (step + 1));
        // Mismatches are counted and checked once a frame, so a wrong frame gives one failure
        // instead of one for each pixel.
        std::size_t mismatches = 0;
        const char* written = raw.data() + std::size_t(step - 1) * frameBytes;
        // Rows follow each other without padding, so the pointer just moves on by three bytes a
        // pixel through the whole frame.
        for (int y = 0; y < frame::kHeight; ++y)
            for (int x = 0; x < frame::kWidth; ++x, written += 3) {
                const Pixel pixel = target.bitmap.At(x, y);
                // char may be signed, so each byte is made unsigned before packing. Otherwise a
                // value above 127 could turn negative.
                mismatches += Rgb(std::uint8_t(written[0]), std::uint8_t(written[1]), std::uint8_t(written[2])) !=
                              pixel;
            }
        EXPECT_EQ(mismatches, 0u) << "frame " << step;
    }
}


// What a command source gives, call for call, read `pace` lines a call (0:
// all at once): each call's line and its command, pause or end.
std::string Transcript(script::CommandSource& source, script::LineNumber pace)
{
    std::ostringstream out;
    for (;;) {
        const script::LineNumber last = pace == 0 ? script::CommandSource::kNoLineLimit : source.Line() + pace;
        const auto command = source.Next(last);
        // The line goes out for a pause and for the end too, so two sources that give the same
        // commands but stop at different lines still differ.
        out << source.Line() << ' ';
        if (command) {
            std::visit(
                [&out](const auto& c) {
                    using C = std::decay_t<decltype(c)>;
                    // Picks the form by the command's type at compile time. The last branch takes
                    // whatever type is left, so a new command without a tick and a digest would
                    // not compile here.
                    if constexpr (std::is_same_v<C, script::SetClock>)
                        out << "clock " << c.seconds;
                    else if constexpr (std::is_same_v<C, script::Pointer>)
                        out << "pointer " << c.point.x << ' ' << c.point.y << ' ' << c.flags;
                    else if constexpr (std::is_same_v<C, script::Steps>)
                        out << "step " << c.count;
                    else if constexpr (std::is_same_v<C, script::Paint>)
                        out << "paint";
                    else
                        out << "state " << c.tick << ' ' << c.digest;
                },
                *command);
            out << '\n';
        } else if (source.Paused()) {
            // A pause is no end: the loop calls again with a limit further on.
            out << "paused\n";
        } else {
            // Reached when there is neither a command nor a pause, so the source is done. Its
            // reason is written out as well, so both sources must stop for the same cause with the
            // same message.
            if (source.Error())
                out << "error at " << source.Error()->line << ": " << source.Error()->message << '\n';
            else if (source.Failed())
                out << "failed: " << source.ReadError() << '\n';
            else
                out << "end\n";
            return out.str();
        }
    }
}

std::string ManyCommands(std::size_t count)
{
    std::string text;
    // Each round adds exactly one command, in turn on two lines, one and two. Three commands thus
    // take five lines, and the ends of batches fall at shifting places among blank lines and
    // comments.
    for (std::size_t i = 0; i < count; ++i)
        text += i % 3 == 0 ? "step\n\n" : i % 3 == 1 ? "move " + std::to_string(i) + " 7\n" : "# a comment\npaint\n";
    return text;
}

struct ReadingCase {
    const char* name;
    std::string text;
    bool failsAfterIt; // the stream's read fails once the text is served
};

class ReadingAhead : public testing::TestWithParam<ReadingCase> {};

// Read ahead on a thread, a script gives what it gives read line by line,
// at every pace a shell may read it, across the batches the thread hands
// over.
TEST_P(ReadingAhead, GivesWhatTheReaderGivesCallForCall)
{
    const ReadingCase& c = GetParam();
    // 0 reads without a limit, 1 pauses at blank lines and comments, and the others let a limit
    // fall inside a run of commands.
    for (const script::LineNumber pace : {0, 1, 2, 5, 1024}) {
        SCOPED_TRACE("pace " + std::to_string(pace));
        // Reading uses a stream up, so each source gets its own, built from the same text.
        FailingAfter failingOnce(c.text);
        FailingAfter failingAgain(c.text);
        std::istringstream textOnce(c.text);
        std::istringstream textAgain(c.text);
        std::istream failingOnceStream(&failingOnce);
        std::istream failingAgainStream(&failingAgain);
        std::istream& once = c.failsAfterIt ? failingOnceStream : textOnce;
        std::istream& again = c.failsAfterIt ? failingAgainStream : textAgain;
        script::Reader reader(once);
        // Declared after the streams, so it is destroyed before the one it reads from.
        script::ReadAhead ahead(again);
        EXPECT_EQ(Transcript(ahead, pace), Transcript(reader, pace));
    }
}

// The long texts are sized from kBatchCommands, so they still run past a batch if that number
// changes. The error or failed read in the later cases then comes after a full batch, and the
// commands before it must still be given first. 5000 characters are over the 4096 a line may have.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ReadingAhead,
    testing::Values(
        ReadingCase{"everyForm", "# a replay\n\nclock -60\nmove 1 2\npress 3 4 0x9\nstep 2\npaint\nstate 2 00ff00ff00ff00ff\n",
                    false},
        ReadingCase{"nothing", "", false},
        ReadingCase{"noLastLineBreak", "step\nmove 1 2", false},
        ReadingCase{"blankLinesAtTheEnd", "step\n\n\n\n\n\n", false},
        ReadingCase{"overSeveralBatches", ManyCommands(2 * script::ReadAhead::kBatchCommands + 7), false},
        ReadingCase{"malformedAfterABatch", ManyCommands(script::ReadAhead::kBatchCommands + 3) + "\n\nfly\nstep\n", false},
        ReadingCase{"aLineTooLong", "step\n" + std::string(5000, 'x') + "\n", false},
        ReadingCase{"aReadThatFails", "move 1 2\nstep\n\n", true},
        ReadingCase{"aReadThatFailsAfterABatch", ManyCommands(script::ReadAhead::kBatchCommands + 1), true}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

// How a replay of `recording` ends, with its state lines checked as they
// are read or on a thread of their own.
ReplayEnd CheckRecording(const std::string& recording, bool ahead)
{
    CGameSession session([](CGameSession&) {});
    session.StartReplay(std::make_unique<std::istringstream>(recording), "recording");
    // Asked for after the replay has started and before its first step.
    if (ahead)
        session.CheckStatesAhead();
    std::optional<ReplayEnd> end;
    // Plays on until a step returns an end. The assignment sits in the condition, so the value
    // that stops the loop is the one returned.
    while (!(end = session.ReplayNextStep()))
        continue;
    return *end;
}

// The recording with the digest of step `tick` changed.
std::string WithDigestChanged(std::string recording, std::uint64_t tick)
{
    // The space at the end keeps tick 3 from matching the line of tick 30.
    const std::string line = "state " + std::to_string(tick) + ' ';
    const std::size_t at = recording.find(line);
    EXPECT_NE(at, std::string::npos);
    // 16 digits take the place of 16, so the line stays well formed and must fail on its digest,
    // not on its form.
    recording.replace(at + line.size(), 16, "0123456789abcdef");
    return recording;
}

// Checked ahead, a recording ends as it ends checked line by line: where it
// checks out, at its first divergence, even one found in a later batch or
// followed by a malformed line, and at a malformed line before any.
TEST(SimulatorCheck, StatesCheckedAheadEndWhereTheyEndCheckedAtOnce)
{
    // More steps than one batch of checks holds, so a divergence near the end is found in a later
    // batch.
    const std::uint64_t steps = script::StateChecks::kBatchChecks + 100;
    const std::string recording =
        WithStates("clock 1700000000\npress 470 480 0\nstep 3\npress 460 470 1\nstep " + std::to_string(steps) + "\n");
    const struct {
        const char* name;
        std::string recording;
    } cases[] = {
        {"checksOut", recording},
        {"partsEarly", WithDigestChanged(recording, 2)},
        {"partsInALaterBatch", WithDigestChanged(recording, steps - 5)},
        {"partsTwice", WithDigestChanged(WithDigestChanged(recording, 40), 30)},
        {"partsThenMalformed", WithDigestChanged(recording, 10) + "fly\n"},
        {"malformedAtOnce", "step\nfly\n" + recording},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplayEnd atOnce = CheckRecording(c.recording, false);
        const ReplayEnd ahead = CheckRecording(c.recording, true);
        // Checking at once serves as the reference, so no line or tick is written out here. For
        // errors only their presence is compared, not their text.
        EXPECT_EQ(ahead.outcome, atOnce.outcome);
        EXPECT_EQ(ahead.steps, atOnce.steps);
        EXPECT_EQ(ahead.divergence.line, atOnce.divergence.line);
        EXPECT_EQ(ahead.divergence.tick, atOnce.divergence.tick);
        EXPECT_EQ(ahead.divergence.replayed, atOnce.divergence.replayed);
        EXPECT_EQ(ahead.error.has_value(), atOnce.error.has_value());
    }
}

} // namespace
