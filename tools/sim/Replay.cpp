/*
 * Plays parsed script commands in order on one game and reports its state after each step as a
 * line of JSON. Clock commands only change a stored number, which the calendar clock's source
 * hands out; pointer commands go to the game at once; step commands advance it and write the
 * lines. The tick counter runs on across step commands and calls of Run.
 */
#include "Replay.h"

#include "platform/Clock.h"

#include <type_traits>

namespace script {
namespace {

void AppendObject(std::string& out, const CZelObject& object)
{
    out += '[';
    out += std::to_string(object.GetPosition().x);
    out += ',';
    out += std::to_string(object.GetPosition().y);
    out += object.IsAlive() ? ",1]" : ",0]";
}

void AppendList(std::string& out, const char* key, const ObjectList& list)
{
    out += ",\"";
    out += key;
    out += "\":[";
    bool first = true;
    list.ForEach([&](const CZelObject* object) {
        if (!first)
            out += ',';
        first = false;
        AppendObject(out, *object);
    });
    out += ']';
}

} // namespace

std::string StateLine(std::uint64_t tick, const CGame& game)
{
    std::string out = "{\"tick\":" + std::to_string(tick) + ",\"score\":" + std::to_string(game.GetScore()) +
                      ",\"fighter\":";
    AppendObject(out, game.GetFighter());
    out += ",\"target\":[" + std::to_string(game.GetTarget().x) + ',' + std::to_string(game.GetTarget().y) + ']';
    AppendList(out, "enemies", game.GetEnemies());
    AppendList(out, "playerMissiles", game.GetPlayerMissiles());
    AppendList(out, "enemyMissiles", game.GetEnemyMissiles());
    out += '}';
    return out;
}

Replay::Replay(std::ostream& out, AfterStep afterStep) : m_out(out), m_afterStep(std::move(afterStep))
{
    // The lambda reads m_clockSeconds when it is called, so a later SetClock takes effect without
    // setting the source again.
    calendar_clock::SetSource([this] { return m_clockSeconds; });
}

Replay::~Replay()
{
    // The source holds this object's address, so it must not outlive the object.
    calendar_clock::SetSource({});
}

bool Replay::Run(const std::vector<Command>& commands)
{
    for (const Command& command : commands) {
        if (const auto* clock = std::get_if<SetClock>(&command)) {
            m_clockSeconds = clock->seconds;
        } else if (const auto* pointer = std::get_if<Pointer>(&command)) {
            m_game.OnMouse(pointer->point, pointer->flags);
        } else {
            for (std::uint64_t i = 0; i < std::get<Steps>(command).count; ++i) {
                m_game.Step();
                ++m_tick;
                // Written before afterStep is asked, so the step at which a replay stops still has
                // its line.
                m_out << StateLine(m_tick, m_game) << '\n';
                if (m_afterStep && !m_afterStep(m_tick, m_game))
                    return false;
            }
        }
    }
    m_out.flush();
    return true;
}

} // namespace script
