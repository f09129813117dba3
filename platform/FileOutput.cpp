/*
 * Gathers small writes in a buffer and sends them out through WriteAll, which goes on until every
 * byte is taken or a write fails. The first errno stays in m_error and turns away later writes and
 * flushes.
 */
#include "FileOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return 0;
}

FileOutput::FileOutput(int fd, std::size_t bufferSize) : m_fd(fd), m_capacity(bufferSize)
{
    m_buffer.reserve(m_capacity);
}

bool FileOutput::Write(std::string_view bytes)
{
    if (m_error != 0)
        return false;
    // Flushing first keeps the order: with a capacity of 10, 8 bytes held and 5 new, the 8 go out
    // before the 5 are stored.
    if (m_buffer.size() + bytes.size() > m_capacity && !Flush())
        return false;
    if (bytes.size() >= m_capacity) {
        m_error = WriteAll(m_fd, bytes);
        if (m_error == 0)
            m_written += bytes.size();
        return m_error == 0;
    }
    m_buffer.append(bytes);
    return true;
}

bool FileOutput::Flush()
{
    if (m_error != 0)
        return false;
    m_error = WriteAll(m_fd, m_buffer);
    if (m_error == 0)
        m_written += m_buffer.size();
    m_buffer.clear();
    return m_error == 0;
}

std::string FileOutput::ErrorText() const
{
    return std::strerror(m_error);
}
