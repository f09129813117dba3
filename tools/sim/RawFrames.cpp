#include "RawFrames.h"

#include "platform/FileOutput.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELVORA_RGB24_SSSE3 1
#endif

namespace raw_frames {

namespace {

void ToRgb24Plain(const Pixel* row, int width, std::uint8_t* out)
{
    for (int x = 0; x < width; ++x) {
        *out++ = std::uint8_t(row[x] >> 16);
        *out++ = std::uint8_t(row[x] >> 8);
        *out++ = std::uint8_t(row[x]);
    }
}

#ifdef ZELVORA_RGB24_SSSE3
// Sixteen pixels at a time: each group of four (blue, green, red, unused in
// memory) is shuffled into twelve bytes of red, green, blue, and the four
// groups are shifted together into three 16-byte stores.
[[gnu::target("ssse3")]] void ToRgb24Ssse3(const Pixel* row, int width, std::uint8_t* out)
{
    const __m128i pick = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16, out += 48) {
        const auto* in = reinterpret_cast<const __m128i*>(row + x);
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(in), pick);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), pick);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), pick);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), pick);
        auto* to = reinterpret_cast<__m128i*>(out);
        _mm_storeu_si128(to, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(to + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(to + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    ToRgb24Plain(row + x, width - x, out);
}
#endif

} // namespace

void ToRgb24(const Pixel* row, int width, std::uint8_t* out)
{
#ifdef ZELVORA_RGB24_SSSE3
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        return ToRgb24Ssse3(row, width, out);
#endif
    ToRgb24Plain(row, width, out);
}

} // namespace raw_frames

namespace {

// The largest pipe an unprivileged program may ask for; 0 when unknown.
int PipeMaxSize()
{
    std::FILE* file = std::fopen("/proc/sys/fs/pipe-max-size", "re");
    if (!file)
        return 0;
    long size = 0;
    if (std::fscanf(file, "%ld", &size) != 1 || size < 0 || size > (1L << 30))
        size = 0;
    std::fclose(file);
    return int(size);
}

void EnlargePipe(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode))
        return;
    const int current = ::fcntl(fd, F_GETPIPE_SZ);
    if (current < 0)
        return;
    // A user already holding many pipe pages may be refused the largest
    // size and granted a smaller one.
    for (int size = PipeMaxSize(); size > current; size /= 2)
        if (::fcntl(fd, F_SETPIPE_SZ, size) >= 0)
            return;
}

} // namespace

RawFrames::RawFrames(int fd) : m_fd(fd)
{
    EnlargePipe(fd);
}

int RawFrames::Write(const CBitmap& frame)
{
    const std::size_t rowBytes = std::size_t(frame.Width()) * 3;
    m_bytes.resize(rowBytes * std::size_t(frame.Height()));
    for (int y = 0; y < frame.Height(); ++y)
        raw_frames::ToRgb24(frame.Row(y), frame.Width(), m_bytes.data() + std::size_t(y) * rowBytes);
    return WriteAll(m_fd, std::string_view(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()));
}
