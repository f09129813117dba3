#pragma once

#include "platform/FileOutput.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace script {

// Writes everything that reaches a game, as it happens, as a script that
// replays the same game: pointer moves and presses, the clock second each
// step read, the steps with the state they led to, and the paints no step
// caused. Lines are written whole and flushed at every step, so a crash
// leaves a file that replays up to its last step.
class Recorder {
public:
    using Stopped = std::function<void(const std::string& reason)>;

    // Opens `path` for a recording, never through a link, and without
    // waiting for a reader where it is a FIFO; an existing file is refused
    // unless `overwrite`. Nothing is written, nor an existing file emptied,
    // before Start. `programLine` names the program and its version for the
    // file's head. Null, with `error` set, when the file cannot be opened.
    static std::unique_ptr<Recorder> Create(const std::string& path, bool overwrite, const std::string& programLine,
                                            std::string* error);
    // A recorder that never started removes the file it made, so that a
    // start that fails leaves no file behind to refuse the name next time.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Until Start, a signal that ends the program (TERM, INT, HUP) removes
    // the file this recorder made before the program ends, as the recorder
    // itself would: a start that a signal ends leaves no file behind either.
    // Whoever handles those signals later takes them over; there is one
    // such recorder at a time.
    void RemoveMadeFileOnSignal() const;

    // The game has started: the head is written, over the start of a file
    // being replaced, whose rest is then cut off. False, with `error` set,
    // when that cannot be done.
    bool Start(std::string* error);

    // Told once, when a write fails (a full disk, the file-size limit, a
    // FIFO's reader that went away or does not keep up): the recording
    // stops there, its file cut back to the last line that was written
    // whole, and the game goes on.
    void OnStopped(Stopped stopped) { m_onStopped = std::move(stopped); }

    // The game read its clock and found `seconds`; a recording notes each
    // second the first time it is read.
    void ClockRead(std::int64_t seconds);
    void Move(CPoint point);
    void Press(CPoint point, std::uint32_t flags);
    void Paint();
    // A step that was just taken, with the digest of the state it led to.
    void Step(std::uint64_t tick, std::uint64_t stateDigest);

    bool IsStopped() const { return m_stopped; }

private:
    Recorder(int fd, std::string path, bool madeTheFile, std::string programLine);
    void Append(const std::string& line);
    void Flush();
    void Stop();
    std::string FailureText() const;

    int m_fd;
    std::string m_path;
    bool m_madeTheFile;
    std::string m_programLine;
    bool m_started = false;
    FileOutput m_output;
    std::string m_pending;
    bool m_clockWritten = false;
    std::int64_t m_lastClock = 0;
    bool m_stopped = false;
    Stopped m_onStopped;
};

} // namespace script
