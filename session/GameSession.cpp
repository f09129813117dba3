#include "GameSession.h"

#include "FramePainter.h"
#include "replay/State.h"
#include "replay/StateChecks.h"

#include <system_error>

struct CGameSession::Replay {
    Replay(std::unique_ptr<std::istream> input, std::unique_ptr<script::CommandSource> source, std::string name)
        : input(std::move(input)),
          source(source ? std::move(source) : std::make_unique<script::Reader>(*this->input)),
          name(std::move(name)),
          player(*this->source)
    {
    }
    std::unique_ptr<std::istream> input;
    std::unique_ptr<script::CommandSource> source; // reads input
    std::string name;
    script::Player player;
    std::unique_ptr<script::StateChecks> checksAhead;
};

CGameSession::CGameSession(RepaintRequest repaint, trace::Sink trace, CRuntime::Clock clock)
    : m_repaint(std::move(repaint)),
      m_clock(std::move(clock)),
      m_runtime([this] { return ReadClock(); }, std::move(trace)),
      m_game(m_runtime)
{
}

CGameSession::~CGameSession() = default;

void CGameSession::StartRecording(std::unique_ptr<script::Recorder> recorder)
{
    m_recorder = std::move(recorder);
}

void CGameSession::StartReplay(std::unique_ptr<std::istream> script, std::string name)
{
    m_replay = std::make_unique<Replay>(std::move(script), nullptr, std::move(name));
}

void CGameSession::StartReplay(std::unique_ptr<std::istream> script, std::unique_ptr<script::CommandSource> source,
                               std::string name)
{
    m_replay = std::make_unique<Replay>(std::move(script), std::move(source), std::move(name));
}

void CGameSession::CheckStatesAhead()
{
    if (!m_replay)
        return;
    try {
        m_replay->checksAhead = std::make_unique<script::StateChecks>();
    } catch (const std::system_error&) {
        // No thread to be had: each state line is checked as it is read.
    }
}

std::optional<std::pair<std::string, std::uint64_t>> CGameSession::ReplayProgress() const
{
    if (!m_replay)
        return std::nullopt;
    return std::pair(m_replay->name, m_replay->player.Tick());
}

// The world reads the clock once a step: the replay's second while one
// plays, else the live clock's; a recording notes what it read.
std::int64_t CGameSession::ReadClock()
{
    const std::int64_t now = m_replay ? m_replay->player.ClockSeconds() : m_clock ? m_clock() : CRuntime::SystemTime();
    if (m_recorder)
        m_recorder->ClockRead(now);
    return now;
}

void CGameSession::OnMouseMove(CPoint point)
{
    if (m_replay)
        return;
    if (m_recorder)
        m_recorder->Move(point);
    m_game.OnMouse(point, 0);
}

void CGameSession::OnLButtonDown(CPoint point, std::uint32_t flags)
{
    if (m_replay)
        return;
    if (m_recorder)
        m_recorder->Press(point, flags);
    m_game.OnMouse(point, flags);
}

void CGameSession::OnTimer()
{
    if (m_replay) {
        const std::optional<ReplayEnd> end = PlayReplay(kTickPace);
        if (!end)
            return;
        if (m_onReplayEnded)
            m_onReplayEnded(*end);
    }
    Step();
    PaintStep();
}

std::optional<ReplayEnd> CGameSession::ReplayNextStep()
{
    return PlayReplay(script::kUnpaced);
}

// Nothing while the replay goes on: a step taken and painted, or the pace
// spent on the way to it.
std::optional<ReplayEnd> CGameSession::PlayReplay(const script::Pace& pace)
{
    if (!m_replay)
        return std::nullopt;
    // The window paints its first frame before its first tick; a shell
    // that is only given steps paints it here.
    if (m_steps == 0 && !m_paintedOnce)
        m_repaint(*this);
    const script::Player::Outcome outcome = m_replay->player.NextStep(*this, pace);
    if (outcome == script::Player::Outcome::Paused)
        return std::nullopt;
    if (outcome != script::Player::Outcome::Stepped)
        return EndReplay(outcome);
    PaintStep();
    return std::nullopt;
}

ReplayEnd CGameSession::EndReplay(script::Player::Outcome outcome)
{
    const script::Player& player = m_replay->player;
    const script::CommandSource& source = player.GetSource();
    ReplayEnd end{outcome, m_replay->name, player.Tick(), player.StatesChecked(), player.LastDivergence(),
                  source.Error(), source.ReadError()};
    // Checks made ahead end where their first divergence is, as checks made
    // at once would have, before whatever ended the replay later.
    if (m_replay->checksAhead) {
        if (const auto divergence = m_replay->checksAhead->Finish())
            end = ReplayEnd{script::Player::Outcome::Diverged, m_replay->name, divergence->tick, player.StatesChecked(),
                            *divergence, {}, {}};
    }
    m_replay.reset();
    return end;
}

void CGameSession::Step()
{
    m_game.Step();
    ++m_steps;
    // The state a recording or a replay's `state` line speaks of is the one
    // right after the step, before any input that follows it: its line is
    // kept, and hashed only when a state line asks.
    // Where a thread of the replay's checks it, only its numbers are taken.
    const bool checkedAhead = m_replay && m_replay->checksAhead;
    if (checkedAhead)
        m_stepNumbers.Take(m_steps, m_game);
    if (m_recorder || (m_replay && !checkedAhead)) {
        script::WriteStateLine(m_steps, m_game, m_stateLine);
        m_stateLineTick = m_steps;
    }
    if (m_recorder)
        m_recorder->Step(m_steps, StateDigest());
}

// The step's paint runs before this returns, so every step is shown before
// anything else reaches the world.
void CGameSession::PaintStep()
{
    m_paintingStep = true;
    m_repaint(*this);
    m_paintingStep = false;
}

void CGameSession::Paint(CSurface& target)
{
    if (m_recorder && m_paintedOnce && !m_paintingStep)
        m_recorder->Paint();
    m_paintedOnce = true;
    frame::Paint(m_game, m_scrollY, target);
}

const std::string& CGameSession::StateLine() const
{
    if (m_stateLineTick != m_steps) {
        script::WriteStateLine(m_steps, m_game, m_stateLine);
        m_stateLineTick = m_steps;
    }
    return m_stateLine;
}

void CGameSession::ReplayPointer(CPoint point, std::uint32_t flags)
{
    if (m_recorder) {
        if (flags == 0)
            m_recorder->Move(point);
        else
            m_recorder->Press(point, flags);
    }
    m_game.OnMouse(point, flags);
}

void CGameSession::ReplayPaint()
{
    m_repaint(*this);
}

void CGameSession::ReplayStep()
{
    Step();
}

std::optional<script::Divergence> CGameSession::CheckState(const script::State& state, script::LineNumber line)
{
    if (m_replay->checksAhead) {
        m_replay->checksAhead->Check(m_stepNumbers, state, line);
        return m_replay->checksAhead->Found();
    }
    const std::uint64_t replayed = StateDigest();
    if (replayed == state.digest)
        return std::nullopt;
    return script::Divergence{line, state.tick, state.digest, replayed};
}

std::uint64_t CGameSession::StateDigest() const
{
    if (m_stepDigestTick != m_steps) {
        m_stepDigest = m_stateLineTick == m_steps ? script::Digest(m_stateLine) : script::StateDigest(m_steps, m_game);
        m_stepDigestTick = m_steps;
    }
    return m_stepDigest;
}
