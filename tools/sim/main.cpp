// zelvora-sim: plays one game of Zelvora without a window, from a script.

#include "FrameWriter.h"
#include "platform/FileInput.h"
#include "platform/FileOutput.h"
#include "platform/Printable.h"
#include "platform/ProcessSetup.h"
#include "platform/Trace.h"
#include "replay/ReadAhead.h"
#include "replay/Script.h"
#include "replay/ScriptFile.h"
#include "replay/State.h"
#include "session/GameSession.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char* kUsage = R"(usage: zelvora-sim [--trace] [--check [--quiet]] [--frames DIR|-] [SCRIPT]

Plays one game of Zelvora without a window. The script comes from the file
SCRIPT, or from standard input when none is named; a recording made with
`zelvora --record` is such a script. One command a line; '#' starts a
comment and blank lines are skipped; a line holds at most 4096 bytes:

  clock T       from now on the calendar clock reads T whole seconds
                (-9223372036854775808 to 9223372036854775807, negative before
                1970; 0 before the first clock line)
  move X Y      a pointer move to (X, Y), flags 0
  press X Y F   a left-button press at (X, Y) with key-state flags F
                (decimal or 0x hex: 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle)
  step [N]      N game steps, one if N is left out
  paint         a paint of the view that no step caused (an expose, a menu
                closing over the view): the sky scrolls, nothing else changes
  state TICK DIGEST
                after step TICK (the number of steps so far) the state line
                has this 64-bit FNV-1a digest, as 16 lowercase hex digits;
                the replay is checked against it

After each step one JSON object is printed on a line:
  {"tick":1,"score":0,"fighter":[x,y,alive],"target":[x,y],
   "enemies":[[x,y,alive],...],"playerMissiles":[...],"enemyMissiles":[...]}

  --trace       also write the game's diagnostic lines to standard error
  --check       print no state lines: only check the script's state lines,
                and say on standard error how many steps checked out, or
                that the script has no state lines to check
  --quiet       with --check, say nothing when the script checks out
  --frames DIR  also write the frame the game view shows after each step to
                DIR/frame-00001.png, frame-00002.png, ... (DIR is made, for
                its owner only, where it is missing); past frame-99999.png a
                letter tells the number's length, so that the names sort in
                order: frame-a100000.png, ..., frame-b1000000.png, ...
  --frames -    write the frames as raw 800x600 RGB to standard output
                instead of the state lines, for a video encoder
  --help        show this text

Exit status: 0 played, 1 the script, a frame or standard output could not be
read or written, 2 a malformed command line or script (the message names the
line), 3 the game diverged from a state line of the script.
)";

int UsageError(const std::string& message)
{
    std::cerr << "zelvora-sim: " << message << "\nTry 'zelvora-sim --help'.\n";
    return 2;
}

struct Options {
    bool trace = false;
    bool check = false;
    bool quiet = false;
    std::optional<std::string> frames;
    std::optional<std::string> script;
};

} // namespace

int main(int argc, char** argv)
{
    if (!process::OpenMissingStandardStreams())
        return 1;
    process::ReportUncaughtExceptions("zelvora-sim");
    // A file-size limit must fail the write that meets it, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);

    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            FileOutput help(STDOUT_FILENO);
            if (!(help.Write(kUsage) && help.Flush())) {
                std::cerr << "zelvora-sim: cannot write to standard output: " << help.ErrorText() << '\n';
                return 1;
            }
            return 0;
        }
        if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--check") {
            options.check = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (argument == "--frames") {
            if (++i == argc)
                return UsageError("--frames needs a folder");
            options.frames = argv[i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            return UsageError("unknown option " + script::Quoted(argument));
        } else if (options.script) {
            return UsageError("only one script can be played");
        } else {
            options.script = argument;
        }
    }

    // Read through read(2), so that a read that fails, standard input's
    // included, is told apart from the end of the script.
    std::unique_ptr<std::istream> script;
    int scriptFd = STDIN_FILENO;
    if (options.script) {
        scriptFd = ::open(options.script->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (scriptFd < 0) {
            const int code = errno;
            std::cerr << "zelvora-sim: cannot open the script '" << Printable(*options.script)
                      << "': " << std::strerror(code) << '\n';
            return 1;
        }
        script = std::make_unique<FileInputStream>(scriptFd, FileInput::Ownership::Owned);
    } else {
        script = std::make_unique<FileInputStream>(STDIN_FILENO, FileInput::Ownership::Borrowed);
    }
    // A file is read and parsed ahead on a thread of its own while the game
    // plays; a pipe or a terminal line by line, so that each step answers
    // as soon as its lines arrive.
    std::unique_ptr<script::CommandSource> commands;
    struct stat scriptStatus {};
    if (::fstat(scriptFd, &scriptStatus) == 0 && S_ISREG(scriptStatus.st_mode)) {
        try {
            commands = std::make_unique<script::ReadAhead>(*script);
        } catch (const std::system_error&) {
            // No thread to be had: the script is read between the steps.
        }
    }
    const std::string scriptName = options.script ? *options.script : "<stdin>";

    std::unique_ptr<FrameWriter> frames;
    if (options.frames) {
        frames = std::make_unique<FrameWriter>(*options.frames);
        if (!frames->Open()) {
            std::cerr << "zelvora-sim: " << frames->Error() << '\n';
            return 1;
        }
    }
    const bool printStates = !options.check && !(options.frames && *options.frames == "-");

    // Without frames to write, a paint shows nothing and changes nothing a
    // state line holds, so none is composed.
    CGameSession session(
        [&frames](CGameSession& painted) {
            if (frames)
                painted.Paint(frames->Surface());
        },
        options.trace ? trace::StandardError() : trace::Sink());
    session.StartReplay(std::move(script), std::move(commands), scriptName);
    // A check that shows nothing of the steps (no frames, no trace) hashes
    // the state lines beside the game and stops a little after where the
    // game parted from the recording, telling the same place.
    if (options.check && !frames && !options.trace)
        session.CheckStatesAhead();

    FileOutput out(STDOUT_FILENO);
    auto outputFailed = [&out] {
        std::cerr << "zelvora-sim: cannot write to standard output: " << out.ErrorText() << '\n';
        return 1;
    };
    std::optional<ReplayEnd> end;
    while (!(end = session.ReplayNextStep())) {
        if (printStates && !(out.Write(session.StateLine()) && out.Write("\n")))
            return outputFailed();
        if (frames && !frames->Write(session.Steps())) {
            std::cerr << "zelvora-sim: " << frames->Error() << '\n';
            // The state lines of the steps played are written all the same.
            return out.Flush() ? 1 : outputFailed();
        }
    }
    if (!out.Flush())
        return outputFailed();
    if (const auto stale = frames ? frames->FrameAfter(end->steps) : std::nullopt)
        std::cerr << "zelvora-sim: the frame folder holds frames past this run's last, from '" << *stale
                  << "' on: they are not this run's\n";

    switch (end->outcome) {
    case script::Player::Outcome::Malformed:
        std::cerr << "zelvora-sim: " << Printable(scriptName) << ": line " << end->error->line << ": "
                  << end->error->message << '\n';
        return 2;
    case script::Player::Outcome::ReadFailed:
        std::cerr << "zelvora-sim: " << script::ReadFailure(scriptName, end->readError) << '\n';
        return 1;
    case script::Player::Outcome::Diverged: {
        const script::Divergence& divergence = end->divergence;
        std::cerr << "zelvora-sim: " << Printable(scriptName) << ": diverged at line " << divergence.line << " (tick "
                  << divergence.tick << "): recorded " << script::DigestText(divergence.recorded) << ", replayed "
                  << script::DigestText(divergence.replayed) << '\n';
        return 3;
    }
    default:
        // A script without state lines plays, but nothing of it was checked,
        // which a quiet check would otherwise pass over in silence.
        if (options.check && end->states == 0)
            std::cerr << "zelvora-sim: " << Printable(scriptName) << ": no state lines to check: " << end->steps
                      << " steps played\n";
        else if (options.check && !options.quiet)
            std::cerr << "zelvora-sim: " << Printable(scriptName) << ": the recording checks out: " << end->steps << " steps\n";
        return 0;
    }
}
