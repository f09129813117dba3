#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes all of `bytes` to `fd`, through short writes and interruptions;
// 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes);

// Bytes to a file descriptor through a buffer, every write checked. The
// first failure is kept and every later write refused, so that a full disk
// is seen at once and nothing follows a gap.
class FileOutput {
public:
    explicit FileOutput(int fd, std::size_t bufferSize = 64 * 1024);
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // Buffers `bytes`, writing the buffer out whenever it fills; false once
    // any write has failed.
    bool Write(std::string_view bytes);
    bool Flush();

    bool Failed() const { return m_error != 0; }
    // The errno of the first failed write, 0 while none has failed.
    int ErrorCode() const { return m_error; }
    std::string ErrorText() const;
    // The bytes that reached the file.
    std::uint64_t Written() const { return m_written; }

private:
    int m_fd;
    std::size_t m_capacity;
    std::string m_buffer;
    int m_error = 0;
    std::uint64_t m_written = 0;
};
