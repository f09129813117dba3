// zelvora: the game in its window.

#include "CommandLine.h"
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

#include <xcb/xcb.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Whether a Wayland compositor answers at `name`, which is a socket's path
// or its name in XDG_RUNTIME_DIR.
bool WaylandAnswers(const char* name)
{
    std::string path = name;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + '/' + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

void WriteText(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void ExplainMissingDisplay(const QString& reason)
{
    WriteText(stderr, QStringLiteral("zelvora: cannot show the game window: %1\n").arg(reason));
}

// Connecting to an X server takes milliseconds, which the start spends only
// once Qt has failed to.
enum class X11Check { Skip, Connect };

// Why no window can be shown, or nothing when one can (or, without the X11
// check, when only an X server can tell).
QString MissingDisplay(X11Check x11Check)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool platformSet = platform && *platform;
    const bool wantsWayland = platformSet && std::strncmp(platform, "wayland", 7) == 0;
    if (platformSet && !wantsWayland && std::strncmp(platform, "xcb", 3) != 0)
        return {};
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    if (wantsWayland || (!platformSet && wayland && *wayland)) {
        const char* socket = wayland && *wayland ? wayland : "wayland-0";
        if (WaylandAnswers(socket))
            return {};
        // Qt falls back to X11 only when no platform was asked for.
        if (wantsWayland || !x11 || !*x11)
            return QStringLiteral("cannot connect to the Wayland display '%1'").arg(QString::fromLocal8Bit(socket));
    }
    if (!x11 || !*x11)
        return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    if (x11Check == X11Check::Skip)
        return {};
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool refused = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (refused)
        return QStringLiteral("cannot connect to the X display '%1'").arg(QString::fromLocal8Bit(x11));
    return {};
}

// Qt ends a start whose display it cannot reach with a core dump. While Qt
// connects, what it says is held back: if it gives up for want of a
// display, the program says why in its own words and ends with status 1;
// otherwise the held messages go out as Qt would have written them.
class DisplayFailureMessage {
public:
    DisplayFailureMessage() { s_qtHandler = qInstallMessageHandler(&HoldOrExplain); }
    DisplayFailureMessage(const DisplayFailureMessage&) = delete;
    DisplayFailureMessage& operator=(const DisplayFailureMessage&) = delete;
    ~DisplayFailureMessage() { Release(); }

    // Qt's messages go out again, the held ones first.
    static void Release()
    {
        if (!s_qtHandler)
            return;
        qInstallMessageHandler(s_qtHandler);
        for (const Held& message : s_held) {
            const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                             message.category.constData());
            s_qtHandler(message.type, context, message.text);
        }
        s_held.clear();
        s_qtHandler = nullptr;
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };

    static void HoldOrExplain(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtFatalMsg) {
            s_held.push_back({type, context.file, context.function, context.category, context.line, text});
            return;
        }
        if (const QString missing = MissingDisplay(X11Check::Connect); !missing.isEmpty()) {
            ExplainMissingDisplay(missing);
            std::fflush(stderr);
            std::_Exit(1);
        }
        // Some other cause: Qt's own words, and its end.
        const QtMessageHandler qtHandler = s_qtHandler;
        Release();
        qtHandler(type, context, text);
    }

    static inline QtMessageHandler s_qtHandler = nullptr;
    static inline std::vector<Held> s_held;
};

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
    for (const char* face : kInterfaceFaces) {
        FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, face, nullptr);
        FcObjectSet* properties = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* fonts = pattern && properties ? FcFontList(nullptr, pattern, properties) : nullptr;
        const bool installed = fonts && fonts->nfont > 0;
        if (fonts)
            FcFontSetDestroy(fonts);
        if (properties)
            FcObjectSetDestroy(properties);
        if (pattern)
            FcPatternDestroy(pattern);
        if (installed)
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
    DisplayFailureMessage displayFailure;
    QApplication application(argc, argv);
    displayFailure.Release();
    QApplication::setApplicationName(CZelvoraApp::ApplicationName());
    QApplication::setOrganizationName(CZelvoraApp::RegistryKey());
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVORA_APP_ID));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    LoadTranslations(application);
    QFont font = QApplication::font();
    if (const std::string face = interfaceFace.get(); !face.empty())
        font.setFamilies({QString::fromStdString(face)});
    // Unhinted: to hint the Ming face, FreeType's autohinter first measures
    // some fifty sample ideographs and walks its whole character map, which
    // costs 3 MB of the font's pages and milliseconds at start, and its thin
    // strokes look the same at menu sizes either way.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    const std::jthread fontLookUp = LookUpFontsAhead(font);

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
