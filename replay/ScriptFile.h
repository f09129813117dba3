#pragma once

#include "Script.h"

#include <fstream>
#include <optional>
#include <string>

namespace script {

// Why a script file cannot be played, with the exit status that goes with
// it: 1 it cannot be read, 2 a line is malformed.
struct FileProblem {
    int status;
    std::string message;
};

// Reads the whole script at `path` once, a line at a time, so that a
// replay is refused before it starts rather than halfway.
std::optional<FileProblem> CheckScriptFile(const std::string& path);

// A script file open for reading, one command at a time.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& path) : m_file(path), m_reader(m_file) {}
    bool IsOpen() const { return m_file.is_open(); }
    Reader& GetReader() { return m_reader; }

private:
    std::ifstream m_file;
    Reader m_reader;
};

} // namespace script
