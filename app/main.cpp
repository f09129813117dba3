// zelvora: the game in its window.

#include "CommandLine.h"
#include "Prompts.h"
#include "MainFrm.h"
#include "Zelvora.h"
#include "desktop/CaptionBar.h"
#include "desktop/DisplayCheck.h"
#include "desktop/DisplayLoss.h"
#include "desktop/FocusKeeper.h"
#include "desktop/SignalCloser.h"
#include "desktop/StartupTuning.h"
#include "desktop/TableTranslator.h"
#include "desktop/Timing.h"
#include "platform/Printable.h"
#include "platform/ProcessSetup.h"
#include "platform/Trace.h"
#include "replay/Recorder.h"
#include "replay/ScriptFile.h"
#include "res/ResourceTables.h"
#include "view/ZelvoraView.h"

#include <QApplication>
#include <QLocale>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace {

// What the game needs of the system to start at all: Qt, GLib and
// fontconfig end the program without a word (a trap, an abort, a crash on a
// helper thread), or wait without end, when they run out of descriptors,
// address space or threads. The game holds some 12 descriptors as it plays,
// a file dialog a few more. Its libraries, fonts, thread stacks and heaps
// map at most some 300 MB under X11 and 500 MB under Wayland, Mesa's EGL
// loader among them; under `ulimit -v` it was seen to fail in every way up
// to 250 MB under X11 and at 400 MB under Wayland, and to run at every
// limit tried from 420 MB up. At most four of its threads run at once: the
// main one, fontconfig's reader at start, Qt's display thread and its D-Bus
// thread, which the accessibility bridge waits for without end when it
// could not start; twice that leaves a margin.
constexpr process::ResourceNeeds kResourceNeeds{64, 512ull << 20, 8};

// False, with errno set, when the stream did not take the text whole.
bool WriteText(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size()) &&
           std::fflush(stream) == 0;
}

// ZELVORA_TRACE=1 sends the game's diagnostic lines to standard error.
trace::Sink TraceForEnvironment()
{
    const char* setting = std::getenv("ZELVORA_TRACE");
    return setting && std::strcmp(setting, "1") == 0 ? trace::StandardError() : trace::Sink();
}

// The game from its first window to its end: the status to exit with.
int Play(QApplication& application, CStartupTuning& tuning, const CCommandLineInfo& info,
         std::unique_ptr<script::Recorder> recorder, std::unique_ptr<std::istream> replay)
{
    QApplication::setApplicationName(CZelvoraApp::ApplicationName());
    QApplication::setOrganizationName(CZelvoraApp::RegistryKey());
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVORA_APP_ID));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    InstallTranslations(application);
    tuning.TuneApplication();

    const CFocusKeeper focusKeeper;
    const CDialogCaptions dialogCaptions;
    CDialogPrompts prompts;
    static CZelvoraApp* running = nullptr;
    CZelvoraApp zelvora(prompts, TraceForEnvironment());
    CSignalCloser closer([&zelvora] { zelvora.CloseFromOutside(); });
    if (!zelvora.InitInstance(info, std::move(recorder), std::move(replay), CTimingReport::ForEnvironment))
        return 1;
    // Qt ends the process when the connection to the display breaks, with
    // exit() under X11 and _exit() under Wayland; the profile is saved on
    // either way out.
    const CDisplayLossWatch displayLoss([&zelvora] { zelvora.ExitInstance(); });
    running = &zelvora;
    std::atexit([] {
        if (running)
            running->ExitInstance();
    });
    const int status = QApplication::exec();
    zelvora.ExitInstance();
    running = nullptr;
    return status;
}

// Qt 6.4's Wayland connection can deadlock as it is torn down: the main
// thread waits in ~QWaylandDisplay for Qt's Wayland event thread, which
// waits in wl_display_read_events for a read that never comes. It was seen,
// with gdb, in about half of the closes of a game under weston on a loaded
// machine (two busy processes on its two cores). By then everything of the
// game's is written and closed, so a teardown that has not ended within two
// seconds ends the process, with the game's own status.
void BoundTeardown(int status)
{
    try {
        std::thread([status] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            std::_Exit(status);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the teardown goes unwatched, as it went before.
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Before any file is opened: a closed standard stream would be taken by
    // the first file opened, and the game's messages written into it.
    if (!process::OpenMissingStandardStreams())
        return 1;
    process::MakeWriteFailuresErrors();
    process::ReportUncaughtExceptions("zelvora");

    const auto productLine = [] {
        QString error;
        const auto resources = tables::Load(&error);
        return resources ? resources->version.Value(QStringLiteral("ProductName")) + QLatin1Char(' ') +
                               resources->version.Value(QStringLiteral("ProductVersion"))
                         : QStringLiteral("Zelvora");
    };
    const CommandLineOutcome commandLine = ParseCommandLine(argc, argv, productLine);
    if (commandLine.action == CommandLineOutcome::Action::Exit) {
        // The help or the version that standard output did not take (a full
        // disk) is a failure, as any other output's.
        if (!WriteText(stdout, commandLine.standardOutput)) {
            std::fprintf(stderr, "zelvora: cannot write to standard output: %s\n", std::strerror(errno));
            return 1;
        }
        WriteText(stderr, commandLine.standardError);
        return commandLine.exitStatus;
    }
    if (const auto shortfall = process::ShortOfResources(kResourceNeeds)) {
        std::fprintf(stderr, "zelvora: cannot start: %s\n", shortfall->c_str());
        return 1;
    }
    CStartupTuning tuning;

    // Both are settled before the window opens: a recording that cannot be
    // made, or a replay that cannot be played, ends the start at once. The
    // recording's file goes again if the start fails after this, or a signal
    // ends it before the game plays (a display that does not answer holds
    // the start).
    std::unique_ptr<script::Recorder> recorder;
    const CCommandLineInfo& info = commandLine.info;
    if (!info.recordPath.isEmpty()) {
        std::string error;
        recorder = script::Recorder::Create(info.recordPath.toStdString(), info.overwriteRecording,
                                            "Zelvora " ZELVORA_VERSION, &error);
        if (!recorder) {
            std::fprintf(stderr, "zelvora: cannot record to '%s': %s\n",
                         Printable(info.recordPath.toStdString()).c_str(), error.c_str());
            return 1;
        }
        recorder->RemoveMadeFileOnSignal();
    }
    std::unique_ptr<std::istream> replay;
    if (!info.replayPath.isEmpty()) {
        script::FileProblem cannotOpen;
        const auto file = script::ScriptFile::Open(info.replayPath.toStdString(), &cannotOpen);
        if (const auto problem = file ? file->Check() : std::optional(cannotOpen)) {
            std::fprintf(stderr, "zelvora: %s\n", problem->message.c_str());
            return problem->status;
        }
        replay = file->Replay();
    }

    if (const QString missing = MissingDisplay(X11Check::Skip); !missing.isEmpty()) {
        ExplainMissingDisplay(missing);
        return 1;
    }
    HoldQtMessages([&recorder] { recorder.reset(); });
    QApplication application(argc, argv);
    ReleaseQtMessages();
    const int status = Play(application, tuning, commandLine.info, std::move(recorder), std::move(replay));
    BoundTeardown(status);
    return status;
}
