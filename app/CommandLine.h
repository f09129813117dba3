#pragma once

#include <QByteArray>
#include <QString>

// What the command line asks of a start: a new game, or the named file
// opened as the document.
struct CCommandLineInfo {
    enum class Shell { FileNew, FileOpen };
    Shell shellCommand = Shell::FileNew;
    QByteArray fileName; // the file system's bytes, exactly as given
};

struct CommandLineOutcome {
    enum class Action { Run, Exit };
    Action action = Action::Run;
    CCommandLineInfo info;
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
};

// `productLine` is what --version prints.
CommandLineOutcome ParseCommandLine(int argc, char** argv, const QString& productLine);
