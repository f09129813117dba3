/*
 * Puts Watch in front of the current message handler to catch the warning of a broken Wayland
 * connection, run the stored function and pass each message on. The state is shared by the whole
 * process, so one watch may live at a time: a second would record Watch as its own predecessor.
 */
#include "DisplayLoss.h"

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <utility>

namespace {

std::mutex s_mutex;
std::function<void()> s_beforeExit;
QtMessageHandler s_previous = nullptr;

// Qt 6's Wayland plug-in says one of these, and nothing else, as it ends
// the process for a broken connection.
bool TellsOfALostConnection(const QString& text)
{
    return text.startsWith(QLatin1String("The Wayland connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void Watch(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && TellsOfALostConnection(text)) {
        const std::lock_guard lock(s_mutex);
        // The exchange leaves an empty function behind, so a later warning runs nothing. The lock
        // is held during the call, so the function must not destroy the watch.
        if (const std::function<void()> beforeExit = std::exchange(s_beforeExit, {}))
            beforeExit();
    }
    s_previous(type, context, text);
}

} // namespace

CDisplayLossWatch::CDisplayLossWatch(std::function<void()> beforeExit)
{
    const std::lock_guard lock(s_mutex);
    s_beforeExit = std::move(beforeExit);
    s_previous = qInstallMessageHandler(&Watch);
}

CDisplayLossWatch::~CDisplayLossWatch()
{
    const std::lock_guard lock(s_mutex);
    s_beforeExit = {};
    qInstallMessageHandler(s_previous);
}
