// libFuzzer target: any bytes, as a script file that the window replays,
// must give commands or one clear error, and the commands must replay and
// paint without a crash or undefined behaviour. The file is read as the
// game reads one: checked whole through its descriptor, then replayed from
// its start, at the window's pace; the steps it plays must be the very
// steps of the same script replayed at once, as the simulator plays it.
// Steps are capped so that a run stays short.

#include "replay/ScriptFile.h"
#include "replay/State.h"
#include "session/FramePainter.h"
#include "session/GameSession.h"
#include "tests/TestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// The digests of the states the script's steps reach, replayed at once.
std::vector<std::uint64_t> UnpacedStates(const std::uint8_t* data, std::size_t size)
{
    CGameSession session([](CGameSession&) {});
    session.StartReplay(
        std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)), "input");
    std::vector<std::uint64_t> states;
    while (!session.ReplayNextStep() && session.Steps() < kMaxSteps)
        states.push_back(script::Digest(session.StateLine()));
    return states;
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
    const std::vector<std::uint64_t> unpaced = UnpacedStates(data, size);
    // The paced replay stops at the tick cap, the other at the step cap.
    const std::size_t compared = std::min(states.size(), unpaced.size());
    if (!std::equal(states.begin(), states.begin() + compared, unpaced.begin()))
        std::abort();
    const std::int32_t scrollY = session.ScrollY();
    if (scrollY < 0 || scrollY >= frame::kScrollCycle || scrollY % frame::kScrollStep != 0)
        std::abort();
    return 0;
}
