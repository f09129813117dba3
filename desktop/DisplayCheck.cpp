/*
 * Works out from the environment and from trial connections whether a window can be shown, and
 * replaces Qt's fatal message at start with a plain reason. HoldQtMessages installs HoldOrExplain,
 * which stores ordinary messages; on a fatal one it asks MissingDisplay, then PlatformProblem if
 * the display answers, and ends the process. ReleaseQtMessages restores the former handler and
 * replays what was stored. Both work on the same file-level state, so holding comes first and
 * releasing once Qt is connected.
 */
#include "DisplayCheck.h"

#include "platform/Printable.h"

#include <QByteArray>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Whether a Wayland compositor answers at `name`, which is a socket's path
// or its name in XDG_RUNTIME_DIR.
bool WaylandAnswers(const char* name)
{
    std::string path = name;
    // The name must not be empty, as its first character is read here; MissingDisplay puts
    // "wayland-0" in place of an empty one.
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + '/' + path;
    }
    sockaddr_un address{};
    // The closing zero must fit as well, and comes from the zeroed address: with Linux's 108 bytes
    // the longest path is 107.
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

} // namespace

void ExplainMissingDisplay(const QString& reason)
{
    std::fprintf(stderr, "zelvora: cannot show the game window: %s\n", qPrintable(reason));
}

QString MissingDisplay(X11Check x11Check)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool platformSet = platform && *platform;
    const bool wantsWayland = platformSet && std::strncmp(platform, "wayland", 7) == 0;
    // Platforms such as offscreen need neither kind of display, so there is nothing to report.
    if (platformSet && !wantsWayland && std::strncmp(platform, "xcb", 3) != 0)
        return {};
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    // With no platform set, Wayland is tried first if WAYLAND_DISPLAY names it. If that does not
    // answer but DISPLAY is set, control falls through to the X11 tests below.
    if (wantsWayland || (!platformSet && wayland && *wayland)) {
        const char* socket = wayland && *wayland ? wayland : "wayland-0";
        if (WaylandAnswers(socket))
            return {};
        // Qt falls back to X11 only when no platform was asked for.
        if (wantsWayland || !x11 || !*x11)
            return QStringLiteral("cannot connect to the Wayland display '%1'")
                .arg(QString::fromStdString(Printable(socket)));
    }
    if (!x11 || !*x11)
        return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    if (x11Check == X11Check::Skip)
        return {};
    // The null name makes xcb read DISPLAY itself. A failed xcb_connect still returns an object,
    // which has to be released like a good one.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool refused = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (refused)
        return QStringLiteral("cannot connect to the X display '%1'").arg(QString::fromStdString(Printable(x11)));
    return {};
}

namespace {

// A message's context holds bare pointers, so the strings are copied here to last until the
// replay.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QtMessageHandler qtHandler = nullptr;
std::vector<HeldMessage> held;
std::function<void()> beforeGivingUp;

// Why Qt could not start a display platform that is there to connect to,
// from its fatal message, which lists the platforms it has.
QString PlatformProblem(const QString& qtText)
{
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    const QString platform = asked && *asked ? QString::fromStdString(Printable(asked)) : QStringLiteral("xcb");
    const QString listStart = QStringLiteral("Available platform plugins are: ");
    const qsizetype list = qtText.indexOf(listStart);
    if (list < 0)
        return QStringLiteral("Qt could not start its display platform '%1'").arg(platform);
    // A list "wayland, xcb, offscreen." loses its full stop and is split at the commas. The name
    // sought is the part of the platform before a colon, so "xcb:option" is looked up as "xcb".
    QString available = qtText.mid(list + listStart.size()).trimmed();
    if (available.endsWith(QLatin1Char('.')))
        available.chop(1);
    const QString name = platform.section(QLatin1Char(':'), 0, 0);
    if (!available.split(QStringLiteral(", ")).contains(name))
        return QStringLiteral("Qt has no display platform '%1' (QT_QPA_PLATFORM); it has %2").arg(name, available);
    return QStringLiteral("Qt could not start its display platform '%1'").arg(platform);
}

void HoldOrExplain(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        held.push_back({type, context.file, context.function, context.category, context.line, text});
        return;
    }
    // The start has failed already, so the cost of connecting to the X server no longer matters.
    const QString missing = MissingDisplay(X11Check::Connect);
    ExplainMissingDisplay(missing.isEmpty() ? PlatformProblem(text) : missing);
    if (beforeGivingUp)
        beforeGivingUp();
    // _Exit runs no atexit handlers and need not flush streams, so what must happen before the end
    // is done by hand.
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void HoldQtMessages(std::function<void()> whenGivingUp)
{
    // Set before the handler goes in, so that a fatal message finds it ready.
    beforeGivingUp = std::move(whenGivingUp);
    qtHandler = qInstallMessageHandler(&HoldOrExplain);
}

void ReleaseQtMessages()
{
    // Nothing is held, or it was released before; a second call is harmless.
    if (!qtHandler)
        return;
    // The handler is restored before the replay, so a message raised during it goes straight out
    // and does not grow the vector being walked.
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        qtHandler(message.type, context, message.text);
    }
    held.clear();
    qtHandler = nullptr;
    beforeGivingUp = {};
}
