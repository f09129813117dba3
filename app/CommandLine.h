#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What the command line asks of a start: a new game, or the named file
// opened as the document; and whether the game is recorded or a recording
// replayed. Paths are the file system's bytes, exactly as given.
struct CCommandLineInfo {
    enum class Shell { FileNew, FileOpen };
    Shell shellCommand = Shell::FileNew;
    QByteArray fileName;
    QByteArray recordPath;
    bool overwriteRecording = false;
    QByteArray replayPath;
};

struct CommandLineOutcome {
    enum class Action { Run, Exit };
    Action action = Action::Run;
    CCommandLineInfo info;
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
};

// `productLine` gives what --version prints; it is asked only then.
CommandLineOutcome ParseCommandLine(int argc, char** argv, const std::function<QString()>& productLine);
