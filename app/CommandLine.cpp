#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFile>
#include <QStringList>

#include <cstring>

CommandLineOutcome ParseCommandLine(int argc, char** argv, const std::function<QString()>& productLine)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(QByteArray(argv[i]));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zelvora, a small arcade shooter: steer with the mouse, "
                                                    "fire with a left click."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A document to open (it holds no content)."),
                                 QStringLiteral("[file]"));

    CommandLineOutcome outcome;
    auto exitWith = [&outcome](int status, const QString& out, const QString& error) {
        outcome.action = CommandLineOutcome::Action::Exit;
        outcome.exitStatus = status;
        outcome.standardOutput = out;
        outcome.standardError = error;
        return outcome;
    };
    const QString usage = QStringLiteral("Try 'zelvora --help'.\n");
    if (!parser.parse(arguments))
        return exitWith(2, {}, QStringLiteral("zelvora: ") + parser.errorText() + QLatin1Char('\n') + usage);
    if (parser.isSet(help))
        return exitWith(0, parser.helpText(), {});
    if (parser.isSet(version))
        return exitWith(0, productLine() + QLatin1Char('\n'), {});
    if (parser.positionalArguments().size() > 1)
        return exitWith(2, {}, QStringLiteral("zelvora: only one file can be opened\n") + usage);

    if (!parser.positionalArguments().isEmpty()) {
        // The file's own bytes, since a name need not be valid UTF-8: the
        // last argument that is no option, as the parser found it.
        bool optionsEnded = false;
        for (int i = 1; i < argc; ++i) {
            if (!optionsEnded && std::strcmp(argv[i], "--") == 0) {
                optionsEnded = true;
                continue;
            }
            if (optionsEnded || argv[i][0] != '-' || argv[i][1] == '\0')
                outcome.info.fileName = QByteArray(argv[i]);
        }
        outcome.info.shellCommand = CCommandLineInfo::Shell::FileOpen;
    }
    return outcome;
}
