/*
 * Pulls commands from the source and passes them to the target until one step is played, carrying
 * the unplayed rest of a counted step over to later calls.
 */
#include "Player.h"

namespace script {

Player::Outcome Player::NextStep(ReplayTarget& target, const Pace& pace)
{
    const LineNumber start = m_source.Line();
    const LineNumber lastLine = start > CommandSource::kNoLineLimit - pace.lines ? CommandSource::kNoLineLimit : start + pace.lines;
    std::uint64_t paints = 0;
    while (m_pendingSteps == 0) {
        // Tested before Next, so a pause here never drops a command already taken from the source.
        if (paints == pace.paints)
            return Outcome::Paused;
        const auto command = m_source.Next(lastLine);
        if (!command) {
            if (m_source.Error())
                return Outcome::Malformed;
            if (m_source.Failed())
                return Outcome::ReadFailed;
            return m_source.Paused() ? Outcome::Paused : Outcome::Ended;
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
            ++m_statesChecked;
            if (const auto divergence = target.CheckState(std::get<State>(*command), m_source.Line())) {
                m_divergence = *divergence;
                return Outcome::Diverged;
            }
        }
    }
    // After "step 3" this leaves 2, which the next two calls play without reading; "step 0" keeps
    // the loop reading instead.
    --m_pendingSteps;
    target.ReplayStep();
    ++m_tick;
    return Outcome::Stepped;
}

} // namespace script
