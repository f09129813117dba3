// zelvora: the game in its window.

#include "AppStyle.h"
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "Prompts.h"
#include "ResourceTables.h"
#include "SignalCloser.h"
#include "TableTranslator.h"
#include "MainFrm.h"
#include "Zelvora.h"
#include "platform/Resources.h"
#include "replay/Recorder.h"
#include "res/ResourceIds.h"
#include "replay/ScriptFile.h"
#include "view/ZelvoraView.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <memory>
#include <thread>

namespace {

void WriteText(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void LoadTranslations(QApplication& application)
{
    // Qt's own dialogs and message boxes speak Traditional Chinese too.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_TW", "qt_zh_TW"}) {
        auto* translator = new QTranslator(&application);
        if (translator->load(QString::fromLatin1(name), folder))
            QApplication::installTranslator(translator);
        else
            delete translator;
    }
    // Searched first, as the translator installed last.
    QApplication::installTranslator(new CTableTranslator(&application));
}

// The interface's Chinese faces, in order of preference: the original's own
// (its Chinese name, 新細明體, is fontconfig's too), then the one Debian
// ships. Named outright: fontconfig's choice for Chinese may be a
// Simplified face.
constexpr const char* kInterfaceFaces[] = {"PMingLiU", "AR PL UMing TW"};

// Reads fontconfig's configuration and font caches, some 14 ms that the
// status bar's first text would otherwise wait for, and names the first of
// the interface's faces that is installed, or none. Given a list, Qt would
// look up each missing face and sort every installed font for its fallbacks
// before it settles on one.
std::string FirstInstalledFace()
{
    FcInit();
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> properties(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                                 FcObjectSetDestroy);
    for (const char* face : kInterfaceFaces) {
        const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
            FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, face, nullptr), FcPatternDestroy);
        if (!pattern || !properties)
            continue;
        const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
            FcFontList(nullptr, pattern.get(), properties.get()), FcFontSetDestroy);
        if (fonts && fonts->nfont > 0)
            return face;
    }
    return {};
}

// The first text waits for Qt's font database and for the fallback lists of
// the chosen face, some 6 ms of reading and sorting every installed font.
// A helper asks for both while the window's tables and menus are made: the
// database is shared between threads, behind a lock of its own.
std::jthread LookUpFontsAhead(const QFont& font)
{
    return std::jthread([font] {
        const QFontMetrics metrics(font);
        metrics.height();
        // Chinese text has a face of its own: a Han character looks it up.
        metrics.horizontalAdvance(QChar(0x4E00));
    });
}

// The game from its first window to its end: the status to exit with.
int Play(QApplication& application, const CCommandLineInfo& info, std::unique_ptr<script::Recorder> recorder,
         const std::string& interfaceFace)
{
    QApplication::setApplicationName(CZelvoraApp::ApplicationName());
    QApplication::setOrganizationName(CZelvoraApp::RegistryKey());
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVORA_APP_ID));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    LoadTranslations(application);
    QFont font = QApplication::font();
    if (!interfaceFace.empty())
        font.setFamilies({QString::fromStdString(interfaceFace)});
    // Unhinted: to hint the Ming face, FreeType's autohinter first measures
    // some fifty sample ideographs and walks its whole character map, which
    // costs 3 MB of the font's pages and milliseconds at start, and its thin
    // strokes look the same at menu sizes either way.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    const std::jthread fontLookUp = LookUpFontsAhead(font);
    QApplication::setStyle(new CAppStyle(QApplication::style()));

    CDialogPrompts prompts;
    static CZelvoraApp* running = nullptr;
    CZelvoraApp zelvora(prompts);
    CSignalCloser closer([&zelvora] { zelvora.CloseFromOutside(); });
    if (!zelvora.InitInstance(info))
        return 1;
    CZelvoraView* view = zelvora.MainFrame()->View();
    if (recorder)
        view->StartRecording(std::move(recorder));
    if (!info.replayPath.isEmpty() && !view->StartReplay(info.replayPath.toStdString())) {
        std::fprintf(stderr, "zelvora: cannot open the replay '%s': %s\n", info.replayPath.constData(),
                     std::strerror(errno));
        return 1;
    }
    // Qt ends the process with exit() when the connection to the display
    // breaks; the profile is saved on that way out too.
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

// Qt's Wayland connection can deadlock as it is torn down, its event thread
// waiting for a read that never comes. By then everything of the game's is
// written and closed, so a teardown that has not ended within two seconds
// ends the process, with the game's own status.
void BoundTeardown(int status)
{
    std::thread([status] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::_Exit(status);
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    const auto productLine = [] {
        QString error;
        const auto resources = tables::Load(&error);
        return resources ? resources->version.Value(QStringLiteral("ProductName")) + QLatin1Char(' ') +
                               resources->version.Value(QStringLiteral("ProductVersion"))
                         : QStringLiteral("Zelvora");
    };
    const CommandLineOutcome commandLine = ParseCommandLine(argc, argv, productLine);
    if (commandLine.action == CommandLineOutcome::Action::Exit) {
        WriteText(stdout, commandLine.standardOutput);
        WriteText(stderr, commandLine.standardError);
        return commandLine.exitStatus;
    }
    // The sky is decoded while Qt starts up, off the first paint's way.
    resources::DecodeAhead(IDB_BACKGROUND);

    // While the display is checked and Qt starts up.
    std::future<std::string> interfaceFace = std::async(std::launch::async, FirstInstalledFace);

    // Both are settled before the window opens: a recording that cannot be
    // made, or a replay that cannot be played, ends the start at once.
    std::unique_ptr<script::Recorder> recorder;
    const CCommandLineInfo& info = commandLine.info;
    if (!info.recordPath.isEmpty()) {
        std::string error;
        recorder = script::Recorder::Create(info.recordPath.toStdString(), info.overwriteRecording,
                                            "Zelvora " ZELVORA_VERSION, &error);
        if (!recorder) {
            std::fprintf(stderr, "zelvora: cannot record to '%s': %s\n", info.recordPath.constData(), error.c_str());
            return 1;
        }
    }
    if (!info.replayPath.isEmpty()) {
        if (const auto problem = script::CheckScriptFile(info.replayPath.toStdString())) {
            std::fprintf(stderr, "zelvora: %s\n", problem->message.c_str());
            return problem->status;
        }
    }

    if (const QString missing = MissingDisplay(X11Check::Skip); !missing.isEmpty()) {
        ExplainMissingDisplay(missing);
        return 1;
    }
    HoldQtMessages();
    QApplication application(argc, argv);
    ReleaseQtMessages();
    const int status = Play(application, commandLine.info, std::move(recorder), interfaceFace.get());
    BoundTeardown(status);
    return status;
}
