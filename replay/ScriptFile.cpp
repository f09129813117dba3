/*
 * Opens a script once and reads it twice through the same descriptor: Check() runs the parser to
 * the end and notes how far it read, then Replay() rewinds and gives the descriptor away in a
 * stream. Check() starts at the current file offset and does not rewind, so it belongs before
 * Replay(), and Replay() can be called once.
 */
#include "ScriptFile.h"

#include "platform/FileInput.h"
#include "platform/Printable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace script {

ScriptCheck CheckScript(std::istream& input)
{
    Reader reader(input);
    // No line limit is passed, so the loop ends only at the script's end, its first malformed line
    // or a failed read.
    while (reader.Next())
        continue;
    return ScriptCheck{reader.Error(), reader.Failed(), reader.ReadError()};
}

std::unique_ptr<ScriptFile> ScriptFile::Open(const std::string& path, FileProblem* problem)
{
    const std::string cannot = "cannot replay '" + Printable(path) + "': ";
    const std::string notRegular = "it is not a regular file (a replay is read twice: once to check it whole, "
                                   "then as it plays)";
    // O_NOCTTY keeps a terminal named by `path` from becoming the process's controlling terminal
    // before fstat() can refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A socket cannot be opened at all, and says so as ENXIO.
        const int code = errno;
        // errno is already held in `code`, as this stat() may overwrite it.
        struct stat named {};
        const bool socket = ::stat(path.c_str(), &named) == 0 && S_ISSOCK(named.st_mode);
        *problem = FileProblem{1, cannot + (socket ? notRegular : std::strerror(code))};
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        *problem = FileProblem{1, cannot + (S_ISDIR(status.st_mode) ? "it is a folder" : notRegular)};
        return nullptr;
    }
    // A regular file never makes a read wait; the flag only kept open() from it.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<ScriptFile>(new ScriptFile(fd, path));
}

ScriptFile::~ScriptFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<FileProblem> ScriptFile::Check()
{
    FileInputStream input(m_fd, FileInput::Ownership::Borrowed);
    const ScriptCheck check = CheckScript(input);
    // The offset tells how many bytes were read: 120 after a 120-byte script read to its end. A
    // failed lseek() gives -1, kept as 0.
    const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
    m_checkedLength = end > 0 ? std::uint64_t(end) : 0;
    if (const auto& error = check.error)
        return FileProblem{2, Printable(m_path) + ": line " + std::to_string(error->line) + ": " + error->message};
    if (check.readFailed)
        return FileProblem{1, ReadFailure(m_path, check.readError)};
    return std::nullopt;
}

std::unique_ptr<std::istream> ScriptFile::Replay()
{
    ::lseek(m_fd, 0, SEEK_SET);
    auto stream = std::make_unique<FileInputStream>(m_fd, FileInput::Ownership::Owned);
    stream->ExpectLength(m_checkedLength);
    // The stream now closes the descriptor; -1 makes the destructor skip it, which prevents a
    // double close.
    m_fd = -1;
    return stream;
}

std::optional<FileProblem> CheckScriptFile(const std::string& path)
{
    FileProblem problem;
    const auto file = ScriptFile::Open(path, &problem);
    if (!file)
        return problem;
    return file->Check();
}

std::string ReadFailure(const std::string& name, const std::string& reason)
{
    return "cannot read the script '" + Printable(name) + "': " + reason;
}

} // namespace script
