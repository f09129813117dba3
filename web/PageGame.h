#pragma once

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Runtime.h"
#include "platform/Surface.h"
#include "session/GameSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The game as the browser page plays it: one game session, recorded from
// its start into a file of the page's own, the frame it paints, and that
// frame again as the RGBA bytes of a canvas's image data. The page's script
// hands it the timer, the pointer over the canvas and the menu's commands,
// and puts the image on the canvas after every call that paints.
class CPageGame {
public:
    struct Events {
        CGameSession::ReplayEnded replayEnded;
        // The recording cannot be written on; the game goes on unrecorded.
        std::function<void(const std::string& reason)> recordingStopped;
    };
    // Why a recording was not played: the line that cannot be read, or 0
    // where the file as a whole cannot be.
    struct Refusal {
        std::uint64_t line;
        std::string reason;
    };

    // Records the game into `recordingPath`, its head naming `programLine`.
    // `clock` is the calendar clock, the system's when empty.
    CPageGame(std::string recordingPath, std::string programLine, Events events, CRuntime::Clock clock = {});
    ~CPageGame();
    CPageGame(const CPageGame&) = delete;
    CPageGame& operator=(const CPageGame&) = delete;

    // The pointer over the canvas, at frame pixel `point`; anywhere else is
    // not over the view, and the game does not hear it. A move carries no
    // flags, so it never fires.
    void OnPointerMove(CPoint point);
    // A button went down: `button` is the one pressed (MouseEvent.button,
    // 0 for the primary), `buttons` those held now, itself among them. Only
    // the left button's press reaches the game, with the key state.
    void OnPointerDown(CPoint point, int button, int buttons, bool shift, bool control);
    // One tick of the game timer, and its paint.
    void OnTimer();
    // A paint no step asked for: the first frame, New, the view uncovered.
    void Paint();

    // Plays the script at `path`, which the page calls `name`, in a new game
    // that goes on live where it ends, recorded afresh from its start. The
    // whole file is read once first, as the window does before a replay: a
    // file with a line that cannot be read is refused, and the game that
    // runs goes on as it was.
    std::optional<Refusal> OpenReplay(const std::string& path, std::string name);

    // The RGBA bytes of the last frame painted, 800 x 600.
    const std::uint8_t* Image() const { return m_image.data(); }
    const CGameSession& Session() const { return *m_session; }

private:
    void StartSession();
    void PaintFrame(CGameSession& session);

    std::string m_recordingPath;
    std::string m_programLine;
    Events m_events;
    CRuntime::Clock m_clock;
    CBitmap m_frame;
    CSurface m_surface;
    std::vector<std::uint8_t> m_image;
    std::unique_ptr<CGameSession> m_session;
};
