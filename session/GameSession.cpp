#include "GameSession.h"

#include "FramePainter.h"
#include "replay/State.h"

struct CGameSession::Replay {
    Replay(std::unique_ptr<std::istream> input, std::string name)
        : input(std::move(input)), name(std::move(name)), reader(*this->input), player(reader)
    {
    }
    std::unique_ptr<std::istream> input;
    std::string name;
    script::Reader reader;
    script::Player player;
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
    m_replay = std::make_unique<Replay>(std::move(script), std::move(name));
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
    const script::Reader& reader = player.GetReader();
    ReplayEnd end{outcome, m_replay->name, player.Tick(), player.LastDivergence(), reader.Error(),
                  reader.ReadError()};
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
    if (m_recorder || m_replay) {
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

std::uint64_t CGameSession::StateDigest() const
{
    if (m_stepDigestTick != m_steps) {
        m_stepDigest = m_stateLineTick == m_steps ? script::Digest(m_stateLine) : script::StateDigest(m_steps, m_game);
        m_stepDigestTick = m_steps;
    }
    return m_stepDigest;
}
