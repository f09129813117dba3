#include "Player.h"

namespace script {

Player::Outcome Player::NextStep(ReplayTarget& target)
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
            target.ReplayPointer(pointer->point, pointer->flags);
        } else if (const auto* steps = std::get_if<Steps>(&*command)) {
            m_pendingSteps = steps->count;
        } else if (std::holds_alternative<Paint>(*command)) {
            target.ReplayPaint();
        } else {
            // The reader has checked that the tick is this step's.
            const State& state = std::get<State>(*command);
            const std::uint64_t replayed = target.StateDigest();
            if (replayed != state.digest) {
                m_divergence = Divergence{m_reader.Line(), state.tick, state.digest, replayed};
                return Outcome::Diverged;
            }
        }
    }
    --m_pendingSteps;
    target.ReplayStep();
    ++m_tick;
    return Outcome::Stepped;
}

} // namespace script
