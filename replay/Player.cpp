#include "Player.h"

#include "State.h"
#include "platform/Clock.h"

namespace script {

Player::Player(CGame& game, Reader& reader, std::function<void()> onPaint)
    : m_game(game), m_reader(reader), m_onPaint(std::move(onPaint))
{
    calendar_clock::SetSource([this] { return m_clockSeconds; });
}

Player::~Player()
{
    calendar_clock::SetSource({});
}

Player::Outcome Player::NextStep()
{
    while (m_pendingSteps == 0) {
        const auto command = m_reader.Next();
        if (!command) {
            if (m_reader.Error())
                return Outcome::Malformed;
            return m_reader.Failed() ? Outcome::ReadFailed : Outcome::Ended;
        }
        if (const auto* clock = std::get_if<SetClock>(&*command)) {
            m_clockSeconds = clock->seconds;
        } else if (const auto* pointer = std::get_if<Pointer>(&*command)) {
            m_game.OnMouse(pointer->point, pointer->flags);
        } else if (const auto* steps = std::get_if<Steps>(&*command)) {
            m_pendingSteps = steps->count;
        } else if (std::holds_alternative<Paint>(*command)) {
            if (m_onPaint)
                m_onPaint();
        } else {
            // The reader has checked that the tick is this step's.
            const State& state = std::get<State>(*command);
            const std::uint64_t replayed = Digest(m_stateLine);
            if (replayed != state.digest) {
                m_divergence = Divergence{m_reader.Line(), state.tick, state.digest, replayed};
                return Outcome::Diverged;
            }
        }
    }
    --m_pendingSteps;
    m_game.Step();
    ++m_tick;
    m_stateLine = script::StateLine(m_tick, m_game);
    return Outcome::Stepped;
}

} // namespace script
