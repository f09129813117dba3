// libFuzzer target: any bytes, as a script file that the window replays,
// must give commands or one clear error, and the commands must replay and
// paint without a crash or undefined behaviour. The file is read as the
// game reads one: checked whole through its descriptor, then replayed from
// its start, at the window's pace; the steps it plays must be the very
// steps of the same script replayed at once, and the simulator's way of
// checking a file (read ahead on a thread, its states checked on another)
// must end where a check line by line ends. Steps are capped so that a run
// stays short.

#include "replay/ReadAhead.h"
#include "replay/ScriptFile.h"
#include "replay/State.h"
#include "replay/StateChecks.h"
#include "session/FramePainter.h"
#include "session/GameSession.h"
#include "tests/TestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t kMaxSteps = 64;
// Enough ticks to pace through the longest input's lines and paints.
constexpr int kMaxTicks = 4 * kMaxSteps + 8192 / 6;

// One file for every input, in memory, named as a path the way a player
// names a script.
const std::string& ScriptPath()
{
    static const std::string path = [] {
        const int fd = ::memfd_create("zelvora-fuzz-script", 0);
        if (fd < 0)
            std::abort();
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

void WriteScript(const std::uint8_t* data, std::size_t size)
{
    const int fd = std::atoi(ScriptPath().c_str() + std::string("/proc/self/fd/").size());
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
}

// The script replayed at once: the digests of the states its steps reach,
// and how it ended, where it ended within `maxSteps`.
struct Unpaced {
    std::vector<std::uint64_t> states;
    std::optional<ReplayEnd> end;
};

Unpaced ReplayAtOnce(const std::uint8_t* data, std::size_t size, std::uint64_t maxSteps, bool ahead)
{
    CGameSession session([](CGameSession&) {});
    auto input = std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size));
    if (ahead) {
        auto source = std::make_unique<script::ReadAhead>(*input);
        session.StartReplay(std::move(input), std::move(source), "input");
        session.CheckStatesAhead();
    } else {
        session.StartReplay(std::move(input), "input");
    }
    Unpaced unpaced;
    while (!(unpaced.end = session.ReplayNextStep()) && session.Steps() < maxSteps) {
        if (!ahead)
            unpaced.states.push_back(script::Digest(session.StateLine()));
    }
    return unpaced;
}

bool SameEnd(const ReplayEnd& a, const ReplayEnd& b)
{
    return a.outcome == b.outcome && a.steps == b.steps && a.divergence.line == b.divergence.line &&
           a.divergence.replayed == b.divergence.replayed && a.error.has_value() == b.error.has_value() &&
           (!a.error || a.error->line == b.error->line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteScript(data, size);
    script::FileProblem problem;
    auto file = script::ScriptFile::Open(ScriptPath(), &problem);
    if (!file)
        std::abort();
    if (const auto malformed = file->Check()) {
        if (malformed->status != 2 || malformed->message.empty())
            std::abort();
    }

    Canvas target(frame::kWidth, frame::kHeight);
    CGameSession session([&target](CGameSession& painted) { painted.Paint(target.surface); });
    std::optional<ReplayEnd> end;
    session.OnReplayEnded([&end](const ReplayEnd& ended) { end = ended; });
    session.StartReplay(file->Replay(), ScriptPath());
    std::vector<std::uint64_t> states;
    for (int tick = 0; tick < kMaxTicks && !end && session.Steps() < kMaxSteps; ++tick) {
        const std::uint64_t before = session.Steps();
        session.OnTimer();
        if (!end && session.Steps() != before)
            states.push_back(script::Digest(session.StateLine()));
    }
    if (end && end->outcome == script::Player::Outcome::Malformed &&
        (!end->error || end->error->line < 1 || end->error->message.empty()))
        std::abort();
    if (end && end->outcome == script::Player::Outcome::ReadFailed)
        std::abort();
    const Unpaced atOnce = ReplayAtOnce(data, size, kMaxSteps, false);
    // The paced replay stops at the tick cap, the other at the step cap.
    const std::size_t compared = std::min(states.size(), atOnce.states.size());
    if (!std::equal(states.begin(), states.begin() + compared, atOnce.states.begin()))
        std::abort();
    // Checked ahead, a replay tells of a divergence some steps after it.
    if (atOnce.end) {
        const Unpaced ahead = ReplayAtOnce(data, size, kMaxSteps + 2 * script::StateChecks::kBatchChecks, true);
        if (ahead.end && !SameEnd(*ahead.end, *atOnce.end))
            std::abort();
    }
    const std::int32_t scrollY = session.ScrollY();
    if (scrollY < 0 || scrollY >= frame::kScrollCycle || scrollY % frame::kScrollStep != 0)
        std::abort();
    return 0;
}
