#include "FrameWriter.h"

#include "platform/FileOutput.h"
#include "session/FramePainter.h"
#include "view/BitmapImage.h"

#include <QBuffer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPngQuality = 85;
constexpr int kTemporaryNameTries = 100;

bool IsRawStream(const std::string& destination)
{
    return destination == "-";
}

// mkdir -p, where every folder it makes is its owner's alone.
int MakeFolders(const std::string& path)
{
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string prefix = path.substr(0, at);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (at == std::string::npos)
            return 0;
    }
}

} // namespace

FrameWriter::FrameWriter(std::string destination) : m_destination(std::move(destination))
{
    m_frame.Create(frame::kWidth, frame::kHeight);
    m_surface.SelectBitmap(&m_frame);
}

FrameWriter::~FrameWriter()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

bool FrameWriter::Fail(const std::string& what, int code)
{
    m_error = what + ": " + std::strerror(code);
    return false;
}

bool FrameWriter::Open()
{
    if (IsRawStream(m_destination))
        return true;
    const std::string what = "cannot create the frame folder '" + m_destination + "'";
    if (const int code = MakeFolders(m_destination))
        return Fail(what, code);
    m_folder = ::open(m_destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return Fail(what, errno);
    return true;
}

bool FrameWriter::Write(std::uint64_t tick)
{
    return IsRawStream(m_destination) ? WriteRaw() : WritePng(tick);
}

bool FrameWriter::WriteRaw()
{
    m_encoded.resize(std::size_t(frame::kWidth) * frame::kHeight * 3);
    char* out = m_encoded.data();
    for (int y = 0; y < frame::kHeight; ++y) {
        const Pixel* row = m_frame.Row(y);
        for (int x = 0; x < frame::kWidth; ++x) {
            *out++ = char(row[x] >> 16);
            *out++ = char(row[x] >> 8);
            *out++ = char(row[x]);
        }
    }
    if (const int code = WriteAll(STDOUT_FILENO, m_encoded))
        return Fail("cannot write a frame to standard output", code);
    return true;
}

bool FrameWriter::WritePng(std::uint64_t tick)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(tick));
    const std::string what = "cannot write the frame '" + m_destination + "/" + name + "'";

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: a frame is written every step, and speed matters more than size.
    if (!ImageOf(m_frame).save(&buffer, "PNG", kPngQuality))
        return Fail(what, EIO);

    // A new file of our own, renamed over the frame's name: whatever stands
    // at that name, a link planted there included, is replaced and never
    // written through, and no reader ever sees half a frame.
    char temporary[64];
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kTemporaryNameTries; ++attempt) {
        std::snprintf(temporary, sizeof temporary, ".%s.%ld.%d.tmp", name, long(::getpid()), attempt);
        fd = ::openat(m_folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return Fail(what, errno);
    }
    if (fd < 0)
        return Fail(what, EEXIST);
    int code = WriteAll(fd, std::string_view(png.constData(), std::size_t(png.size())));
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::renameat(m_folder, temporary, m_folder, name) != 0)
        code = errno;
    if (code != 0) {
        ::unlinkat(m_folder, temporary, 0);
        return Fail(what, code);
    }
    return true;
}
