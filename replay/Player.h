#pragma once

#include "Script.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace script {

// Where a replayed game parted from its recording.
struct Divergence {
    LineNumber line;
    std::uint64_t tick;
    std::uint64_t recorded;
    std::uint64_t replayed;
};

// What a replay drives: the game's pointer input, its paints and its steps.
class ReplayTarget {
public:
    virtual void ReplayPointer(CPoint point, std::uint32_t flags) = 0;
    // A paint of the view that no step caused.
    virtual void ReplayPaint() = 0;
    virtual void ReplayStep() = 0;
    // Where the state line after the last step does not hash to the digest
    // of `state`, read at `line`, the divergence; a target may also tell of
    // one found at an earlier state line, when it checks them later.
    virtual std::optional<Divergence> CheckState(const State& state, LineNumber line) = 0;

protected:
    ~ReplayTarget() = default;
};

// How much of a script one call may carry out on its way to the next step:
// a shell that must keep its own pace (a window that has to answer its
// user between ticks) leaves the rest for its next call.
struct Pace {
    std::uint64_t paints;
    LineNumber lines;
};
inline constexpr Pace kUnpaced{std::numeric_limits<std::uint64_t>::max(), CommandSource::kNoLineLimit};

// Plays a script one step at a time: pointer commands, paints and steps go
// to the target, clock lines set the clock the script holds, and every
// `state` line is checked against the target's state.
class Player {
public:
    // Paused: the pace was spent before the next step, which the next
    // call goes on towards.
    enum class Outcome { Stepped, Paused, Ended, Diverged, Malformed, ReadFailed };

    explicit Player(CommandSource& source) : m_source(source) {}
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Carries out commands up to and including the next step, or as many
    // of them as `pace` allows.
    Outcome NextStep(ReplayTarget& target, const Pace& pace = kUnpaced);

    // The calendar second the script says it is: 0 before its first clock
    // line.
    std::int64_t ClockSeconds() const { return m_clockSeconds; }
    // The steps played so far.
    std::uint64_t Tick() const { return m_tick; }
    // The state lines met so far, each checked or handed on to be.
    std::uint64_t StatesChecked() const { return m_statesChecked; }
    const Divergence& LastDivergence() const { return m_divergence; }
    const CommandSource& GetSource() const { return m_source; }

private:
    CommandSource& m_source;
    std::int64_t m_clockSeconds = 0;
    std::uint64_t m_tick = 0;
    std::uint64_t m_pendingSteps = 0;
    std::uint64_t m_statesChecked = 0;
    Divergence m_divergence{};
};

} // namespace script
