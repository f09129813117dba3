#pragma once

#include "Script.h"

#include <istream>
#include <optional>
#include <string>

namespace script {

// Why a script file cannot be played, with the exit status that goes with
// it: 1 it cannot be read, 2 a line is malformed.
struct FileProblem {
    int status;
    std::string message;
};

// What a first reading of a whole script found wrong, if anything.
struct ScriptCheck {
    std::optional<ParseError> error; // its first malformed line
    bool readFailed = false;         // the input failed before its end
};

// Reads the whole script in `input` once, a line at a time, so that a
// replay is refused before it starts rather than halfway.
ScriptCheck CheckScript(std::istream& input);

// CheckScript on the file at `path`.
std::optional<FileProblem> CheckScriptFile(const std::string& path);

} // namespace script
