#pragma once

#include "Script.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace script {

// Why a script file cannot be played, with the exit status that goes with
// it: 1 it cannot be read, 2 a line is malformed. The message names the
// file, escaped for a terminal.
struct FileProblem {
    int status;
    std::string message;
};

// What a first reading of a whole script found wrong, if anything.
struct ScriptCheck {
    std::optional<ParseError> error; // its first malformed line
    bool readFailed = false;         // the input failed before its end
    std::string readError;           // why, when it did
};

// Reads the whole script in `input` once, a line at a time, so that a
// replay is refused before it starts rather than halfway.
ScriptCheck CheckScript(std::istream& input);

// A script that a window replays: read once whole to check it before the
// replay starts, then again from its start as the replay goes. Only a
// regular file can be read twice, so a pipe, a FIFO or a device is
// refused, and the file is opened without waiting for a FIFO's writer.
class ScriptFile {
public:
    // The file at `path`, opened, or nothing with `problem` set.
    static std::unique_ptr<ScriptFile> Open(const std::string& path, FileProblem* problem);
    ~ScriptFile();
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    // CheckScript on the whole file: its first malformed line or failed
    // read, or nothing when it can be played.
    std::optional<FileProblem> Check();
    // The script from its first line, for the replay; the stream owns the
    // file from then on. A file cut short since the check fails to be read
    // where it now ends, as the lines checked are not all there.
    std::unique_ptr<std::istream> Replay();

private:
    ScriptFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd;
    std::string m_path;
    std::uint64_t m_checkedLength = 0;
};

// Opens the script file at `path` and checks it whole.
std::optional<FileProblem> CheckScriptFile(const std::string& path);

// The message for a script `name` that could not be read further.
std::string ReadFailure(const std::string& name, const std::string& reason);

} // namespace script
