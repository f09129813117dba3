/*
 * Refills a stream's buffer block by block from a descriptor and counts the bytes, so that an
 * early end is thrown as an error.
 */
#include "FileInput.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The failed read of a file that ends before the length it had.
class CutShortCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file input"; }
    std::string message(int) const override { return "the file became shorter after it was checked"; }
};

const std::error_category& CutShort()
{
    // Error codes refer to their category by address, so one static object serves them all.
    static const CutShortCategory category;
    return category;
}

} // namespace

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
    do
        read = ::read(m_fd, m_buffer.data(), m_buffer.size());
    while (read < 0 && errno == EINTR);
    if (read < 0)
        throw std::system_error(errno, std::generic_category(), "read");
    if (read == 0) {
        // With 100 expected, an end after 60 throws; the default 0 accepts an end anywhere.
        if (m_read < m_expectedLength)
            throw std::system_error(1, CutShort(), "read");
        return traits_type::eof();
    }
    m_read += std::uint64_t(read);
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + read);
    // Converted so that byte 0xFF is not taken for eof.
    return traits_type::to_int_type(*gptr());
}
