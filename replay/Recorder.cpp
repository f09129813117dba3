#include "Recorder.h"

#include "State.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace script {
namespace {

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
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (overwrite ? O_TRUNC : O_EXCL);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        const int code = errno;
        *error = code == EEXIST ? std::string("the file exists (add --overwrite to replace it)")
                 : code == ELOOP ? std::string("it is a symbolic link")
                                 : std::string(std::strerror(code));
        return nullptr;
    }
    std::unique_ptr<Recorder> recorder(new Recorder(fd, path));
    recorder->Append("# " + programLine + " recording\n" + StartedLine());
    recorder->Flush();
    if (recorder->m_output.Failed()) {
        *error = recorder->m_output.ErrorText();
        return nullptr;
    }
    return recorder;
}

Recorder::Recorder(int fd, std::string path) : m_fd(fd), m_path(std::move(path)), m_output(fd) {}

Recorder::~Recorder()
{
    Flush();
    ::close(m_fd);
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
    if (!m_stopped)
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
        m_onStopped(m_output.ErrorText() + (cutBack ? "" : "; its last line may be incomplete"));
}

} // namespace script
