/*
 * Refills a stream buffer from a file descriptor one block at a time, keeping the end of the file
 * apart from a failed read.
 */
#include "FileInput.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

FileInput::~FileInput()
{
    if (m_ownership == Ownership::Owned)
        ::close(m_fd);
}

FileInput::int_type FileInput::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    ssize_t read = 0;
    // A signal can interrupt the read before any byte arrives; that is retried, not reported.
    do
        read = ::read(m_fd, m_buffer.data(), m_buffer.size());
    while (read < 0 && errno == EINTR);
    if (read < 0)
        throw std::system_error(errno, std::generic_category(), "read");
    if (read == 0)
        return traits_type::eof();
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + read);
    return traits_type::to_int_type(*gptr());
}
