// zelvora-sim: plays one game of Zelvora without a window, from a script.

#include "FrameWriter.h"
#include "Replay.h"
#include "Script.h"
#include "platform/Trace.h"

#include <QGuiApplication>

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage = R"(usage: zelvora-sim [--trace] [--frames DIR] [SCRIPT]

Plays one game of Zelvora without a window. The script comes from the file
SCRIPT, or from standard input when none is named. One command a line; '#'
starts a comment and blank lines are skipped:

  clock T       from now on the calendar clock reads T whole seconds
                (0 to 9223372036854775807; 0 before the first clock line)
  move X Y      a pointer move to (X, Y), flags 0
  press X Y F   a left-button press at (X, Y) with key-state flags F
                (decimal or 0x hex: 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle)
  step [N]      N game steps, one if N is left out

After each step one JSON object is printed on a line:
  {"tick":1,"score":0,"fighter":[x,y,alive],"target":[x,y],
   "enemies":[[x,y,alive],...],"playerMissiles":[...],"enemyMissiles":[...]}

  --trace       also write the game's diagnostic lines to standard error
  --frames DIR  also write the frame the game view would paint after each
                step to DIR/frame-00001.png, frame-00002.png, ...
  --help        show this text

Exit status: 0 played, 1 the script or a frame could not be read or written,
2 a malformed command line or script (the message names the line).
)";

int UsageError(const std::string& message)
{
    std::cerr << "zelvora-sim: " << message << "\nTry 'zelvora-sim --help'.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool traceOn = false;
    std::optional<std::string> framesFolder;
    std::optional<std::string> scriptPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--trace") {
            traceOn = true;
        } else if (argument == "--frames") {
            if (++i == argc)
                return UsageError("--frames needs a folder");
            framesFolder = argv[i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            return UsageError("unknown option '" + argument + "'");
        } else if (scriptPath) {
            return UsageError("only one script can be played");
        } else {
            scriptPath = argument;
        }
    }

    script::Parsed parsed;
    if (scriptPath) {
        std::ifstream file(*scriptPath);
        if (!file) {
            std::cerr << "zelvora-sim: cannot open the script '" << *scriptPath << "': " << std::strerror(errno)
                      << '\n';
            return 1;
        }
        parsed = script::Parse(file);
        if (file.bad()) {
            std::cerr << "zelvora-sim: cannot read the script '" << *scriptPath << "'\n";
            return 1;
        }
    } else {
        parsed = script::Parse(std::cin);
    }
    if (parsed.error) {
        std::cerr << "zelvora-sim: " << (scriptPath ? *scriptPath : std::string("<stdin>")) << ": line "
                  << parsed.error->line << ": " << parsed.error->message << '\n';
        return 2;
    }

    if (traceOn)
        trace::SetSink(trace::StandardError());

    // Frames need Qt's font engine for the score line; no display is used.
    std::unique_ptr<QGuiApplication> glyphEngine;
    std::unique_ptr<FrameWriter> frames;
    if (framesFolder) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        glyphEngine = std::make_unique<QGuiApplication>(argc, argv);
        frames = std::make_unique<FrameWriter>(*framesFolder);
        if (!frames->Open()) {
            std::cerr << "zelvora-sim: " << frames->Error() << '\n';
            return 1;
        }
    }

    script::Replay replay(std::cout, [&frames](std::uint64_t tick, CGame& game) {
        return !frames || frames->Write(tick, game);
    });
    if (!replay.Run(parsed.commands)) {
        std::cerr << "zelvora-sim: " << frames->Error() << '\n';
        return 1;
    }
    return std::cout.good() ? 0 : 1;
}
