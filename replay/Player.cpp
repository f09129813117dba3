#include "Player.h"

namespace script {

Player::Outcome Player::NextStep(ReplayTarget& target, const Pace& pace)
{
    const LineNumber start = m_reader.Line();
    const LineNumber lastLine = start > Reader::kNoLineLimit - pace.lines ? Reader::kNoLineLimit : start + pace.lines;
    std::uint64_t paints = 0;
    while (m_pendingSteps == 0) {
        if (paints == pace.paints)
            return Outcome::Paused;
        const auto command = m_reader.Next(lastLine);
        if (!command) {
            if (m_reader.Error())
                return Outcome::Malformed;
            if (m_reader.Failed())
                return Outcome::ReadFailed;
            return m_reader.Paused() ? Outcome::Paused : Outcome::Ended;
        }
        if (const auto* clock = std::get_if<SetClock>(&*command)) {
            m_clockSeconds = clock->seconds;
        } else if (const auto* pointer = std::get_if<Pointer>(&*command)) {
            target.ReplayPointer(pointer->point, pointer->flags);
        } else if (const auto* steps = std::get_if<Steps>(&*command)) {
            m_pendingSteps = steps->count;
        } else if (std::holds_alternative<Paint>(*command)) {
            target.ReplayPaint();
            ++paints;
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
