// zelvora: the game in its window.

#include "CommandLine.h"
#include "Prompts.h"
#include "ResourceTables.h"
#include "SignalCloser.h"
#include "MainFrm.h"
#include "Zelvora.h"
#include "replay/Recorder.h"
#include "replay/ScriptFile.h"
#include "view/ZelvoraView.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Why no window can be shown, or nothing when one can. Qt would abort with
// a core dump where this returns a plain message.
QString MissingDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0)
        return {};
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!platform && wayland && *wayland)
        return {};
    const char* x11 = std::getenv("DISPLAY");
    if (!x11 || !*x11)
        return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return QStringLiteral("cannot connect to the X display '%1'").arg(QString::fromLocal8Bit(x11));
    XCloseDisplay(display);
    return {};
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
}

void WriteText(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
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
    if (const QString missing = MissingDisplay(); !missing.isEmpty()) {
        WriteText(stderr, QStringLiteral("zelvora: cannot show the game window: %1\n").arg(missing));
        return 1;
    }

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

    QApplication application(argc, argv);
    QApplication::setApplicationName(CZelvoraApp::ApplicationName());
    QApplication::setOrganizationName(CZelvoraApp::RegistryKey());
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvora"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    LoadTranslations(application);
    // Named outright: fontconfig's choice for Chinese may be a Simplified face.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"), QStringLiteral("AR PL UMing TW"),
                      font.family()});
    QApplication::setFont(font);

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
