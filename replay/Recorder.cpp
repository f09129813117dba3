#include "Recorder.h"

#include "State.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace script {
namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

// The file a recorder made and has not started, for the signal handler.
char s_madePath[PATH_MAX];
dev_t s_madeDevice;
ino_t s_madeInode;
volatile sig_atomic_t s_madeFileArmed = 0;

bool NamesTheMadeFile()
{
    struct stat named {};
    return ::lstat(s_madePath, &named) == 0 && named.st_dev == s_madeDevice && named.st_ino == s_madeInode;
}

// Only async-signal-safe calls; the handler is reset as it runs, so the
// signal raised again ends the program as it would have.
void RemoveMadeFileAndEnd(int number)
{
    if (s_madeFileArmed && NamesTheMadeFile())
        ::unlink(s_madePath);
    ::raise(number);
}

std::string StartedLine()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "# started %Y-%m-%dT%H:%M:%SZ\n", &utc);
    return text;
}

} // namespace

std::unique_ptr<Recorder> Recorder::Create(const std::string& path, bool overwrite, const std::string& programLine,
                                           std::string* error)
{
    // Non-blocking, so that a FIFO without a reader fails at once instead
    // of holding the start; its writes then fail rather than wait when its
    // reader falls behind, and the game never waits on its recording.
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    const bool madeTheFile = fd >= 0;
    if (fd < 0 && errno == EEXIST && overwrite)
        fd = ::open(path.c_str(), kFlags);
    if (fd < 0) {
        const int code = errno;
        // What stands at the name says more than the code: O_EXCL refuses a
        // folder or a link with EEXIST, and an open of a socket fails with
        // ENXIO as one of a FIFO without a reader does.
        struct stat named {};
        const bool found = ::lstat(path.c_str(), &named) == 0;
        *error = found && S_ISLNK(named.st_mode)  ? std::string("it is a symbolic link")
                 : found && S_ISDIR(named.st_mode) ? std::string("it is a folder")
                 : found && S_ISSOCK(named.st_mode) ? std::string("it is a socket")
                 : code == EEXIST ? std::string("the file exists (add --overwrite to replace it)")
                 : code == ENXIO  ? std::string("it is a FIFO that no program reads from")
                                  : std::string(std::strerror(code));
        return nullptr;
    }
    return std::unique_ptr<Recorder>(new Recorder(fd, path, madeTheFile, programLine));
}

Recorder::Recorder(int fd, std::string path, bool madeTheFile, std::string programLine)
    : m_fd(fd), m_path(std::move(path)), m_madeTheFile(madeTheFile), m_programLine(std::move(programLine)),
      m_output(fd)
{
}

Recorder::~Recorder()
{
    s_madeFileArmed = 0;
    Flush();
    if (!m_started && m_madeTheFile) {
        // Only the file this recorder made, should another stand at its name now.
        struct stat made {};
        struct stat named {};
        if (::fstat(m_fd, &made) == 0 && ::lstat(m_path.c_str(), &named) == 0 && made.st_dev == named.st_dev &&
            made.st_ino == named.st_ino)
            ::unlink(m_path.c_str());
    }
    ::close(m_fd);
}

void Recorder::RemoveMadeFileOnSignal() const
{
    struct stat made {};
    if (!m_madeTheFile || m_path.size() >= sizeof s_madePath || ::fstat(m_fd, &made) != 0)
        return;
    std::memcpy(s_madePath, m_path.c_str(), m_path.size() + 1);
    s_madeDevice = made.st_dev;
    s_madeInode = made.st_ino;
    s_madeFileArmed = 1;
    struct sigaction action {};
    action.sa_handler = RemoveMadeFileAndEnd;
    action.sa_flags = SA_RESETHAND;
    for (const int number : kEndingSignals)
        ::sigaction(number, &action, nullptr);
}

bool Recorder::Start(std::string* error)
{
    s_madeFileArmed = 0;
    // The first lines go over the start of a recording being replaced, and
    // only once they are written is the rest of it cut off: a start that
    // fails (a full disk, a file size limit) leaves that recording as it was.
    // Nothing was recorded then, and the file it made goes with the recorder.
    if (!(m_output.Write("# " + m_programLine + " recording\n" + StartedLine()) && m_output.Flush())) {
        *error = FailureText();
        return false;
    }
    struct stat status {};
    if (!m_madeTheFile && ::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode) &&
        ::ftruncate(m_fd, off_t(m_output.Written())) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    m_started = true;
    return true;
}

// A step reads the clock once, so the recording holds exactly the second
// the step used.
void Recorder::ClockRead(std::int64_t seconds)
{
    if (m_clockWritten && seconds == m_lastClock)
        return;
    Append("clock " + std::to_string(seconds) + '\n');
    m_clockWritten = true;
    m_lastClock = seconds;
}

void Recorder::Move(CPoint point)
{
    Append("move " + std::to_string(point.x) + ' ' + std::to_string(point.y) + '\n');
}

void Recorder::Press(CPoint point, std::uint32_t flags)
{
    Append("press " + std::to_string(point.x) + ' ' + std::to_string(point.y) + ' ' + std::to_string(flags) + '\n');
}

void Recorder::Paint()
{
    Append("paint\n");
}

void Recorder::Step(std::uint64_t tick, std::uint64_t stateDigest)
{
    Append("step\nstate " + std::to_string(tick) + ' ' + DigestText(stateDigest) + '\n');
    Flush();
}

void Recorder::Append(const std::string& line)
{
    if (m_started && !m_stopped)
        m_pending += line;
}

void Recorder::Flush()
{
    if (m_stopped || m_pending.empty())
        return;
    const bool written = m_output.Write(m_pending) && m_output.Flush();
    m_pending.clear();
    if (!written)
        Stop();
}

void Recorder::Stop()
{
    m_stopped = true;
    // What a failed write left of its lines goes, so the file ends whole.
    const bool cutBack = ::ftruncate(m_fd, off_t(m_output.Written())) == 0;
    if (m_onStopped)
        m_onStopped(FailureText() + (cutBack ? "" : "; its last line may be incomplete"));
}

std::string Recorder::FailureText() const
{
    if (m_output.ErrorCode() == EAGAIN)
        return "the program reading it does not keep up";
    if (m_output.ErrorCode() == EPIPE)
        return "the program reading it has gone";
    return m_output.ErrorText();
}

} // namespace script
