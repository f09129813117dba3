// libFuzzer target: any bytes, read as a game script, must give commands or
// one clear error, and the commands must replay and paint without a crash
// or undefined behaviour. Steps are capped so that a run stays short.

#include "session/FramePainter.h"
#include "session/GameSession.h"
#include "tests/TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
constexpr std::uint64_t kMaxSteps = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Canvas target(frame::kWidth, frame::kHeight);
    CGameSession session([&target](CGameSession& painted) { painted.Paint(target.surface); });
    session.StartReplay(
        std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)), "input");
    std::optional<ReplayEnd> end;
    while (!(end = session.ReplayNextStep()) && session.Steps() < kMaxSteps)
        continue;
    if (end && end->outcome == script::Player::Outcome::Malformed &&
        (!end->error || end->error->line < 1 || end->error->message.empty()))
        std::abort();
    const std::int32_t scrollY = session.ScrollY();
    if (scrollY < 0 || scrollY >= frame::kScrollCycle || scrollY % frame::kScrollStep != 0)
        std::abort();
    return 0;
}
