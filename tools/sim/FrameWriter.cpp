#include "FrameWriter.h"

#include "platform/QtImage.h"
#include "view/FramePainter.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {
constexpr int kPngQuality = 85;
}

FrameWriter::FrameWriter(std::string folder) : m_folder(std::move(folder))
{
    m_frame.Create(frame::kWidth, frame::kHeight);
    m_surface.SelectBitmap(&m_frame);
}

bool FrameWriter::Open()
{
    const QString folder = QString::fromStdString(m_folder);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        m_error = "cannot create the frame folder '" + m_folder + "'";
        return false;
    }
    return true;
}

bool FrameWriter::Write(std::uint64_t tick, CGame& game)
{
    frame::Paint(game, m_scrollY, m_surface);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(tick));
    const QString path = QDir(QString::fromStdString(m_folder)).filePath(QString::fromLatin1(name));
    // Light compression: a frame is written every step, and speed matters more than size.
    if (!ImageOf(m_frame).save(path, "PNG", kPngQuality)) {
        m_error = "cannot write the frame '" + path.toStdString() + "'";
        return false;
    }
    return true;
}
