#pragma once

#include "Script.h"
#include "game/Game.h"

#include <cstdint>
#include <functional>
#include <string>

namespace script {

// Where a replayed game parted from its recording.
struct Divergence {
    LineNumber line;
    std::uint64_t tick;
    std::uint64_t recorded;
    std::uint64_t replayed;
};

// Plays a script on one game, one step at a time: pointer commands go to the
// game, clock lines set the calendar clock that the game reads, paints go to
// `onPaint`, and every `state` line is checked against the game. While a
// player lives, the game reads the script's clock (0 before its first clock
// line).
class Player {
public:
    enum class Outcome { Stepped, Ended, Diverged, Malformed, ReadFailed };

    Player(CGame& game, Reader& reader, std::function<void()> onPaint = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Carries out commands up to and including the next step.
    Outcome NextStep();

    std::uint64_t Tick() const { return m_tick; }
    // The state line of the last step.
    const std::string& StateLine() const { return m_stateLine; }
    const Divergence& LastDivergence() const { return m_divergence; }

private:
    CGame& m_game;
    Reader& m_reader;
    std::function<void()> m_onPaint;
    std::int64_t m_clockSeconds = 0;
    std::uint64_t m_tick = 0;
    std::uint64_t m_pendingSteps = 0;
    std::string m_stateLine;
    Divergence m_divergence{};
};

} // namespace script
