#include "SignalCloser.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
int s_pipe[2] = {-1, -1};
// The signal the main loop has yet to act on, 0 when none waits.
volatile sig_atomic_t s_waiting = 0;

void WriteSignal(int number)
{
    const int saved = errno;
    const char byte = char(number);
    // A full pipe already holds a request to close; one more adds nothing.
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
    if (s_waiting == 0) {
        s_waiting = number;
        ::alarm(CSignalCloser::kSecondsToAct);
    }
    errno = saved;
}

// The main loop did not act on the signal in time: it ends the program as
// it would have without a handler, and says so.
void EndStuckProgram(int)
{
    static_assert(CSignalCloser::kSecondsToAct == 3, "the message names the seconds");
    static constexpr char kMessage[] =
        "zelvora: the game did not come to end as asked within 3 seconds; it ends without saving\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    const int number = s_waiting;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(number, &action, nullptr);
    ::raise(number);
}

} // namespace

CSignalCloser::CSignalCloser(std::function<void()> close) : m_close(std::move(close))
{
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CSignalCloser::OnSignal);
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
    action.sa_handler = EndStuckProgram;
    ::sigaction(SIGALRM, &action, nullptr);
}

CSignalCloser::~CSignalCloser()
{
    ::alarm(0);
    s_waiting = 0;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
    ::sigaction(SIGALRM, &action, nullptr);
    if (s_pipe[0] >= 0) {
        ::close(s_pipe[0]);
        ::close(s_pipe[1]);
        s_pipe[0] = s_pipe[1] = -1;
    }
}

void CSignalCloser::OnSignal()
{
    ::alarm(0);
    s_waiting = 0;
    // Every signal that came so far asks for the same one close.
    char bytes[16];
    while (::read(s_pipe[0], bytes, sizeof bytes) > 0)
        continue;
    m_close();
}
