/*
 * Sends each composed frame to one of two outputs, picked once in Open: a raw stream or PNG files
 * in a folder. Paints reach m_frame through the surface selected onto it, and Write hands that
 * same bitmap to the chosen output. Open must have succeeded before Write, which otherwise has no
 * output to use.
 */
#include "FrameWriter.h"

#include "platform/Printable.h"
#include "session/FramePainter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRawStream(const std::string& destination)
{
    return destination == "-";
}

// mkdir -p, where every folder it makes is its owner's alone.
int MakeFolders(const std::string& path)
{
    // The search starts at 1 to skip a leading slash: "/a/b" makes "/a", then "/a/b".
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
    // The PNG writer borrows the folder's descriptor, so it goes before the descriptor is closed.
    m_png.reset();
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
    if (IsRawStream(m_destination)) {
        m_raw = std::make_unique<RawFrames>(STDOUT_FILENO);
        return true;
    }
    const std::string what = "cannot create the frame folder '" + Printable(m_destination) + "'";
    if (const int code = MakeFolders(m_destination))
        return Fail(what, code);
    // MakeFolders accepts any existing name, even a plain file; O_DIRECTORY makes that fail here.
    m_folder = ::open(m_destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return Fail(what, errno);
    m_png = std::make_unique<PngFrames>(m_folder, png_frames::ChosenSettings());
    return true;
}

bool FrameWriter::Write(std::uint64_t tick)
{
    if (m_raw) {
        if (const int code = m_raw->Write(m_frame))
            return Fail("cannot write a frame to standard output", code);
        return true;
    }
    if (const int code = m_png->Write(tick, m_frame))
        return Fail("cannot write the frame '" + Printable(m_destination + "/" + PngFrames::Name(tick)) + "'", code);
    return true;
}

std::optional<std::string> FrameWriter::FrameAfter(std::uint64_t tick) const
{
    if (!m_png)
        return std::nullopt;
    const std::string next = PngFrames::Name(tick + 1);
    struct stat status {};
    // Only the very next name is looked up, frame-00008.png after step 7; a link there counts even
    // if its target is gone.
    if (::fstatat(m_folder, next.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return Printable(m_destination + "/" + next);
}
