// libFuzzer target: any bytes, read as a game script, must give commands or
// one clear error, and the commands must replay and paint without a crash
// or undefined behaviour. Steps are capped so that a run stays short.

#include "replay/Player.h"
#include "replay/Script.h"
#include "tests/TestSupport.h"
#include "view/FramePainter.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
constexpr std::uint64_t kMaxSteps = 64;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The score line's glyphs come from Qt's font engine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    script::Reader reader(input);
    CGame game;
    Canvas target(frame::kWidth, frame::kHeight);
    std::int32_t scrollY = 0;
    script::Player player(game, reader, [&] { frame::Paint(game, scrollY, target.surface); });
    script::Player::Outcome outcome;
    while ((outcome = player.NextStep()) == script::Player::Outcome::Stepped && player.Tick() < kMaxSteps)
        frame::Paint(game, scrollY, target.surface);
    if (outcome == script::Player::Outcome::Malformed &&
        (reader.Error()->line < 1 || reader.Error()->message.empty()))
        std::abort();
    if (scrollY < 0 || scrollY >= frame::kScrollCycle || scrollY % frame::kScrollStep != 0)
        std::abort();
    return 0;
}
