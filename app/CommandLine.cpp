/*
 * Turns argv into an outcome: run with the given settings, or exit with a status and text for the
 * caller to print. The arguments are read twice. Qt's parser works on decoded text and finds
 * errors, help, version and conflicts; RawBytes then walks argv again to fetch the file names as
 * unchanged bytes. The second walk relies on the first having accepted the arguments, so it
 * reports no errors itself.
 */
#include "CommandLine.h"

#include "platform/Printable.h"

#include <QCommandLineParser>
#include <QFile>
#include <QStringList>

#include <cstring>

namespace {

// The bytes of an option's value, or of the one file named, as argv holds
// them: a name need not be valid UTF-8, and the parser works in text.
struct RawArguments {
    QByteArray file;
    QByteArray record;
    QByteArray replay;
};

// Must split the arguments as the parser does, or a name would end up in the wrong field. A
// repeated option keeps its last value, and a missing one leaves its field empty.
RawArguments RawBytes(int argc, char** argv)
{
    RawArguments raw;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // A lone "-" counts as a file name, and so does whatever follows "--", even with a leading
        // dash.
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
            raw.file = argument;
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        for (auto [name, value] : {std::pair{"--record", &raw.record}, std::pair{"--replay", &raw.replay}}) {
            const std::size_t length = std::strlen(name);
            // The next argument is taken as the value even if it starts with a dash, and the
            // increment keeps the outer loop from reading it again as a file. In the other form,
            // "--record=a.txt" has its '=' at index 8, so the value starts at index 9;
            // "--recorder" matches neither form.
            if (std::strcmp(argument, name) == 0 && i + 1 < argc)
                *value = argv[++i];
            else if (std::strncmp(argument, name, length) == 0 && argument[length] == '=')
                *value = argument + length + 1;
        }
    }
    return raw;
}

} // namespace

CommandLineOutcome ParseCommandLine(int argc, char** argv, const std::function<QString()>& productLine)
{
    // The program's name stays in the list, because the parser skips the first entry.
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
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("Record the game as it is played to <file>, a script that zelvora-sim and --replay play "
                       "back exactly. An existing file is kept unless --overwrite is given too; a FIFO needs its "
                       "reader first."),
        QStringLiteral("file"));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"),
                                       QStringLiteral("Let --record replace an existing file."));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Play the recording or script <file> in the window, one step a tick, checking every "
                       "recorded state; then the game goes on live. <file> is a regular file, read once whole to "
                       "check it before the window opens."),
        QStringLiteral("file"));
    for (const QCommandLineOption* option : {&help, &version, &record, &overwrite, &replay})
        parser.addOption(*option);
    // This only feeds the help text; the limit of one file is enforced below.
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A document to open (it holds no content)."),
                                 QStringLiteral("[file]"));

    CommandLineOutcome outcome;
    // Fills in the shared outcome and returns a copy, so each check below can end the parse in one
    // statement. Status 2 marks a usage error, 0 a request that was met.
    auto exitWith = [&outcome](int status, const QString& out, const QString& error) {
        outcome.action = CommandLineOutcome::Action::Exit;
        outcome.exitStatus = status;
        outcome.standardOutput = out;
        outcome.standardError = error;
        return outcome;
    };
    const QString usage = QStringLiteral("Try 'zelvora --help'.\n");
    // The parser's message names the option as it was given.
    if (!parser.parse(arguments))
        return exitWith(2, {},
                        QStringLiteral("zelvora: ") + QString::fromStdString(Printable(parser.errorText().toStdString())) +
                            QLatin1Char('\n') + usage);
    // Help and version come before the checks on combinations, so "--help --record a --replay b"
    // still prints the help and exits with 0.
    if (parser.isSet(help)) {
        // The parser names the program after the application object, which
        // does not exist yet; the usage line names the command users type.
        QString text = parser.helpText();
        const QString usageStart = QStringLiteral("Usage: ");
        // In "Usage: prog [options]" the name starts at 7 and the next space is at 11, so four
        // characters are replaced.
        const qsizetype name = text.indexOf(usageStart) + usageStart.size();
        text.replace(name, text.indexOf(QLatin1Char(' '), name) - name, QStringLiteral("zelvora"));
        return exitWith(0, text, {});
    }
    if (parser.isSet(version))
        return exitWith(0, productLine() + QLatin1Char('\n'), {});
    if (parser.positionalArguments().size() > 1)
        return exitWith(2, {}, QStringLiteral("zelvora: only one file can be opened\n") + usage);
    if (parser.isSet(record) && parser.isSet(replay))
        return exitWith(2, {}, QStringLiteral("zelvora: --record and --replay cannot be used together\n") + usage);
    if (parser.isSet(overwrite) && !parser.isSet(record))
        return exitWith(2, {}, QStringLiteral("zelvora: --overwrite goes with --record\n") + usage);

    // By now there is at most one file, so the single field in RawArguments is enough.
    const RawArguments raw = RawBytes(argc, argv);
    if (!parser.positionalArguments().isEmpty()) {
        outcome.info.fileName = raw.file;
        outcome.info.shellCommand = CCommandLineInfo::Shell::FileOpen;
    }
    outcome.info.recordPath = raw.record;
    outcome.info.overwriteRecording = parser.isSet(overwrite);
    outcome.info.replayPath = raw.replay;
    // An empty path alone cannot tell "--record=" from no option at all, so isSet is asked as
    // well.
    if ((parser.isSet(record) && raw.record.isEmpty()) || (parser.isSet(replay) && raw.replay.isEmpty()))
        return exitWith(2, {}, QStringLiteral("zelvora: --record and --replay need a file name\n") + usage);
    return outcome;
}
