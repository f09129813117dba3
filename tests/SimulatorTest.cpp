#include "TestSupport.h"

#include "tools/sim/Replay.h"
#include "tools/sim/Script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

struct BadLine {
    const char* script;
    int line;
    const char* messagePart;
};

class ScriptErrors : public testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheFirstMalformedLine)
{
    const BadLine& c = GetParam();
    const script::Parsed parsed = script::Parse(std::string(c.script));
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
                    BadLine{"clock -5\n", 1, "clock '-5'"},
                    BadLine{"clock 9223372036854775808\n", 1, "clock '9223372036854775808'"},
                    BadLine{"clock\n", 1, "expected 'clock T'"},
                    BadLine{"step\nstep\nSTEP\n", 3, "unknown command 'STEP'"}));

TEST(Script, ReadsEveryCommandFormIgnoringCommentsAndBlankLines)
{
    const script::Parsed parsed = script::Parse(std::string(
        "# a replay\n\nclock 18446744073\t# seconds\nmove -5 2147483647\npress 1 2 0x9\npress 1 2 4294967295\n"
        "step\nstep 0\n  step 12  \r\n"));
    ASSERT_FALSE(parsed.error.has_value());
    ASSERT_EQ(parsed.commands.size(), 7u);
    EXPECT_EQ(std::get<script::SetClock>(parsed.commands[0]).seconds, 18446744073);
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[1]).point, (CPoint{-5, 2147483647}));
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[1]).flags, 0u);
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[2]).flags, 9u);
    EXPECT_EQ(std::get<script::Pointer>(parsed.commands[3]).flags, 4294967295u);
    EXPECT_EQ(std::get<script::Steps>(parsed.commands[4]).count, 1u);
    EXPECT_EQ(std::get<script::Steps>(parsed.commands[5]).count, 0u);
    EXPECT_EQ(std::get<script::Steps>(parsed.commands[6]).count, 12u);
}

std::string Play(const std::string& text)
{
    const script::Parsed parsed = script::Parse(text);
    std::ostringstream out;
    script::Replay replay(out);
    replay.Run(parsed.commands);
    return out.str();
}

TEST(Replay, PrintsOneStateLinePerStepWithTheFightersState)
{
    const std::string out = Play("clock 5\nmove 490 499\npress 490 499 1\nstep 2\n");
    std::istringstream lines(out);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first.rfind("{\"tick\":1,\"score\":0,\"fighter\":[490,499,1],\"target\":[490,499],\"enemies\":[[", 0),
              0u)
        << first;
    EXPECT_NE(first.find("\"playerMissiles\":[[483,489,1]],\"enemyMissiles\":["), std::string::npos) << first;
    EXPECT_EQ(second.rfind("{\"tick\":2,", 0), 0u);
    EXPECT_NE(second.find("\"playerMissiles\":[[483,479,1]]"), std::string::npos) << second;
}

TEST(Replay, SameScriptGivesTheSameGame)
{
    const std::string script = "clock 1700000000\nstep 30\nclock 1700000001\nmove 100 100\nstep 30\n";
    EXPECT_EQ(Play(script), Play(script));
}

// The simulator as a program: its exit status and messages.
struct RunCase {
    const char* arguments;
    const char* input;
    int status;
    const char* errorPart;
};

class SimulatorProgram : public testing::TestWithParam<RunCase> {};

TEST_P(SimulatorProgram, ExitsWithItsStatusAndAClearMessage)
{
    const RunCase& c = GetParam();
    const std::string command = std::string("printf '") + c.input + "' | " ZELVORA_SIM " " + c.arguments +
                                " 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string errors;
    char buffer[256];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        errors.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << errors;
    EXPECT_NE(errors.find(c.errorPart), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatorProgram,
                         testing::Values(RunCase{"", "step 2\\n", 0, ""},
                                         RunCase{"", "step\\nfly 2\\n", 2, "<stdin>: line 2: unknown command 'fly'"},
                                         RunCase{"/nonexistent/script", "", 1, "cannot open the script"},
                                         RunCase{"--bogus", "", 2, "unknown option '--bogus'"},
                                         RunCase{"--frames", "", 2, "--frames needs a folder"},
                                         RunCase{"--frames /proc/zelvora", "step\\n", 1,
                                                 "cannot create the frame folder"}));

} // namespace
