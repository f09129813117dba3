#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <streambuf>

// Bytes from a file descriptor through read(2), for a std::istream. A read
// that fails throws std::system_error with its errno; a stream passes that
// on where its exceptions() ask for it, so that a reader can tell a read
// that failed, and why, from the end of the file.
class FileInput : public std::streambuf {
public:
    enum class Ownership { Borrowed, Owned };

    FileInput(int fd, Ownership ownership) : m_fd(fd), m_ownership(ownership) {}
    ~FileInput() override;
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    // The file held `bytes` when it was read before: an end met before
    // them is a failed read (the file was cut short since), not the end.
    void ExpectLength(std::uint64_t bytes) { m_expectedLength = bytes; }

protected:
    int_type underflow() override;

private:
    int m_fd;
    Ownership m_ownership;
    std::uint64_t m_read = 0;
    std::uint64_t m_expectedLength = 0;
    std::array<char, 64 * 1024> m_buffer{};
};

// A std::istream over a file descriptor, which it may own.
class FileInputStream : public std::istream {
public:
    FileInputStream(int fd, FileInput::Ownership ownership) : std::istream(nullptr), m_input(fd, ownership)
    {
        rdbuf(&m_input);
    }

    void ExpectLength(std::uint64_t bytes) { m_input.ExpectLength(bytes); }

private:
    FileInput m_input;
};
