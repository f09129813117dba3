#pragma once

#include "Script.h"
#include "game/Game.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace script {

// One line of JSON with the state of `game` after step `tick`.
std::string StateLine(std::uint64_t tick, const CGame& game);

// Plays a script on one game, writing the state line of every step to
// `out`. After each step `afterStep`, where given, sees the game; when it
// returns false the replay stops there and Run returns false.
class Replay {
public:
    using AfterStep = std::function<bool(std::uint64_t tick, CGame& game)>;

    Replay(std::ostream& out, AfterStep afterStep = {});
    ~Replay();

    bool Run(const std::vector<Command>& commands);

private:
    std::ostream& m_out;
    AfterStep m_afterStep;
    std::int64_t m_clockSeconds = 0;
    std::uint64_t m_tick = 0;
    CGame m_game;
};

} // namespace script
