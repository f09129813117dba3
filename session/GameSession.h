#pragma once

#include "game/Game.h"
#include "platform/Runtime.h"
#include "platform/Surface.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/Script.h"
#include "replay/State.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

// How a replay ended, for the shell to tell the player.
struct ReplayEnd {
    script::Player::Outcome outcome; // Ended, Diverged, Malformed or ReadFailed
    std::string name;
    std::uint64_t steps;                     // the steps it played
    std::uint64_t states;                    // the state lines it met
    script::Divergence divergence;           // where the game parted from it, when it did
    std::optional<script::ParseError> error; // the line that stopped it, when one did
    std::string readError;                   // why it could not be read further, when it could not
};

// One game as every shell runs it: the world, the sky's scroll, the clock
// and the trace the world reads, and optionally a recording of everything
// that reaches the world and a replay that steers it in the pointer's
// place. A shell feeds it the pointer and the ticks and hands it a surface
// to paint on, so that when a step is shown and what a recording holds are
// decided here once, for the window, the simulator and any other shell.
class CGameSession final : private script::ReplayTarget {
public:
    // Asks the shell to paint the view at once, before it returns, with
    // Paint on this session. A shell that shows nothing (a hidden window, a
    // simulator writing no frames) may paint nothing.
    using RepaintRequest = std::function<void(CGameSession&)>;
    using ReplayEnded = std::function<void(const ReplayEnd&)>;

    // `clock` is the live game's calendar clock, the system's when empty.
    explicit CGameSession(RepaintRequest repaint, trace::Sink trace = {}, CRuntime::Clock clock = {});
    ~CGameSession();
    CGameSession(const CGameSession&) = delete;
    CGameSession& operator=(const CGameSession&) = delete;

    // From now on everything that reaches the world, and every second it
    // reads of its clock, is written to `recorder`.
    void StartRecording(std::unique_ptr<script::Recorder> recorder);
    bool IsRecording() const { return m_recorder != nullptr; }

    // Plays `script` one step a tick, with its input, paints and clock, in
    // the pointer's place; where it ends, or where the game parts from it,
    // the game goes on live. `name` is what the shell calls it.
    void StartReplay(std::unique_ptr<std::istream> script, std::string name);
    // The same, with the script's commands taken from `source`, which reads
    // them out of `script`.
    void StartReplay(std::unique_ptr<std::istream> script, std::unique_ptr<script::CommandSource> source,
                     std::string name);
    // From now on the replay's state lines are checked on a thread of their
    // own while it plays on, so that a divergence is told some steps after
    // it: for a shell that shows nothing of the steps it plays.
    void CheckStatesAhead();
    // The replay playing now, if any: its name and the steps it played.
    std::optional<std::pair<std::string, std::uint64_t>> ReplayProgress() const;
    // Told once when a replay ends in a tick, before the live game steps.
    void OnReplayEnded(ReplayEnded ended) { m_onReplayEnded = std::move(ended); }

    // The pointer moved to `point` (a move carries no flags, so it never
    // fires) or the left button was pressed there with the key-state
    // `flags`. A replay steers instead of the pointer while it plays.
    void OnMouseMove(CPoint point);
    void OnLButtonDown(CPoint point, std::uint32_t flags);

    // What a replay may carry out in one tick of the window on its way to
    // the step: no display shows a window more than 25 frames in a tick (a
    // frame each 4 ms), and a live tick holds one step, its state, the
    // clock and the pointer's moves, which Qt passes on at most once for
    // each pass of its event loop. What a script holds beyond that waits
    // for the next ticks, so the window goes on answering its user.
    static constexpr script::Pace kTickPace{25, 1024};

    // One tick of the game timer: a step, of the replay while one plays,
    // else of the live game, then that step's paint. A replay that ends
    // hands over to the live game within the same tick; one that holds more
    // than kTickPace before its next step goes on with it in the next tick.
    void OnTimer();
    // One step of the replay and its paint, for a shell that stops where
    // the script stops; nothing when a step was taken, else how the replay
    // ended (it is over then, and nothing else steps).
    std::optional<ReplayEnd> ReplayNextStep();

    // One paint of the view onto `target`: the sky scrolls on by a step and
    // the frame is composed. A paint that no step asked for is recorded as
    // such, except the first: every shell paints once before the first step.
    void Paint(CSurface& target);

    const CGame& Game() const { return m_game; }
    std::int32_t ScrollY() const { return m_scrollY; }
    // The steps taken so far, live and replayed.
    std::uint64_t Steps() const { return m_steps; }
    // The state line of the last step, built when first asked for after it.
    const std::string& StateLine() const;

private:
    struct Replay;

    std::int64_t ReadClock();
    std::optional<ReplayEnd> PlayReplay(const script::Pace& pace);
    void Step();
    void PaintStep();
    ReplayEnd EndReplay(script::Player::Outcome outcome);

    void ReplayPointer(CPoint point, std::uint32_t flags) override;
    void ReplayPaint() override;
    void ReplayStep() override;
    std::optional<script::Divergence> CheckState(const script::State& state, script::LineNumber line) override;
    // The digest of the state line after the last step.
    std::uint64_t StateDigest() const;

    RepaintRequest m_repaint;
    CRuntime::Clock m_clock;
    CRuntime m_runtime;
    CGame m_game;
    std::int32_t m_scrollY = 0;
    std::uint64_t m_steps = 0;
    bool m_paintedOnce = false;
    // While a step's own paint is asked for, so that it is not recorded.
    bool m_paintingStep = false;
    std::unique_ptr<script::Recorder> m_recorder;
    std::unique_ptr<Replay> m_replay;
    ReplayEnded m_onReplayEnded;
    // The state line of tick m_stateLineTick, written right after the step
    // where a recording or a replay may check it, before any input.
    mutable std::string m_stateLine;
    mutable std::uint64_t m_stateLineTick = ~std::uint64_t(0);
    // The numbers of that line instead, where a thread of the replay's
    // writes and checks it.
    script::StateNumbers m_stepNumbers;
    // Its digest, once asked for.
    mutable std::uint64_t m_stepDigest = 0;
    mutable std::uint64_t m_stepDigestTick = ~std::uint64_t(0);
};
