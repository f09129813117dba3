// The page's game in WebAssembly: what the page's script calls, and the
// events it is told of. One game runs on a page.

#include "PageGame.h"
#include "replay/Player.h"

#include <emscripten.h>

#include <memory>

namespace {

// Where the page's game is recorded, in the module's memory file system,
// for the page to offer as a download.
constexpr const char* kRecordingPath = "/recording.zrec";

const char* OutcomeName(script::Player::Outcome outcome)
{
    switch (outcome) {
    case script::Player::Outcome::Diverged: return "diverged";
    case script::Player::Outcome::Malformed: return "malformed";
    case script::Player::Outcome::ReadFailed: return "read-failed";
    default: return "ended";
    }
}

std::unique_ptr<CPageGame> g_game;

} // namespace

// Line and step numbers go to JavaScript as doubles, which hold them whole
// up to 2^53.
EM_JS(void, TellReplayEnded, (const char* outcome, double steps, double line, double tick), {
    Module.onReplayEnded(UTF8ToString(outcome), steps, line, tick);
});
EM_JS(void, TellRecordingStopped, (const char* reason), { Module.onRecordingStopped(UTF8ToString(reason)); });
EM_JS(void, TellReplayRefused, (double line, const char* reason), {
    Module.onReplayRefused(line, UTF8ToString(reason));
});

extern "C" {

// Starts the page's game; the path of its recording.
EMSCRIPTEN_KEEPALIVE const char* zelvora_start()
{
    CPageGame::Events events;
    events.replayEnded = [](const ReplayEnd& end) {
        const double line = end.outcome == script::Player::Outcome::Diverged ? double(end.divergence.line)
                            : end.error                                      ? double(end.error->line)
                                                                             : 0;
        TellReplayEnded(OutcomeName(end.outcome), double(end.steps), line, double(end.divergence.tick));
    };
    events.recordingStopped = [](const std::string& reason) { TellRecordingStopped(reason.c_str()); };
    g_game = std::make_unique<CPageGame>(kRecordingPath, "Zelvora " ZELVORA_VERSION " (web)", std::move(events));
    return kRecordingPath;
}

// The RGBA bytes the last paint left, for the canvas's image data.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* zelvora_image()
{
    return g_game->Image();
}

EMSCRIPTEN_KEEPALIVE void zelvora_tick()
{
    g_game->OnTimer();
}

EMSCRIPTEN_KEEPALIVE void zelvora_paint()
{
    g_game->Paint();
}

EMSCRIPTEN_KEEPALIVE void zelvora_pointer_move(int x, int y)
{
    g_game->OnPointerMove(CPoint{x, y});
}

EMSCRIPTEN_KEEPALIVE void zelvora_pointer_down(int x, int y, int button, int buttons, int shift, int control)
{
    g_game->OnPointerDown(CPoint{x, y}, button, buttons, shift != 0, control != 0);
}

// Plays the script at `path` as `name`: true when it plays (and was
// painted), false when it was refused, which the page is told why.
EMSCRIPTEN_KEEPALIVE int zelvora_open_replay(const char* path, const char* name)
{
    const auto refusal = g_game->OpenReplay(path, name);
    if (refusal)
        TellReplayRefused(double(refusal->line), refusal->reason.c_str());
    return !refusal;
}

} // extern "C"
