/*
 * Runs one game session at a time and keeps its latest frame as RGBA bytes. Pointer and timer
 * calls go to the session, which calls back into PaintFrame; that draws through m_surface into
 * m_frame, then converts m_frame into m_image. The constructor and OpenReplay both use
 * StartSession, which destroys the previous session, so a reference taken from Session() does not
 * outlive a successful OpenReplay.
 */
#include "PageGame.h"

#include "ImageData.h"
#include "KeyState.h"
#include "replay/Recorder.h"
#include "replay/ScriptFile.h"
#include "session/FramePainter.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// MouseEvent.button of the primary button, the left one.
constexpr int kLeftButton = 0;

// The far edges are outside: at a width of 800, x = 799 is over the view and x = 800 is not.
bool IsOverView(CPoint point)
{
    return point.x >= 0 && point.x < frame::kWidth && point.y >= 0 && point.y < frame::kHeight;
}

} // namespace

CPageGame::CPageGame(std::string recordingPath, std::string programLine, Events events, CRuntime::Clock clock)
    : m_recordingPath(std::move(recordingPath)),
      m_programLine(std::move(programLine)),
      m_events(std::move(events)),
      m_clock(std::move(clock)),
      m_image(std::size_t(frame::kWidth) * frame::kHeight * 4)
{
    // The frame's size must match m_image, since ToImageData checks no bounds: 800 x 600 x 4 =
    // 1,920,000 bytes.
    m_frame.Create(frame::kWidth, frame::kHeight);
    m_surface.SelectBitmap(&m_frame);
    StartSession();
}

CPageGame::~CPageGame() = default;

// A game and its recording start together, so that the recording replays
// from the game's first step.
void CPageGame::StartSession()
{
    // The last game's recorder writes out what it holds before the new one
    // truncates the same file.
    m_session.reset();
    // m_clock is passed without a move because the next StartSession needs it again.
    m_session = std::make_unique<CGameSession>([this](CGameSession& session) { PaintFrame(session); },
                                               trace::Sink(), m_clock);
    m_session->OnReplayEnded([this](const ReplayEnd& end) {
        if (m_events.replayEnded)
            m_events.replayEnded(end);
    });
    std::string error;
    auto recorder = script::Recorder::Create(m_recordingPath, true, m_programLine, &error);
    if (!recorder || !recorder->Start(&error)) {
        // This can run inside the constructor, before the caller holds the object, so the handler
        // must not rely on it.
        if (m_events.recordingStopped)
            m_events.recordingStopped(error);
        return;
    }
    recorder->OnStopped([this](const std::string& reason) {
        if (m_events.recordingStopped)
            m_events.recordingStopped(reason);
    });
    m_session->StartRecording(std::move(recorder));
}

void CPageGame::PaintFrame(CGameSession& session)
{
    session.Paint(m_surface);
    ToImageData(m_frame, m_image.data());
}

void CPageGame::OnPointerMove(CPoint point)
{
    if (IsOverView(point))
        m_session->OnMouseMove(point);
}

void CPageGame::OnPointerDown(CPoint point, int button, int buttons, bool shift, bool control)
{
    if (button == kLeftButton && IsOverView(point))
        m_session->OnLButtonDown(point, KeyStateFlags(buttons, shift, control));
}

void CPageGame::OnTimer()
{
    m_session->OnTimer();
}

void CPageGame::Paint()
{
    PaintFrame(*m_session);
}

std::optional<CPageGame::Refusal> CPageGame::OpenReplay(const std::string& path, std::string name)
{
    {
        std::ifstream file(path);
        if (!file.is_open())
            return Refusal{0, std::strerror(errno)};
        const script::ScriptCheck check = script::CheckScript(file);
        if (check.error)
            return Refusal{check.error->line, check.error->message};
        if (check.readFailed)
            return Refusal{0, "the file cannot be read to its end"};
    }
    // The check has read its own stream to the end, so the replay gets a fresh one, opened before
    // StartSession so that a failure leaves the running game untouched.
    auto script = std::make_unique<std::ifstream>(path);
    if (!script->is_open())
        return Refusal{0, std::strerror(errno)};
    StartSession();
    m_session->StartReplay(std::move(script), std::move(name));
    Paint();
    return std::nullopt;
}
